// What a window manager does to a skinned window on its own: the user's resize
// and maximise through the manager, and its state changes. Meaningful only under
// one (scripts/with-xvfb --wm); bare, the tests say so and skip.
#include <X11/keysym.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/display/display_ids.h"
#include "platform/display/native_window.h"
#include "platform/display/tests/x11/input_connection.h"
#include "ui/core/control.h"
#include "ui/window/tests/window_fixture.h"

namespace ui::testing {
namespace {

class WindowManagerTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (!platform::testing::HasWindowManager(input_->display)) GTEST_SKIP() << "needs a window manager (scripts/with-xvfb --wm)";
  }

  // Asks the manager to change the window's state, as a pager or its keys would.
  void RequestState(TestWindow* window, bool add, const char* first, const char* second = nullptr) {
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = platform::testing::XWindowOf(window->GetHWND());
    ev.xclient.message_type = XInternAtom(input_->display, "_NET_WM_STATE", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = add ? 1 : 0;
    ev.xclient.data.l[1] = static_cast<long>(XInternAtom(input_->display, first, False));
    ev.xclient.data.l[2] = second ? static_cast<long>(XInternAtom(input_->display, second, False)) : 0;
    ev.xclient.data.l[3] = 2;  // from a pager: the user's own request
    XSendEvent(input_->display, DefaultRootWindow(input_->display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &ev);
    XSync(input_->display, False);
  }

  std::vector<std::string> AllowedActions(TestWindow* window) {
    return platform::testing::AtomNames(input_->display, platform::testing::XWindowOf(window->GetHWND()),
                                        "_NET_WM_ALLOWED_ACTIONS");
  }

  static bool Has(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
  }
};

TEST_F(WindowManagerTest, FixedWindowRefusesTheManagersResizeMaximiseAndFullScreen) {
  // No sizing border and no maximise button: the window's size is the program's.
  TestWindow* window = OpenWithWindowAttributes("");
  ASSERT_NE(window, nullptr);
  const platform::WindowHandle h = window->GetHWND();
  const platform::Rect before = ServerScreenRect(h);
  PumpUntil([&] { return Has(AllowedActions(window), "_NET_WM_ACTION_MOVE"); }, 1000);
  const std::vector<std::string> allowed = AllowedActions(window);
  EXPECT_TRUE(Has(allowed, "_NET_WM_ACTION_MOVE"));
  // (Managers may still list full screen; the request is refused below.)
  for (const char* action : {"_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT"}) {
    EXPECT_FALSE(Has(allowed, action)) << action;
  }

  // Alt with the right button drags the window's size in the manager.
  MoveTo({before.left + 100, before.top + 100});
  Key(XK_Alt_L, true);
  Button(3, true);
  PumpFor(50);
  for (int step = 1; step <= 10; ++step) {
    MoveTo({before.left + 100 + step * 20, before.top + 100 + step * 20});
    PumpFor(10);
  }
  Button(3, false);
  Key(XK_Alt_L, false);
  PumpFor(200);
  EXPECT_EQ(ServerScreenRect(h).Width(), before.Width());
  EXPECT_EQ(ServerScreenRect(h).Height(), before.Height());

  RequestState(window, true, "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ");
  RequestState(window, true, "_NET_WM_STATE_FULLSCREEN");
  PumpFor(300);
  platform::FlushDisplay();
  const std::vector<std::string> state =
      platform::testing::AtomNames(input_->display, platform::testing::XWindowOf(h), "_NET_WM_STATE");
  EXPECT_FALSE(Has(state, "_NET_WM_STATE_MAXIMIZED_VERT"));
  EXPECT_FALSE(Has(state, "_NET_WM_STATE_FULLSCREEN"));
  EXPECT_FALSE(platform::IsZoomed(h));
  EXPECT_EQ(ServerScreenRect(h).Width(), before.Width());
  EXPECT_EQ(ServerScreenRect(h).Height(), before.Height());
  EXPECT_EQ(window->GetWindowRect().Width(), before.Width());
}

TEST_F(WindowManagerTest, SizableWindowFollowsTheManagersMaximiseAndRestore) {
  TestWindow* window = Open();
  ASSERT_NE(window, nullptr);
  const platform::WindowHandle h = window->GetHWND();
  const int normal_width = window->GetWindowRect().Width();
  Control* max_button = window->FindControl(std::u16string_view(u"maxbtn"));
  Control* restore_button = window->FindControl(std::u16string_view(u"restorebtn"));

  RequestState(window, true, "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ");
  ASSERT_TRUE(PumpUntil([&] { return platform::IsZoomed(h); }));
  // Believed maximised as if by its own button: no shadow, no sizing borders,
  // the restore button in place of the maximise button.
  EXPECT_TRUE(PumpUntil([&] { return window->GetShadowCorner() == UiRect{}; }));
  EXPECT_TRUE(PumpUntil([&] { return restore_button->IsVisible() && !max_button->IsVisible(); }));
  EXPECT_GT(window->GetWindowRect().Width(), normal_width);
  const int hit = window->HitTest({0, 100});
  EXPECT_TRUE(hit < platform::kHtLeft || hit > platform::kHtBottomRight) << hit;

  RequestState(window, false, "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ");
  ASSERT_TRUE(PumpUntil([&] { return !platform::IsZoomed(h); }));
  EXPECT_EQ(window->GetShadowCorner(), (UiRect{14, 14, 14, 14}));
  EXPECT_TRUE(PumpUntil([&] { return max_button->IsVisible() && !restore_button->IsVisible(); }));
  EXPECT_TRUE(PumpUntil([&] { return window->GetWindowRect().Width() == normal_width; }));
}

}  // namespace
}  // namespace ui::testing
