#pragma once

#include "platform/messages/window_messages.h"

namespace platform {

// Waiting for something outside the thread (a chooser program) the way a modal
// dialog waits: the owner takes no input, yet its thread keeps dispatching
// (painting, tasks, timers) until the wait ends. A quit message ends the wait
// and is posted again when this goes. Internal to platform/display.
class ModalWait {
 public:
  explicit ModalWait(WindowHandle owner);
  ~ModalWait();
  ModalWait(const ModalWait&) = delete;
  ModalWait& operator=(const ModalWait&) = delete;

  // Dispatches one message (a poll timer comes at least every 30 ms, so the
  // caller looks at what it waits for that often); false once a quit message
  // arrived.
  bool Step();

 private:
  WindowHandle owner_;
  bool disabled_;
  WindowHandle poll_ = 0;
  bool quit_ = false;
  int quit_code_ = 0;
};

}  // namespace platform
