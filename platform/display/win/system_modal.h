#pragma once

#include "platform/display/win/win_api.h"

// The frame around a dialog of the system's that runs a modal loop of its own
// (the message box, the folder dialog). That loop takes the thread's native
// messages; a thread timer of this frame dispatches the messages of the
// thread's own queue (its timers, tasks and the input of the other windows)
// from inside it. A quit message taken there ends the dialog (the system's own
// quit, which its loop honours) and is posted again to the thread's queue once
// the dialog has returned. Internal to platform/display.
namespace platform {

class SystemModal {
 public:
  SystemModal();
  ~SystemModal();
  SystemModal(const SystemModal&) = delete;
  SystemModal& operator=(const SystemModal&) = delete;

  // Whether a quit message ended the dialog.
  bool quit() const { return quit_; }

 private:
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD);
  void DispatchQueued();

  SystemModal* outer_;
  UINT_PTR timer_ = 0;
  bool dispatching_ = false;
  bool quit_ = false;
  int quit_code_ = 0;
};

}  // namespace platform
