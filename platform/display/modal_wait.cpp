/*
 * Blocks the way a modal dialog does while still dispatching messages. The constructor disables
 * the owner only if it was enabled and starts a 30 ms timer on a hidden window. Step pumps one
 * message at a time. The destructor re-enables the owner and posts again any quit it swallowed.
 */
#include "platform/display/modal_wait.h"

#include "platform/display/native_window.h"

namespace platform {
namespace {

constexpr char kPollClass[] = "LumoraModalWaitPoll";
constexpr uintptr_t kPollTimer = 1;
constexpr uint32_t kPollMs = 30;

LResult PollProcedure(WindowHandle window, uint32_t message, WParam wparam, LParam lparam) {
  // Handled here, so the timer does nothing but make GetMessage return.
  if (message == kTimer) return 0;  // only wakes the loop
  return DefWindowProc(window, message, wparam, lparam);
}

}  // namespace

ModalWait::ModalWait(WindowHandle owner) : owner_(owner), disabled_(owner && IsWindowEnabled(owner)) {
  if (disabled_) EnableWindow(owner_, false);
  RegisterWindowClass(kPollClass, &PollProcedure);
  poll_ = CreateMessageWindow(kPollClass, nullptr);
  SetTimer(poll_, kPollTimer, kPollMs);
}

ModalWait::~ModalWait() {
  DestroyWindow(poll_);
  if (disabled_) EnableWindow(owner_, true);
  if (quit_) PostQuitMessage(quit_code_);
}

bool ModalWait::Step() {
  if (quit_) return false;
  Message m;
  if (!GetMessage(&m, 0, 0, 0)) {
    quit_ = true;
    // The quit's exit code is kept so the destructor can post the same quit for the outer loop.
    quit_code_ = static_cast<int>(m.wparam);
    return false;
  }
  DispatchMessage(m);
  return true;
}

}  // namespace platform
