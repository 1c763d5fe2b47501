// The dialog tests' look at the X backend's own message box.
#include "platform/display/tests/dialog_test.h"
#include "platform/display/x11/message_box_dialog.h"

namespace platform::testing {

// The box must also be viewable on the server, as seen through the test's own connection.
bool DialogTest::BoxOnScreen() {
  MessageBoxDialog* d = MessageBoxDialog::Active();
  return d && ServerViewable(d->window());
}

// Without an active box, the Rect is returned as constructed.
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
  // Returns without waiting for the box to handle the close.
  if (MessageBoxDialog* d = MessageBoxDialog::Active()) PostMessage(d->window(), kClose, 0, 0);
}

// Checks only the backend's active box, not the server.
bool DialogTest::NoBox() { return MessageBoxDialog::Active() == nullptr; }

}  // namespace platform::testing
