#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "platform/display/tests/display_fixture.h"

namespace platform::testing {

// Acts on a dialog from inside its nested loop: a timer of a hidden window checks
// every 20 ms whether the dialog is on screen, then runs the action once. After 5 s
// it closes the dialog, so a test that fails never hangs.
struct Driver {
  std::function<bool()> ready;
  std::function<void()> action;
  bool acted = false;
  std::chrono::steady_clock::time_point deadline;
  int ticks_seen = 0;
};

class DialogTest : public DisplayTest {
 public:
  // The backend's half (tests/<backend>/dialog_test_<backend>.cpp).
  // The message box this thread shows now, as the backend knows it: on the screen; its
  // place and that of a button (kIdOk...), in screen pixels; closed as the
  // window's close box would.
  bool BoxOnScreen();
  Rect RectOfBox();
  Rect ButtonRectOfBox(int id);
  void CloseBox();
  // No message box left on this thread.
  bool NoBox();
  // Another program of the display (the X tools) takes the clipboard with the
  // text, or reads the clipboard's text; this thread's messages are
  // dispatched meanwhile, so an owner of ours can answer.
  void OtherProgramCopies(const std::string& text);
  std::string OtherProgramPastes();

 protected:
  void SetUp() override;
  void TearDown() override;
  // A fresh driver, 5 s from now.
  void ResetDriver();
  void ClickButton(int id);
  // A key pressed while the box has the keyboard.
  void KeyOnBox(unsigned long keysym);

  Driver driver_;
  WindowHandle driver_window_ = 0;
};

}  // namespace platform::testing
