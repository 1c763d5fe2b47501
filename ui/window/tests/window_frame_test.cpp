// The skinned frame on a real X server: painting with the shadow, the fade-in,
// hit testing, dragging, maximising, limits and the ways a window closes.
#include "platform/clock.h"
#include "platform/display/display_ids.h"
#include "platform/display/native_window.h"
#include "platform/display/tests/test_keys.h"
#include "ui/core/box.h"
#include "ui/render/render_context.h"
#include "ui/window/tests/window_fixture.h"

namespace ui::testing {
namespace {

// The Windows back end (ui/window/CMakeLists.txt), whose known gaps some checks
// leave out, saying why.
constexpr bool kWindowsBackEnd = LUMORA_WINDOWS_BACKEND;

// Reads the alpha byte of pixel (x, y) from the window's render surface. Rows are GetStride()
// bytes apart, each pixel takes 4 bytes, and alpha is byte 3. For example, (4, 114) reads offset
// 114 * stride + 19. Callers must keep x and y inside the surface, since nothing here checks them.
uint8_t AlphaAt(TestWindow* window, int x, int y) {
  IRenderContext* surface = window->RenderSurface();
  const uint8_t* bits = surface->GetBits();
  return bits[static_cast<size_t>(y) * surface->GetStride() + static_cast<size_t>(x) * 4 + 3];
}

TEST_F(WindowTest, PutImageKeepsShadowCornersTransparentAndContentOpaque) {
  TestWindow* window = Open();
  ASSERT_NE(window, nullptr);
  // The frame is the 300 x 200 content plus 14 pixels of shadow on every side: 300 + 14 + 14 = 328
  // wide and 200 + 28 = 228 high.
  EXPECT_EQ(window->GetWindowRect().Width(), 328);
  EXPECT_EQ(window->GetWindowRect().Height(), 228);
  EXPECT_EQ(AlphaAt(window, 0, 0), 0);        // outer corner of the shadow
  // (14, 14) is the first content pixel, inside the rounded corner, so the put must keep its
  // partial alpha instead of making it opaque.
  EXPECT_LT(AlphaAt(window, 14, 14), 255);    // rounded content corner, not forced opaque
  // The Windows back end's round clips are whole pixels, not anti-aliased
  // (ui/render/win/README.md): its far corner pixel may stay opaque.
  if (!kWindowsBackEnd) {
    // (313, 213) is the last content pixel at the bottom right, one short of 314 and 214.
    EXPECT_LT(AlphaAt(window, 313, 213), 255);
  }
  // x = 4 at mid-height lies inside the 14-pixel shadow, away from the corners, so its alpha must
  // be strictly between 0 and 255.
  EXPECT_GT(AlphaAt(window, 4, 114), 0);      // the shadow itself
  EXPECT_LT(AlphaAt(window, 4, 114), 255);
  EXPECT_EQ(AlphaAt(window, 150, 150), 255);  // content
  // x = 15 is one pixel inside the content's left edge at 14, at mid-height where no corner
  // rounding applies.
  EXPECT_EQ(AlphaAt(window, 15, 114), 255);   // content edge

  // Faded in: the screen shows the opaque content colour.
  EXPECT_EQ(window->GetWindowAlpha(), 255);
  // Client point (150, 180) lies inside the content. ScreenOf turns it into the screen coordinates
  // that ScreenPixel reads.
  const platform::Point inside = ScreenOf(window, UiPoint{150, 180});
  // A compositor shows the last frame of the fade a moment later.
  EXPECT_TRUE(PumpUntil([&] { return ScreenPixel(inside.x, inside.y) == 0x00FF00u; }))
      << std::hex << ScreenPixel(inside.x, inside.y);
  const UiRect r = window->GetWindowRect();
  // Captures the window with a 10-pixel margin all round. The file name depends on whether windows
  // can be translucent, so captures with and without a compositor are kept apart.
  Screenshot({r.left - 10, r.top - 10, r.right + 10, r.bottom + 10},
             platform::WindowsCanBeTranslucent() ? "window-test-compositor.png" : "window-test.png");
}

TEST_F(WindowTest, WorkForAfterTheFirstFrameRunsOnceItIsPutAndAtOnceLater) {
  // The window is built by hand instead of through Open, so that work can be queued before
  // anything is shown.
  auto* window = new TestWindow(u"win.xml", &log_);
  ASSERT_TRUE(window->Create(0, u"window test", 0, 0, true));
  // Recorded in windows_open_ with its handle and alive flag, as Open would record it.
  windows_open_.push_back({window->GetHWND(), window->alive});
  // Without a task loop on the thread the work runs right behind the put.
  std::vector<uint64_t> puts_when_run;
  // Both requests are queued before any frame exists. Each one records PutCount() at the moment it
  // runs.
  window->RunAfterFirstFrame([&] { puts_when_run.push_back(window->PutCount()); });
  window->RunAfterFirstFrame([&] { puts_when_run.push_back(window->PutCount()); });
  // Nothing has been put before Show, so neither request has run yet.
  EXPECT_TRUE(puts_when_run.empty());
  window->CenterWindow();
  window->Show(true, true);
  ASSERT_TRUE(PumpUntil([&] { return puts_when_run.size() == 2; }));
  // Both ran with PutCount() == 1: right behind the first put and before any second one.
  EXPECT_EQ(puts_when_run, (std::vector<uint64_t>{1, 1}));
  const uint64_t puts = window->PutCount();
  // After the first frame, a new request runs inside the call itself. The third entry is therefore
  // there without pumping, and it equals the current count.
  window->RunAfterFirstFrame([&] { puts_when_run.push_back(window->PutCount()); });
  EXPECT_EQ(puts_when_run, (std::vector<uint64_t>{1, 1, puts}));
}

TEST_F(WindowTest, HoverRepaintsOnlyTheButton) {
  TestWindow* window = Open();
  ASSERT_NE(window, nullptr);
  // Lets the fade-in finish first, so that `before` and the later puts come only from the hover.
  PumpFor(100);
  const uint64_t before = window->PixelsPut();
  MoveTo(ScreenOf(window, "left"));
  ASSERT_TRUE(PumpUntil([&] { return window->PixelsPut() > before; }));
  PumpFor(100);
  const UiRect button = window->FindControl(std::u16string_view(u"left"))->GetPos();
  // The intersection equals the last put rectangle only when that rectangle lies wholly inside the
  // button.
  EXPECT_EQ(window->LastPutRect().Intersect(button), window->LastPutRect());
}

TEST_F(WindowTest, HitTestFollowsSizeBoxCaptionAndShadow) {
  TestWindow* window = Open();
  ASSERT_NE(window, nullptr);
  // The maximise button's place comes from the skin, so its case point is built from its position.
  const UiRect maxbtn = window->FindControl(std::u16string_view(u"maxbtn"))->GetPos();
  struct Case {
    UiPoint point;
    int hit;
  };
  // Content spans 14..314 x 14..214; size box 4; caption 40 high.
  const Case cases[] = {
      {{5, 5}, platform::kHtClient},       // in the shadow
      {{14, 14}, platform::kHtTopLeft},    // the corner wins over the top edge
      {{100, 15}, platform::kHtTop},
      {{15, 100}, platform::kHtLeft},
      {{312, 100}, platform::kHtRight},
      {{313, 213}, platform::kHtBottomRight},
      {{100, 30}, platform::kHtCaption},   // a plain control in the caption drags
      {{maxbtn.left + 10, maxbtn.top + 10}, platform::kHtClient},  // a button stays clickable
      {{100, 100}, platform::kHtClient},   // below the caption
  };
  // SCOPED_TRACE labels each failure with the point, for example "312,100".
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.point.x) + "," + std::to_string(c.point.y));
    EXPECT_EQ(window->HitTest(c.point), c.hit);
  }
}

TEST_F(WindowTest, CaptionDragMovesTheWindowAndAButtonDoesNot) {
  TestWindow* window = Open();
  ASSERT_NE(window, nullptr);
  const UiRect before = window->GetWindowRect();
  MoveTo(ScreenOf(window, UiPoint{100, 30}));
  Button(1, true);
  PumpFor(50);
  const platform::Point start = ScreenOf(window, UiPoint{100, 30});
  // Four steps of (10, 8) from the pressed point, so a caption drag must move the frame by exactly
  // (40, 32).
  for (int step = 1; step <= 4; ++step) MoveTo({start.x + 10 * step, start.y + 8 * step});
  Button(1, false);
  EXPECT_TRUE(PumpUntil([&] {
    const UiRect now = window->GetWindowRect();
    return now.left == before.left + 40 && now.top == before.top + 32;
  })) << window->GetWindowRect().left << "," << window->GetWindowRect().top;

  const UiRect moved = window->GetWindowRect();
  // Pressing on the maximise button, which hit-tests as client, must not start a drag. Releasing
  // 30 pixels away also yields no click, so the window must stay where it was.
  MoveTo(ScreenOf(window, "maxbtn"));
  Button(1, true);
  PumpFor(50);
  MoveTo({ScreenOf(window, "maxbtn").x + 30, ScreenOf(window, "maxbtn").y + 30});
  Button(1, false);
  PumpFor(150);
  EXPECT_EQ(window->GetWindowRect(), moved);
}

TEST_F(WindowTest, MaximiseCollapsesTheShadowAndRestoreBringsItBack) {
  if (kWindowsBackEnd) {
    GTEST_SKIP() << "under wine on a bare X server the maximised window does not take the screen's width";
  }
  TestWindow* window = Open();
  ASSERT_NE(window, nullptr);
  // The content is the first item of the shadow box. It is kept so its border rounding can be
  // checked in both states.
  Control* content = window->Shadow().box->GetItemAt(0);
  MoveTo(ScreenOf(window, "maxbtn"));
  Click(1);
  ASSERT_TRUE(PumpUntil([&] { return platform::IsZoomed(window->GetHWND()); }));
  // The zoomed state can be reported before the new size arrives, hence a second wait, for the
  // width this test expects of the maximised frame.
  ASSERT_TRUE(PumpUntil([&] { return window->GetWindowRect().Width() == 1280; }));
  // The maximise button must be hidden, or at least not fully faded in.
  EXPECT_FALSE(window->FindControl(std::u16string_view(u"maxbtn"))->IsVisible() &&
               window->FindControl(std::u16string_view(u"maxbtn"))->GetAlpha() == 255);
  EXPECT_TRUE(window->FindControl(std::u16string_view(u"restorebtn"))->IsVisible());
  EXPECT_EQ(window->GetShadowCorner(), UiRect{});
  EXPECT_EQ(content->GetBorderRound(), UiSize{});
  // Points on the left edge, the top-left corner and the bottom right of a maximised frame. The
  // check treats kHtLeft..kHtBottomRight as the range of sizing hits, and none of these points may
  // fall in it.
  for (UiPoint p : {UiPoint{0, 0}, UiPoint{1, 500}, UiPoint{1279, 1000}}) {
    const int hit = window->HitTest(p);
    EXPECT_TRUE(hit < platform::kHtLeft || hit > platform::kHtBottomRight) << hit;
  }
  EXPECT_TRUE(ServerShowsMaximized(window->GetHWND()));

  // The restore button fades in, so the test waits for full alpha before clicking it.
  ASSERT_TRUE(PumpUntil([&] { return window->FindControl(std::u16string_view(u"restorebtn"))->GetAlpha() == 255; }));
  MoveTo(ScreenOf(window, "restorebtn"));
  Click(1);
  ASSERT_TRUE(PumpUntil([&] { return !platform::IsZoomed(window->GetHWND()); }));
  // Restoring brings back the 14-pixel margins and the content's 3 x 3 rounding.
  EXPECT_EQ(window->GetShadowCorner(), (UiRect{14, 14, 14, 14}));
  EXPECT_EQ(content->GetBorderRound(), (UiSize{3, 3}));
  EXPECT_TRUE(PumpUntil([&] { return window->GetWindowRect().Width() == 328; }));
}

TEST_F(WindowTest, MinimumTrackingSizeUnlessItEqualsTheShadow) {
  struct Case {
    const char* mininfo;
    platform::Size expected;
  };
  // With 14-pixel shadows, "200,150" becomes 228 x 178. "0,0" would be the shadow alone, 28 x 28,
  // which is not applied, so the preset 1 x 1 survives.
  const Case cases[] = {{"0,0", {1, 1}}, {"200,150", {228, 178}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mininfo);
    TestWindow* window = OpenWithWindowAttributes(std::string("mininfo=\"") + c.mininfo + "\"");
    ASSERT_NE(window, nullptr);
    platform::MinMaxInfo info{};
    // Preset to 1 x 1 so that a field the window leaves untouched shows up as 1 x 1.
    info.min_track_size = {1, 1};
    platform::SendMessage(window->GetHWND(), platform::kGetMinMaxInfo, 0, reinterpret_cast<LParam>(&info));
    EXPECT_EQ(info.min_track_size, c.expected);
  }
}

TEST_F(WindowTest, HeightPercentTakesAShareOfTheWorkAreaWithinTheLimits) {
  struct Case {
    const char* attributes;
    int height;  // with the 14 + 14 shadow
  };
  // The work area of the monitor picked for handle 0, the same monitor these windows are expected
  // to open on.
  const int work = platform::MonitorFromWindow(0).work.Height();
  // Worked heights: 0.5 of the work area plus 28. With maxinfo 400,300 the cap of 300 is expected
  // to win (300 + 28 = 328). With mininfo 100,900 the floor of 900 beats 0.1 of the work area (900
  // + 28 = 928).
  const Case cases[] = {
      {"heightpercent=\"0.5\"", work / 2 + 28},
      {"maxinfo=\"400,300\" heightpercent=\"0.5\"", 328},
      {"mininfo=\"100,900\" heightpercent=\"0.1\"", 928},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attributes);
    TestWindow* window = OpenWithWindowAttributes(c.attributes);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetWindowRect().Height(), c.height);
    // Only the height follows the percentage; the 300-wide skin keeps the frame 328 wide.
    EXPECT_EQ(window->GetWindowRect().Width(), 328);
  }
}

TEST_F(WindowTest, AltF4GoesThroughOnCloseWhichMayRefuse) {
  TestWindow* window = Open();
  ASSERT_NE(window, nullptr);
  const std::shared_ptr<bool> alive = window->alive;
  window->refuse_close = true;
  ASSERT_TRUE(Focus(window->GetHWND()));
  Key(platform::testing::kKeyAltL, true);
  Tap(platform::testing::kKeyF4);
  Key(platform::testing::kKeyAltL, false);
  // requests counts the close messages that reached OnClose.
  ASSERT_TRUE(PumpUntil([&] { return window->closes->requests == 1; }));
  // Gives a refused close time to destroy the window anyway, before checking that it did not.
  PumpFor(50);
  EXPECT_TRUE(*alive);

  window->refuse_close = false;
  ASSERT_TRUE(Focus(window->GetHWND()));
  Key(platform::testing::kKeyAltL, true);
  Tap(platform::testing::kKeyF4);
  Key(platform::testing::kKeyAltL, false);
  EXPECT_TRUE(WaitGone(alive));
}

TEST_F(WindowTest, CloseButtonFadesOutAndClosesAfterTheDelay) {
  TestWindow* window = Open();
  ASSERT_NE(window, nullptr);
  const std::shared_ptr<bool> alive = window->alive;
  const std::shared_ptr<TestWindow::Closes> closes = window->closes;
  MoveTo(ScreenOf(window, "closebtn"));
  Button(1, true);
  Button(1, false);
  // The tick is taken right after the release, so the measured gap can only be shorter than the
  // real one.
  const uint32_t clicked = platform::TickCount();
  // Waits for type 41, the click type, delivered to "closebtn".
  ASSERT_TRUE(WaitFor(41, "closebtn"));
  ASSERT_TRUE(PumpUntil([&] { return closes->requests > 0; }));
  // Close posts the close message kCloseDelayMs (300 ms) after the click. The check leaves 10 ms
  // of slack, and unsigned subtraction stays correct across a tick wrap.
  EXPECT_GE(closes->tick - clicked, 290u);
  EXPECT_TRUE(WaitGone(alive));
}

TEST_F(WindowTest, WindowDestroyedBeforeItsCloseTimerIgnoresIt) {
  TestWindow* window = Open();
  ASSERT_NE(window, nullptr);
  const std::shared_ptr<bool> alive = window->alive;
  const WindowHandle handle = window->GetHWND();
  // With a root, Close(1) starts the fade-out and a one-shot timer tied to the window's
  // close_flag_.
  window->Close(1);
  platform::DestroyWindow(handle);
  // Destroying the native window deletes the TestWindow at once, so alive is already false.
  EXPECT_FALSE(*alive);
  PumpFor(500);  // the timer's time passes with nothing left to close
  EXPECT_FALSE(platform::IsWindow(handle));
}

TEST_F(WindowTest, ActivateWindowRestoresAMinimisedWindow) {
  TestWindow* window = Open();
  ASSERT_NE(window, nullptr);
  // Minimises through the system command, as a title-bar button would.
  platform::SendMessage(window->GetHWND(), platform::kSysCommand, platform::kScMinimize, 0);
  ASSERT_TRUE(PumpUntil([&] { return platform::IsIconic(window->GetHWND()); }));
  window->ActivateWindow();
  EXPECT_TRUE(PumpUntil([&] { return !platform::IsIconic(window->GetHWND()); }));
  // The first ActivateWindow restored the window; the test then calls it again and expects the
  // keyboard focus to land on it.
  window->ActivateWindow();
  EXPECT_TRUE(PumpUntil([&] { return platform::GetFocus() == window->GetHWND(); }));
}

}  // namespace
}  // namespace ui::testing
