#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/display/native_window.h"
#include "platform/messages/window_messages.h"

// Windows of the display layer on a real display server, driven by real input
// injected from outside the program (XTest), as a user's devices would. The
// same tests run on every backend; keys are named by their X keysyms, the names
// the injecting side uses.
namespace platform::testing {

struct Seen {
  uint32_t message;
  WParam wparam;
  LParam lparam;
  bool control_held = false;  // IsKeyHeld(control) while the message was handled
};

// What a test window's procedure records and answers.
struct Recorder {
  std::vector<Seen> seen;
  std::function<LResult(Point client)> hit_test;  // kNcHitTest; client area when empty
  std::function<void(WindowHandle)> paint;          // kPaint; validated after
  bool capture_on_press = false;                   // as the UI's windows do
  Size min_track;                                  // kGetMinMaxInfo
  Size max_size;

  size_t Count(uint32_t message) const;
  const Seen* Last(uint32_t message) const;
  // The first message of the kind with this wparam (a key message's key).
  const Seen* First(uint32_t message, WParam wparam) const;
  bool Has(uint32_t message) const { return Last(message) != nullptr; }
};

// The backend's own connection for injecting input and reading the screen
// back (tests/<backend>/input_connection.h); backend-only tests look inside.
struct InputConnection;

class DisplayTest : public ::testing::Test {
 protected:
  DisplayTest();
  ~DisplayTest() override;
  void SetUp() override;
  void TearDown() override;

  // A window at rect (screen) recording into a new Recorder; shown and mapped.
  WindowHandle MakeWindow(const Rect& rect, Recorder** recorder, bool layered = false, bool show = true);
  // Dispatches messages until done() or the bound passes; false on time-out.
  bool PumpUntil(const std::function<bool()>& done, int timeout_ms = 3000);
  void PumpFor(int ms);
  // Whether the server shows the window now, and waiting until it does.
  bool ServerViewable(WindowHandle window);
  bool WaitViewable(WindowHandle window);
  // Gives the window the keyboard focus and waits until the server has it there.
  bool Focus(WindowHandle window);
  // The window's place as the server has it now.
  Rect ServerRect(WindowHandle window);
  // The same in screen coordinates, also under a reparenting window manager.
  Rect ServerScreenRect(WindowHandle window);
  // The screen point of a point of the window's client area, as the server
  // places the window now (a window manager's frame may have moved it).
  Point ScreenPoint(WindowHandle window, Point client);
  // Whether the window manager lists the window as maximised (true where no
  // window manager keeps such a list).
  bool ServerShowsMaximized(WindowHandle window);

  void MovePointer(int x, int y);
  void Button(unsigned button, bool press);
  void Click(unsigned button = 1);
  void Key(unsigned long keysym, bool press);
  void Tap(unsigned long keysym);
  // Types the text as key presses; characters without a key of their own are
  // given one for the moment, as an input method's commit would bring them.
  void Type(const std::u16string& text);
  // Presses (true) and releases keys in one injection, without waiting between
  // them: the program reads them all before it handles the first, as it does a
  // fast typist's chord.
  void KeysAtOnce(const std::vector<std::pair<unsigned long, bool>>& keys);
  // BGRA pixel of the screen at (x, y), read back from the server.
  uint32_t ScreenPixel(int x, int y);
  // Paints the desktop behind all windows in one colour (0xRRGGBB).
  void SetDesktopColour(uint32_t rgb);
  // Writes the screen rectangle as PNG when LUMORA_SCREENSHOT_DIR is set.
  void Screenshot(const Rect& rect, const char* name);

  int lock_fd_ = -1;
  std::unique_ptr<InputConnection> input_;
  std::vector<std::unique_ptr<Recorder>> recorders_;
  std::vector<WindowHandle> windows_;

 private:
  // The backend's halves of SetUp and TearDown.
  bool ConnectInput();
  void DisconnectInput();
};

// The pointer and the keyboard belong to the whole server: programs that drive
// them take turns, also when ctest runs several at once. Waits for the turn and
// returns the lock (ReleaseInputLock or closing it ends the turn); -1 without
// a display.
int LockInputDevices();
void ReleaseInputLock(int lock);

LResult RecordingProcedure(WindowHandle window, uint32_t message, WParam wparam, LParam lparam);

}  // namespace platform::testing
