/*
 * Implements the shared fixture. SetUp skips without a display, takes the server-wide input lock
 * and connects the injector. MakeWindow creates windows whose RecordingProcedure logs every
 * message into a per-window Recorder. PumpUntil dispatches the queue until a condition holds or a
 * deadline passes. TearDown destroys the windows, pumps briefly and releases the lock.
 */
#include "platform/display/tests/display_fixture.h"

#include <chrono>
#include <cstdlib>

#include "platform/display/key_state.h"

namespace platform::testing {

size_t Recorder::Count(uint32_t message) const {
  size_t n = 0;
  for (const Seen& s : seen) n += s.message == message;
  return n;
}

const Seen* Recorder::Last(uint32_t message) const {
  for (auto it = seen.rbegin(); it != seen.rend(); ++it) {
    if (it->message == message) return &*it;
  }
  return nullptr;
}

const Seen* Recorder::First(uint32_t message, WParam wparam) const {
  for (const Seen& s : seen) {
    if (s.message == message && s.wparam == wparam) return &s;
  }
  return nullptr;
}

LResult RecordingProcedure(WindowHandle window, uint32_t message, WParam wparam, LParam lparam) {
  auto* r = static_cast<Recorder*>(GetWindowUserData(window));
  // Windows created with null user data, such as owned windows a test makes directly, get only the
  // default behaviour and record nothing.
  if (!r) return DefDisplayProc(window, message, wparam, lparam);
  // 0x11 is Control, read as of this message's own input event.
  r->seen.push_back({message, wparam, lparam, IsKeyHeld(0x11)});
  switch (message) {
    case kNcHitTest:
      if (r->hit_test) {
        // The hit-test lparam is a screen point; the callback gets it in client coordinates.
        Point p{PointParamX(lparam), PointParamY(lparam)};
        ScreenToClient(window, &p);
        return r->hit_test(p);
      }
      break;
    case kPaint:
      if (!r->paint) break;
      r->paint(window);
      // Validating the whole window ends the paint request, so kPaint is not sent again for the
      // same area.
      ValidateRect(window, nullptr);
      return 0;
    case kLButtonDown:
      if (r->capture_on_press) SetCapture(window);
      return 0;
    case kLButtonUp:
      if (r->capture_on_press) ReleaseCapture();
      return 0;
    case kGetMinMaxInfo: {
      auto* info = reinterpret_cast<MinMaxInfo*>(lparam);
      // A zero width means the limit is unset, and the procedure's own defaults stay.
      if (r->min_track.cx) info->min_track_size = r->min_track;
      if (r->max_size.cx) info->max_size = r->max_size;
      return 0;
    }
    default:
      break;
  }
  return DefDisplayProc(window, message, wparam, lparam);
}

void DisplayTest::SetUp() {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display server (scripts/with-xvfb)";
  lock_fd_ = LockInputDevices();
  ASSERT_GE(lock_fd_, 0);
  ASSERT_TRUE(ConnectInput());
  // The pointer starts near the top-left corner, away from the windows the tests create.
  MovePointer(5, 5);
}

void DisplayTest::TearDown() {
  for (WindowHandle w : windows_) DestroyWindow(w);
  // Pumping after destruction lets the destroy messages be handled before the input connection
  // closes.
  PumpFor(20);
  DisconnectInput();
  ReleaseInputLock(lock_fd_);
  lock_fd_ = -1;
}

WindowHandle DisplayTest::MakeWindow(const Rect& rect, Recorder** recorder, bool layered, bool show) {
  recorders_.push_back(std::make_unique<Recorder>());
  Recorder* r = recorders_.back().get();
  NativeWindowParams params;
  params.rect = rect;
  params.layered = layered;
  params.double_clicks = true;
  params.title = "display test";
  const WindowHandle w = CreateNativeWindow(&RecordingProcedure, r, params);
  EXPECT_NE(w, 0u);
  windows_.push_back(w);
  if (show) {
    ShowWindow(w, kSwShow);
    EXPECT_TRUE(WaitViewable(w));
  }
  if (recorder) *recorder = r;
  return w;
}

bool DisplayTest::PumpUntil(const std::function<bool()>& done, int timeout_ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (true) {
    Message m;
    while (PeekMessage(&m, 0, 0, 0, kPmRemove)) DispatchMessage(m);
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    WaitForInput(10, kQsAllInput, 0);
  }
}

void DisplayTest::PumpFor(int ms) {
  // A condition that never holds turns PumpUntil into a pump of fixed length.
  PumpUntil([] { return false; }, ms);
}

Point DisplayTest::ScreenPoint(WindowHandle window, Point client) {
  const Rect rect = ServerScreenRect(window);
  // Adds the client offset to the window's origin as the server reports it: origin (100, 100) and
  // client (50, 30) give (150, 130).
  return {rect.left + client.x, rect.top + client.y};
}

bool DisplayTest::WaitViewable(WindowHandle window) {
  // The window is made through the program's own connection: the server must
  // have seen that before the test's connection asks about it.
  FlushDisplay();
  return PumpUntil([&] { return ServerViewable(window); });
}

void DisplayTest::Click(unsigned button) {
  Button(button, true);
  Button(button, false);
}

void DisplayTest::Tap(unsigned long keysym) {
  Key(keysym, true);
  Key(keysym, false);
}

}  // namespace platform::testing
