// The dialog tests' Windows half: a look at the system's message box (the
// dialog window of this thread of the class for dialogs, its buttons by their
// answers), and xclip, a program of the host, as the other program on the
// clipboard (the system's clipboard is the X server's).
#include "platform/display/tests/win/input_connection.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/display/tests/dialog_test.h"

namespace platform::testing {
namespace {

BOOL CALLBACK FindShownBox(HWND hwnd, LPARAM found) {
  wchar_t name[16] = {};
  ::GetClassNameW(hwnd, name, 16);
  if (std::wstring(name) != L"#32770" || !::IsWindowVisible(hwnd)) return TRUE;
  *reinterpret_cast<HWND*>(found) = hwnd;
  return FALSE;
}

HWND ShownBox() {
  HWND found = nullptr;
  ::EnumThreadWindows(::GetCurrentThreadId(), &FindShownBox, reinterpret_cast<LPARAM>(&found));
  return found;
}

// The file the host's tool and this program exchange the text through, as
// each of them names it.
std::wstring HostExchangeFile() { return L"/tmp/lumora-clipboard-" + std::to_wstring(::GetCurrentProcessId()); }
std::wstring ExchangeFile() { return L"Z:" + HostExchangeFile(); }

Rect ScreenRectOf(HWND hwnd) {
  RECT r{};
  if (!hwnd || !::GetWindowRect(hwnd, &r)) return {};
  return {r.left, r.top, r.right, r.bottom};
}

}  // namespace

bool DialogTest::BoxOnScreen() { return ShownBox() != nullptr; }

Rect DialogTest::RectOfBox() { return ScreenRectOf(ShownBox()); }

Rect DialogTest::ButtonRectOfBox(int id) {
  const HWND box = ShownBox();
  return box ? ScreenRectOf(::GetDlgItem(box, id)) : Rect{};
}

void DialogTest::CloseBox() {
  if (const HWND box = ShownBox()) ::PostMessageW(box, WM_CLOSE, 0, 0);
}

bool DialogTest::NoBox() { return ShownBox() == nullptr; }

void DialogTest::OtherProgramCopies(const std::string& text) {
  std::ofstream(std::filesystem::path(ExchangeFile()), std::ios::binary) << text;
  // The tool stays behind as the owner: away from the test's output, which
  // its runner reads to the end.
  const wchar_t* copy = L"exec /usr/bin/xclip -selection clipboard \"$0\" > /dev/null 2>&1 < /dev/null";
  EXPECT_TRUE(RunHostProgram(L"Z:\\usr\\bin\\sh", {L"-c", copy, HostExchangeFile()}));
  ::DeleteFileW(ExchangeFile().c_str());
}

std::string DialogTest::OtherProgramPastes() {
  EXPECT_TRUE(RunHostProgram(L"Z:\\usr\\bin\\sh",
                             {L"-c", L"exec /usr/bin/xclip -o -selection clipboard > \"$0\"", HostExchangeFile()}));
  std::ifstream in(std::filesystem::path(ExchangeFile()), std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  ::DeleteFileW(ExchangeFile().c_str());
  return text;
}

}  // namespace platform::testing
