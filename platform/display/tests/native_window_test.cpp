/*
 * Checks the display layer's window contract against a real server. Each test makes recording
 * windows, injects pointer and key events from outside, and pumps until the expected message is
 * logged. It then compares messages, coordinates and window rectangles. Where a window manager or
 * compositor may change the outcome, positions come from ScreenPoint and ServerScreenRect, or an
 * environment variable makes the test skip or relax checks.
 */
#include "platform/display/tests/display_fixture.h"

#include <cstdlib>
#include <vector>

#include "platform/display/native_window.h"
#include "platform/display/tests/test_keys.h"

namespace platform::testing {
namespace {

using NativeWindowTest = DisplayTest;

// A missing message gives (-999, -999), a point no test expects, so the comparison fails without
// reading through null.
Point ClientPoint(const Seen* s) { return s ? Point{PointParamX(s->lparam), PointParamY(s->lparam)} : Point{-999, -999}; }

TEST_F(NativeWindowTest, MouseInputArrivesAsWindowMessages) {
  Recorder* r = nullptr;
  const WindowHandle w = MakeWindow({100, 100, 300, 250}, &r);
  // (150, 130) on the bare server; a window manager's frame moves the client area.
  const Point at = ScreenPoint(w, {50, 30});
  MovePointer(at.x, at.y);
  ASSERT_TRUE(PumpUntil([&] { return r->Has(kMouseMove); }));
  EXPECT_EQ(ClientPoint(r->Last(kMouseMove)), (Point{50, 30}));
  // Unlike kMouseMove, kNcHitTest's lparam packs the screen point.
  EXPECT_EQ(r->Last(kNcHitTest)->lparam, MakePointParam(at.x, at.y)) << "hit test gets the screen point";
  EXPECT_TRUE(r->Has(kSetCursor));

  Click(1);
  ASSERT_TRUE(PumpUntil([&] { return r->Has(kLButtonUp); }));
  EXPECT_EQ(r->Last(kLButtonDown)->wparam & kMkLButton, kMkLButton);
  EXPECT_EQ(ClientPoint(r->Last(kLButtonDown)), (Point{50, 30}));
  Click(1);
  ASSERT_TRUE(PumpUntil([&] { return r->Count(kLButtonUp) == 2; }));
  // Both clicks land on the same point in quick succession. With double_clicks set by MakeWindow,
  // the second press arrives as kLButtonDoubleClick, which is why only one kLButtonDown is
  // counted.
  EXPECT_EQ(r->Count(kLButtonDoubleClick), 1u) << "a quick second click is a double click";
  EXPECT_EQ(r->Count(kLButtonDown), 1u);

  Click(3);
  ASSERT_TRUE(PumpUntil([&] { return r->Has(kRButtonUp); }));
  EXPECT_TRUE(r->Has(kRButtonDown));

  struct WheelCase {
    unsigned button;
    uint32_t message;
    int delta;
  };
  // X buttons 4 and 5 are the vertical wheel, and 6 and 7 the horizontal one. Each notch is
  // expected as a delta of plus or minus 120.
  for (const WheelCase& c : {WheelCase{4, kMouseWheel, 120}, WheelCase{5, kMouseWheel, -120},
                             WheelCase{6, kMouseHWheel, -120}, WheelCase{7, kMouseHWheel, 120}}) {
    SCOPED_TRACE(c.button);
    r->seen.clear();
    Click(c.button);
    ASSERT_TRUE(PumpUntil([&] { return r->Has(c.message); }));
    const Seen* s = r->Last(c.message);
    // The delta is the signed high 16 bits of wparam.
    EXPECT_EQ(static_cast<int16_t>(s->wparam >> 16), c.delta);
    EXPECT_EQ(s->lparam, MakePointParam(at.x, at.y)) << "wheel messages carry the screen point";
  }
}

TEST_F(NativeWindowTest, CaptureKeepsButtonUpForThePressingWindow) {
  Recorder* a = nullptr;
  Recorder* b = nullptr;
  const WindowHandle wa = MakeWindow({100, 100, 300, 250}, &a);
  const WindowHandle wb = MakeWindow({400, 100, 600, 250}, &b);
  a->capture_on_press = true;
  const Point press = ScreenPoint(wa, {50, 50});
  MovePointer(press.x, press.y);
  Button(1, true);
  ASSERT_TRUE(PumpUntil([&] { return a->Has(kLButtonDown); }));
  EXPECT_EQ(GetCapture(), wa);
  // Over the other window: (350, 60) in the pressing window's coordinates on the bare server.
  const Point over_b = ScreenPoint(wb, {50, 60});
  // Subtracting the client point (50, 50) from the press point gives the pressing window's client
  // origin. On the bare server, press is (150, 150) and the origin (100, 100), so over_b (450,
  // 160) becomes (350, 60) in the pressing window.
  const Point in_a = {over_b.x - (press.x - 50), over_b.y - (press.y - 50)};
  MovePointer(over_b.x, over_b.y);
  ASSERT_TRUE(PumpUntil([&] { return ClientPoint(a->Last(kMouseMove)) == in_a; }));
  EXPECT_FALSE(b->Has(kMouseMove)) << "the other window sees nothing while the capture holds";
  Button(1, false);
  ASSERT_TRUE(PumpUntil([&] { return a->Has(kLButtonUp); }));
  EXPECT_EQ(ClientPoint(a->Last(kLButtonUp)), in_a) << "released outside, in the pressing window's coordinates";
  EXPECT_TRUE(a->Has(kCaptureChanged));
  // The capture has ended because capture_on_press makes the procedure call ReleaseCapture on the
  // button-up.
  EXPECT_EQ(GetCapture(), 0u);
  EXPECT_FALSE(b->Has(kLButtonUp));

  // Without capture the next click goes to the window under the pointer.
  Click(1);
  // The pointer is still over the second window from the drag.
  ASSERT_TRUE(PumpUntil([&] { return b->Has(kLButtonUp); }));
}

TEST_F(NativeWindowTest, DisabledWindowGetsNoInput) {
  Recorder* r = nullptr;
  const WindowHandle w = MakeWindow({100, 100, 300, 250}, &r);
  SetFocus(w);
  EnableWindow(w, false);
  EXPECT_FALSE(IsWindowEnabled(w));
  // Disabling notifies the window itself with kEnable.
  EXPECT_TRUE(r->Has(kEnable));
  Recorder* other = nullptr;
  const WindowHandle o = MakeWindow({400, 100, 600, 250}, &other);
  r->seen.clear();
  const Point inside = ScreenPoint(w, {60, 60});
  MovePointer(inside.x, inside.y);
  Click(1);
  Click(4);
  // A click, a wheel notch and a key, all aimed at the disabled window, which had the focus.
  Tap('a');
  // Input arrives in order: once a click on another window has come, the
  // disabled window's input has been handled. A window manager may still be
  // placing the new window: the click is repeated where the window now is.
  bool other_clicked = false;
  // Up to five tries of one second each. ScreenPoint is read again each time in case a window
  // manager moved the window.
  for (int attempt = 0; attempt < 5 && !other_clicked; ++attempt) {
    const Point in_other = ScreenPoint(o, {50, 50});
    MovePointer(in_other.x, in_other.y);
    Click(1);
    other_clicked = PumpUntil([&] { return other->Has(kLButtonUp); }, 1000);
  }
  ASSERT_TRUE(other_clicked);
  // None of the input aimed at the disabled window, not even its hit test, may have reached it.
  for (uint32_t m : {kMouseMove, kLButtonDown, kLButtonUp, kMouseWheel, kKeyDown, kChar, kKeyUp, kNcHitTest}) {
    EXPECT_FALSE(r->Has(m)) << std::hex << m;
  }
  // Once re-enabled, the window must receive a click again, ten pixels further in.
  EnableWindow(w, true);
  MovePointer(inside.x + 10, inside.y + 10);
  Click(1);
  ASSERT_TRUE(PumpUntil([&] { return r->Has(kLButtonUp); }));
}

TEST_F(NativeWindowTest, KeysArriveWithTheKeysHeldAtTheirOwnEvent) {
  Recorder* r = nullptr;
  const WindowHandle w = MakeWindow({100, 100, 300, 250}, &r);
  ASSERT_TRUE(Focus(w));
  struct KeyCase {
    unsigned long key;
    unsigned long modifier;
    WParam vk;
    char16_t ch;  // 0: types nothing
  };
  // Shift+A types 'A', Control+A types character 0x01, and the left arrow (virtual key 0x25) types
  // nothing.
  for (const KeyCase& c : {KeyCase{'a', kKeyShiftL, 'A', u'A'}, KeyCase{'a', kKeyControlL, 'A', 0x01},
                           KeyCase{kKeyArrowLeft, 0, 0x25, 0}}) {
    SCOPED_TRACE(c.key);
    r->seen.clear();
    if (c.modifier) Key(c.modifier, true);
    Tap(c.key);
    if (c.modifier) Key(c.modifier, false);
    ASSERT_TRUE(PumpUntil([&] { return r->First(kKeyUp, c.vk) != nullptr; }));
    EXPECT_NE(r->First(kKeyDown, c.vk), nullptr);
    const Seen* ch = r->Last(kChar);
    if (c.ch) {
      ASSERT_NE(ch, nullptr);
      EXPECT_EQ(ch->wparam, static_cast<WParam>(c.ch));
    } else {
      // A key that types nothing must produce no kChar at all; seen was cleared before the case.
      EXPECT_EQ(ch, nullptr);
    }
  }

  // A fast chord is read whole before its first key is handled; each key hears
  // of Control as of its own event.
  r->seen.clear();
  KeysAtOnce({{kKeyControlL, true}, {'v', true}, {'v', false}, {kKeyControlL, false}, {kKeyShiftL, true},
              {kKeyHome, true}, {kKeyHome, false}, {kKeyShiftL, false}});
  // Waits for the release of Shift (virtual key 0x10), the chord's last event.
  ASSERT_TRUE(PumpUntil([&] { return r->First(kKeyUp, 0x10) != nullptr; }));
  const auto control_held_at = [&](uint32_t message, WParam vk) {
    const Seen* s = r->First(message, vk);
    EXPECT_NE(s, nullptr) << std::hex << message << " " << vk;
    return s && s->control_held;
  };
  // Every event is queued before the first is handled, yet each sees Control as of its own event.
  // V's key-down comes while Control is down, and Control's own key-up already sees it released.
  // Home's key-down comes after Control's release, with only Shift held.
  EXPECT_TRUE(control_held_at(kKeyDown, 'V'));
  EXPECT_FALSE(control_held_at(kKeyUp, 0x11));
  EXPECT_FALSE(control_held_at(kKeyDown, 0x24));
}

TEST_F(NativeWindowTest, CloseProtocolReachesTheProcedure) {
  Recorder* r = nullptr;
  const WindowHandle w = MakeWindow({100, 100, 300, 250}, &r);
  ASSERT_TRUE(Focus(w));
  // Alt+F4: kSysKeyDown, the default turns it into the close command, then
  // kClose. A window manager keeps Alt+F4 for itself and sends its close
  // request instead: then only the close itself holds.
  Key(kKeyAltL, true);
  Tap(kKeyF4);
  Key(kKeyAltL, false);
  // The close ends in destruction, so the test waits until the handle is no longer a window.
  ASSERT_TRUE(PumpUntil([&] { return !IsWindow(w); }));
  // On the bare server, Alt+F4 reaches the procedure as keys, and DefDisplayProc turns them into
  // the close command.
  if (!std::getenv("LUMORA_TEST_WM")) {
    EXPECT_TRUE(r->Has(kSysKeyDown));
    ASSERT_TRUE(r->Has(kSysCommand));
    EXPECT_EQ(r->Last(kSysCommand)->wparam, kScClose);
  }
  EXPECT_TRUE(r->Has(kClose));
  EXPECT_TRUE(r->Has(kNcDestroy));
}

TEST_F(NativeWindowTest, ShowingWithOrWithoutActivation) {
  Recorder* a = nullptr;
  Recorder* b = nullptr;
  Recorder* c = nullptr;
  const WindowHandle wa = MakeWindow({100, 100, 300, 250}, &a);
  ASSERT_TRUE(Focus(wa));
  // Created hidden so that kSwShowNa can show it without activation.
  const WindowHandle wb = MakeWindow({350, 100, 550, 250}, &b, false, false);
  ShowWindow(wb, kSwShowNa);
  ASSERT_TRUE(WaitViewable(wb));
  // A short pump gives any focus change time to arrive before checking that none did.
  PumpFor(50);
  EXPECT_EQ(GetFocus(), wa) << "shown without activation";
  EXPECT_FALSE(b->Has(kSetFocus));
  const WindowHandle wc = MakeWindow({600, 100, 800, 250}, &c, false, false);
  ShowWindow(wc, kSwShow);
  ASSERT_TRUE(PumpUntil([&] { return GetFocus() == wc; }));
  EXPECT_TRUE(c->Has(kSetFocus));
  EXPECT_TRUE(a->Has(kKillFocus));
  // kShowWindow carries 1 when the window is shown and 0 when it is hidden.
  EXPECT_EQ(c->Last(kShowWindow)->wparam, 1u);
  ShowWindow(wc, kSwHide);
  EXPECT_FALSE(IsWindowVisible(wc));
  EXPECT_EQ(c->Last(kShowWindow)->wparam, 0u);
}

TEST_F(NativeWindowTest, TitleOwnerAndOwnedWindows) {
  Recorder* r = nullptr;
  const WindowHandle owner = MakeWindow({100, 100, 300, 250}, &r);
  ASSERT_TRUE(SetWindowText(owner, "Verimo图片转换器"));
  EXPECT_EQ(GetWindowText(owner), "Verimo图片转换器");

  NativeWindowParams params;
  params.owner = owner;
  params.rect = {120, 120, 220, 200};
  // With null user data, RecordingProcedure passes every message of this window straight to
  // DefDisplayProc.
  const WindowHandle owned = CreateNativeWindow(&RecordingProcedure, nullptr, params);
  ASSERT_NE(owned, 0u);
  EXPECT_EQ(GetWindowOwner(owned), owner);
  DestroyWindow(owner);
  ASSERT_TRUE(PumpUntil([&] { return !IsWindow(owned); })) << "owned windows go with their owner";
}

TEST_F(NativeWindowTest, CaptionDragMovesAndBorderResizes) {
  if (std::getenv("LUMORA_TEST_WM")) {
    GTEST_SKIP() << "holds on the bare server only: a window manager frames the window and moves it itself";
  }
  Recorder* r = nullptr;
  const WindowHandle w = MakeWindow({100, 100, 300, 250}, &r);
  // In the 200x150 client area, x >= 190 with y >= 140 is the bottom-right grip, and the top 30
  // rows are the caption. The rest is client area.
  r->hit_test = [](Point p) -> LResult {
    if (p.x >= 190 && p.y >= 140) return kHtBottomRight;
    return p.y < 30 ? kHtCaption : kHtClient;
  };
  r->min_track = {150, 120};
  // Screen (150, 110) is client (50, 10), inside the caption.
  MovePointer(150, 110);
  Button(1, true);
  ASSERT_TRUE(PumpUntil([&] { return r->Has(kNcLButtonDown); }));
  EXPECT_EQ(r->Last(kNcLButtonDown)->wparam, static_cast<WParam>(kHtCaption));
  // The pointer moves by (40, 25), so the window's 200x150 rect moves from (100, 100) to (140,
  // 125).
  MovePointer(190, 135);
  Button(1, false);
  Rect rect;
  ASSERT_TRUE(PumpUntil([&] { return GetWindowRect(w, &rect) && rect.left == 140; }));
  EXPECT_EQ(rect, (Rect{140, 125, 340, 275}));
  // The program's rect and the server's may change at different times, so the server's is waited
  // for as well.
  ASSERT_TRUE(PumpUntil([&] { return ServerRect(w) == rect; })) << "the server has the window in its new place";
  EXPECT_FALSE(r->Has(kLButtonDown)) << "a caption press is not a client click";
  EXPECT_TRUE(r->Has(kMove));

  // Bottom-right corner: grows with the pointer, shrinks no further than the minimum.
  MovePointer(335, 270);
  Button(1, true);
  MovePointer(365, 300);
  ASSERT_TRUE(PumpUntil([&] { return GetWindowRect(w, &rect) && rect.right == 370; }));
  EXPECT_EQ(rect, (Rect{140, 125, 370, 305}));
  // Moving 30 pixels each way gives 230x180. kSize packs the width in the low 16 bits of lparam
  // and the height in the high 16 bits.
  EXPECT_EQ(r->Last(kSize)->lparam, static_cast<LParam>(230 | (180 << 16)));
  MovePointer(200, 150);
  Button(1, false);
  // Dragging the corner to (200, 150) would leave the window far below the 150x120 min_track set
  // above, so it stops at 150x120.
  ASSERT_TRUE(PumpUntil([&] { return GetWindowRect(w, &rect) && rect.Width() == 150; }));
  EXPECT_EQ(rect, (Rect{140, 125, 290, 245}));
}

TEST_F(NativeWindowTest, TrackingReportsHoverAndLeave) {
  Recorder* r = nullptr;
  const WindowHandle w = MakeWindow({100, 100, 300, 250}, &r);
  const Point at = ScreenPoint(w, {50, 50});
  MovePointer(at.x, at.y);
  ASSERT_TRUE(PumpUntil([&] { return r->Has(kMouseMove); }));
  // Asks for a hover after 100 ms instead of the 400 ms default, and for a leave on exit.
  TrackMouseEvent(w, true, true, 100);
  ASSERT_TRUE(PumpUntil([&] { return r->Has(kMouseHover); }));
  EXPECT_EQ(ClientPoint(r->Last(kMouseHover)), (Point{50, 50}));
  EXPECT_EQ(r->Count(kMouseHover), 1u);
  PumpFor(200);
  EXPECT_EQ(r->Count(kMouseHover), 1u) << "hover is reported once per request";
  EXPECT_FALSE(r->Has(kMouseLeave));
  MovePointer(600, 600);
  // (600, 600) lies outside the window, so the leave request fires.
  ASSERT_TRUE(PumpUntil([&] { return r->Has(kMouseLeave); }));
  // Asking for a leave while the pointer is already outside reports it at once.
  TrackMouseEvent(w, false, true, 0);
  ASSERT_TRUE(PumpUntil([&] { return r->Count(kMouseLeave) == 2; }));
}

TEST_F(NativeWindowTest, MinimizeMaximizeRestore) {
  Recorder* r = nullptr;
  const WindowHandle w = MakeWindow({100, 100, 300, 250}, &r);
  // A maximised window takes the procedure's max_size, so the expected rect is (0, 0, 800, 600)
  // rather than the whole 1280x1024 monitor.
  r->max_size = {800, 600};
  // Where the window is before (a window manager's frame may have moved it from (100, 100)).
  ASSERT_TRUE(PumpUntil([&] { return ServerScreenRect(w).Width() == 200; }));
  PumpFor(50);
  Rect before;
  GetWindowRect(w, &before);
  ShowWindow(w, kSwShowMaximized);
  EXPECT_TRUE(IsZoomed(w));
  Rect rect;
  GetWindowRect(w, &rect);
  EXPECT_EQ(rect, (Rect{0, 0, 800, 600})) << "maximized size from the procedure's limits";
  EXPECT_EQ(r->Last(kSize)->wparam, kSizeMaximized);
  ShowWindow(w, kSwRestore);
  GetWindowRect(w, &rect);
  EXPECT_EQ(rect, before) << "restored to where it was";
  EXPECT_EQ(r->Last(kSize)->wparam, kSizeRestored);
  // Minimising is asked for through the system command. IsIconic must hold at once after the send
  // returns.
  SendMessage(w, kSysCommand, kScMinimize, 0);
  EXPECT_TRUE(IsIconic(w));
  EXPECT_EQ(r->Last(kSize)->wparam, kSizeMinimized);
  // A minimised window is expected to stop being viewable on the server.
  ASSERT_TRUE(PumpUntil([&] { return !ServerViewable(w); }));
  SendMessage(w, kSysCommand, kScRestore, 0);
  EXPECT_FALSE(IsIconic(w));
  EXPECT_TRUE(WaitViewable(w));
}

TEST_F(NativeWindowTest, MonitorWorkAreaAndDensity) {
  Recorder* r = nullptr;
  const WindowHandle w = MakeWindow({100, 100, 300, 250}, &r, false, false);
  MonitorDescription m = MonitorFromWindow(w);
  // The test server is expected to run a single 1280x1024 monitor at 96 dpi.
  EXPECT_EQ(m.monitor, (Rect{0, 0, 1280, 1024}));
  EXPECT_TRUE(m.primary);
  EXPECT_EQ(VirtualScreenRect(), (Rect{0, 0, 1280, 1024}));
  EXPECT_EQ(DisplayDpi(), 96) << "the test server's density";
}

TEST_F(NativeWindowTest, LayeredWindowShowsItsPixelsAndLetsTheDesktopThrough) {
  if (std::getenv("LUMORA_TEST_COMPOSITOR")) {
    GTEST_SKIP() << "holds without a compositor only: a compositor blends the faint half over the desktop";
  }
  // A desktop colour that transparent parts must let through.
  SetDesktopColour(0x336699);
  Recorder* r = nullptr;
  const WindowHandle w = MakeWindow({200, 200, 300, 280}, &r, true, false);
  // Left half opaque red, right half a faint shadow, its last column fully
  // transparent (premultiplied BGRA).
  std::vector<uint32_t> pixels(100 * 80, 0);
  for (int y = 0; y < 80; ++y) {
    for (int x = 0; x < 99; ++x) pixels[y * 100 + x] = x < 50 ? 0xFFFF0000 : 0x20080808;
  }
  r->paint = [&](WindowHandle window) {
    // The stride of 400 bytes is 100 pixels of 4 bytes each.
    UpdateLayeredWindow(window, reinterpret_cast<const uint8_t*>(pixels.data()), 400, {100, 80}, 255, nullptr);
  };
  // Painted as a program does it: shown, and its first frame put at once.
  ShowWindow(w, kSwShow);
  ASSERT_TRUE(UpdateLayeredWindow(w, reinterpret_cast<const uint8_t*>(pixels.data()), 400, {100, 80}, 255, nullptr));
  ASSERT_TRUE(WaitViewable(w));
  PumpFor(50);
  // Screen (210, 210) is client (10, 10), in the opaque left half.
  EXPECT_EQ(ScreenPixel(210, 210), 0xFF0000u);
  if (!WindowsCanBeTranslucent()) {
    // (270, 210) is client (70, 10), in the faint right half.
    EXPECT_EQ(ScreenPixel(270, 210), 0x336699u) << "without translucency the faint half is cut away";
  }
  // (299, 279) is client (99, 79), in the untouched last column, so the desktop colour shows
  // through.
  EXPECT_EQ(ScreenPixel(299, 279), 0x336699u);

  // Contents survive being hidden and shown again: from the kept shared-memory
  // copy, or painted again by the procedure when there is none.
  ShowWindow(w, kSwHide);
  PumpFor(50);
  ShowWindow(w, kSwShow);
  ASSERT_TRUE(WaitViewable(w));
  PumpFor(50);
  // (240, 270) is client (40, 70), still in the left half after the hide and show.
  EXPECT_EQ(ScreenPixel(240, 270), 0xFF0000u);

  // A round region: the corner pixel goes, the middle stays.
  for (uint32_t& p : pixels) p = 0xFF00FF00;
  UpdateLayeredWindow(w, reinterpret_cast<const uint8_t*>(pixels.data()), 400, {100, 80}, 255, nullptr);
  // The region is a 101x81 rectangle covering the 100x80 window, with 20x20 corner ellipses.
  SetWindowRoundRegion(w, {0, 0, 101, 81}, 20, 20);
  PumpFor(50);
  // The window's top-left pixel lies in the cut-away corner.
  EXPECT_EQ(ScreenPixel(200, 200), 0x336699u);
  EXPECT_EQ(ScreenPixel(250, 240), 0x00FF00u);
  // Ten pixels along the top edge, where the corner's curve has ended, the window's own pixel
  // stays.
  EXPECT_EQ(ScreenPixel(210, 200), 0x00FF00u);
}

}  // namespace
}  // namespace platform::testing
