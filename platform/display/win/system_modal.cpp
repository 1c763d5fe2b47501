#include "platform/display/win/system_modal.h"

#include "platform/display/win/win_display.h"

namespace platform {
namespace {

// The innermost frame of this thread (dialogs may open from inside dialogs).
thread_local SystemModal* t_innermost = nullptr;

constexpr UINT kTickMs = 15;
// Messages dispatched per tick at most: one that its handler keeps queueing
// again (a paint left unvalidated) does not hold the dialog's loop.
constexpr int kMessagesPerTick = 64;

}  // namespace

SystemModal::SystemModal() : outer_(t_innermost) {
  t_innermost = this;
  WinDisplay::ForCurrentThread()->PauseDrain();
  timer_ = ::SetTimer(nullptr, 0, kTickMs, &SystemModal::Tick);
}

SystemModal::~SystemModal() {
  if (timer_) ::KillTimer(nullptr, timer_);
  WinDisplay::ForCurrentThread()->ResumeDrain();
  t_innermost = outer_;
  if (!quit_) return;
  // The dialog's loop posted the system's quit again on its way out; the
  // thread's own queue carries it from here.
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
  PostQuitMessage(quit_code_);
}

void CALLBACK SystemModal::Tick(HWND, UINT, UINT_PTR, DWORD) {
  if (t_innermost) t_innermost->DispatchQueued();
}

void SystemModal::DispatchQueued() {
  if (dispatching_ || quit_) return;
  dispatching_ = true;
  Message m;
  for (int n = 0; n < kMessagesPerTick && PeekMessage(&m, 0, 0, 0, kPmRemove); ++n) {
    if (m.message == kQuit) {
      quit_ = true;
      quit_code_ = static_cast<int>(m.wparam);
      ::PostQuitMessage(quit_code_);
      break;
    }
    DispatchMessage(m);
  }
  dispatching_ = false;
}

}  // namespace platform
