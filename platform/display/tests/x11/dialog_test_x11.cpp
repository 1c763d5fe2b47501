// The dialog tests' X half: a look at the backend's own message box, and
// xclip as the other program on the clipboard.
#include "platform/display/tests/dialog_test.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "platform/display/x11/message_box_dialog.h"
#include "test_support/scoped_child.h"

namespace platform::testing {
namespace {

std::string ExchangeFile() { return "/tmp/lumora-clipboard-" + std::to_string(getpid()); }

}  // namespace

bool DialogTest::BoxOnScreen() {
  MessageBoxDialog* d = MessageBoxDialog::Active();
  return d && ServerViewable(d->window());
}

Rect DialogTest::RectOfBox() {
  Rect r;
  if (MessageBoxDialog* d = MessageBoxDialog::Active()) GetWindowRect(d->window(), &r);
  return r;
}

Rect DialogTest::ButtonRectOfBox(int id) {
  MessageBoxDialog* d = MessageBoxDialog::Active();
  return d ? d->ButtonScreenRect(id) : Rect{};
}

void DialogTest::CloseBox() {
  if (MessageBoxDialog* d = MessageBoxDialog::Active()) PostMessage(d->window(), kClose, 0, 0);
}

bool DialogTest::NoBox() { return MessageBoxDialog::Active() == nullptr; }

void DialogTest::OtherProgramCopies(const std::string& text) {
  const std::string file = ExchangeFile();
  std::ofstream(file, std::ios::binary) << text;
  // The tool stays behind as the owner: away from the test's output, which
  // its runner reads to the end.
  test_support::ScopedChild xclip(
      {"/bin/sh", "-c", "exec /usr/bin/xclip -selection clipboard \"$0\" > /dev/null 2>&1 < /dev/null", file});
  EXPECT_TRUE(PumpUntil([&] { return !xclip.Alive(); }));
  std::remove(file.c_str());
}

std::string DialogTest::OtherProgramPastes() {
  const std::string file = ExchangeFile();
  test_support::ScopedChild xclip({"/bin/sh", "-c", "exec /usr/bin/xclip -o -selection clipboard > \"$0\"", file});
  EXPECT_TRUE(PumpUntil([&] { return !xclip.Alive(); }));
  std::ifstream in(file, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::remove(file.c_str());
  return text;
}

}  // namespace platform::testing
