// Input reaching controls through a real X server: clicks, right clicks,
// hover, leaving, keys, focus and a root replaced from inside a handler.
#include "platform/display/native_window.h"
#include "platform/display/tests/test_keys.h"
#include "ui/builder/skin_builder.h"
#include "ui/core/box.h"
#include "ui/markup/utf.h"
#include "ui/window/tests/window_fixture.h"

namespace ui::testing {
namespace {

constexpr int kMove = 14, kEnter = 15, kLeave = 16, kDown = 18, kUp = 19, kRightDown = 20, kRightUp = 21;
constexpr int kContextMenu = 1, kMenu = 23, kKeyDown = 8, kKeyUp = 9, kClick = 41;
constexpr int kSetFocus = 36;

TEST_F(WindowTest, ClickNeedsPressAndReleaseOnTheSameButton) {
  struct Case {
    const char* release_over;
    std::vector<int> expected;
  };
  const Case cases[] = {
      {"left", {kDown, kUp, kClick}},
      {"right", {kDown, kUp}},  // released outside: button-up still goes to "left", no click
  };
  TestWindow* window = Open();
  ASSERT_NE(window, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.release_over);
    log_.clear();
    // Each press a little further along, so no two make a double click.
    const platform::Point left = ScreenOf(window, "left");
    MoveTo({left.x - 30 + 20 * static_cast<int>(&c - cases), left.y});
    Button(1, true);
    PumpFor(30);
    MoveTo(ScreenOf(window, c.release_over));
    Button(1, false);
    ASSERT_TRUE(WaitFor(kUp, "left"));
    PumpFor(50);
    EXPECT_EQ(TypesFor("left", {kDown, kUp, kClick}), c.expected);
    EXPECT_EQ(TypesFor("right", {kDown, kUp, kClick}), std::vector<int>{});
  }
}

TEST_F(WindowTest, RightClickThenContextMenuToTheSameControl) {
  TestWindow* window = Open();
  ASSERT_NE(window, nullptr);
  MoveTo(ScreenOf(window, "left"));
  Click(3);
  ASSERT_TRUE(WaitFor(kMenu, "left"));
  // The button uses a context menu ("menu"), so the internal notice became 23.
  EXPECT_EQ(TypesFor("left", {kRightDown, kRightUp, kContextMenu, kMenu}),
            (std::vector<int>{kRightDown, kRightUp, kContextMenu, kMenu}));
}

TEST_F(WindowTest, HoverMovesBetweenSiblingsAndEndsWhenLeaving) {
  TestWindow* window = Open();
  ASSERT_NE(window, nullptr);
  const platform::Point left = ScreenOf(window, "left");
  MoveTo(left);
  ASSERT_TRUE(WaitFor(kEnter, "left"));

  log_.clear();
  MoveTo({left.x + 3, left.y + 2});
  MoveTo({left.x + 6, left.y + 4});
  EXPECT_EQ(TypesFor("left", {kMove, kEnter, kLeave}), (std::vector<int>{kMove, kMove}));

  log_.clear();
  MoveTo(ScreenOf(window, "right"));
  ASSERT_TRUE(WaitFor(kEnter, "right"));
  ASSERT_GE(IndexOf(kLeave, "left"), 0);
  EXPECT_LT(IndexOf(kLeave, "left"), IndexOf(kEnter, "right"));

  // Resting on "right" shows its tooltip; leaving the window ends the hover and hides it.
  ASSERT_TRUE(PumpUntil([&] { return window->IsToolTipVisible(); }));
  log_.clear();
  MoveTo({2, 2});
  ASSERT_TRUE(WaitFor(kLeave, "right"));
  EXPECT_FALSE(window->IsToolTipVisible());
}

TEST_F(WindowTest, FocusRefusedForDisabledOrHiddenControls) {
  TestWindow* window = Open();
  ASSERT_NE(window, nullptr);
  // Clicking the disabled button does not focus it: once a later click on an
  // enabled one has arrived, the first one has been handled.
  MoveTo(ScreenOf(window, "off"));
  Click(1);
  MoveTo(ScreenOf(window, "right"));
  Click(1);
  ASSERT_TRUE(WaitFor(kClick, "right"));
  EXPECT_EQ(TypesFor("off", {kSetFocus, kClick}), std::vector<int>{});
  EXPECT_NE(window->GetFocusControl(), window->FindControl(std::u16string_view(u"off")));
  window->SetFocusControl(nullptr);

  window->FindControl(std::u16string_view(u"right"))->SetVisible(false);
  for (const char16_t* name : {u"off", u"right"}) {
    SCOPED_TRACE(Utf16ToUtf8(name));
    window->SetFocusControl(window->FindControl(std::u16string_view(name)));
    EXPECT_EQ(window->GetFocusControl(), nullptr);
  }
}

TEST_F(WindowTest, KeysGoToTheFocusControlAndAStrayKeyUpDoesNothing) {
  TestWindow* window = Open();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(Focus(window->GetHWND()));
  window->SetFocusControl(window->FindControl(std::u16string_view(u"left")));
  Tap('a');
  ASSERT_TRUE(WaitFor(kKeyUp, "left"));
  EXPECT_EQ(TypesFor("left", {kKeyDown, kKeyUp}), (std::vector<int>{kKeyDown, kKeyUp}));

  log_.clear();
  platform::PostMessage(window->GetHWND(), platform::kKeyUp, 'A', 0);
  // Posted messages arrive in order: a key-down after it marks it handled.
  platform::PostMessage(window->GetHWND(), platform::kKeyDown, 'B', 0);
  ASSERT_TRUE(WaitFor(kKeyDown, "left"));
  EXPECT_EQ(TypesFor("left", {kKeyDown, kKeyUp}), std::vector<int>{kKeyDown});
}

TEST_F(WindowTest, RootReplacedInsideAHandlerIsDeletedOnlyLater) {
  TestWindow* window = Open();
  ASSERT_NE(window, nullptr);
  Control* left = window->FindControl(std::u16string_view(u"left"));
  std::weak_ptr<nbase::WeakFlag> old_alive = left->GetWeakFlag();
  bool alive_in_handler = false;
  left->AttachClick([&](EventArgs*) {
    SkinBuilder builder;
    window->AttachRoot(builder.Build(u"<Window><Box name=\"fresh\"/></Window>", nullptr, window));
    alive_in_handler = !old_alive.expired();
    return true;
  });
  MoveTo(ScreenOf(window, "left"));
  Click(1);
  ASSERT_TRUE(PumpUntil([&] { return window->FindControl(std::u16string_view(u"fresh")) != nullptr; }));
  EXPECT_TRUE(alive_in_handler);
  EXPECT_EQ(window->FindControl(std::u16string_view(u"left")), nullptr);
  EXPECT_TRUE(PumpUntil([&] { return old_alive.expired(); }));
}

TEST_F(WindowTest, DisabledOwnerTakesNoInputWhileItsBoxIsOpen) {
  TestWindow* owner = Open();
  ASSERT_NE(owner, nullptr);
  TestWindow* box = Open("win.xml", owner->GetHWND());
  ASSERT_NE(box, nullptr);
  // Out of the box's way, so the click lands on the owner.
  const UiRect b = box->GetWindowRect();
  platform::MoveWindow(box->GetHWND(), {10, 10, 10 + b.Width(), 10 + b.Height()});
  PumpFor(100);
  platform::EnableWindow(owner->GetHWND(), false);
  log_.clear();
  MoveTo(ScreenOf(owner, "left"));
  Click(1);
  // A click on the box, which takes input, arrives after the owner's: then
  // the owner's has been handled (the owner's own "right" cannot be clicked).
  MoveTo(ScreenOf(box, "right"));
  Click(1);
  ASSERT_TRUE(WaitFor(kClick, "right"));
  EXPECT_EQ(TypesFor("left", {kDown, kUp, kClick}), std::vector<int>{});

  platform::EnableWindow(owner->GetHWND(), true);
  log_.clear();
  MoveTo(ScreenOf(owner, "right"));
  Click(1);
  EXPECT_TRUE(WaitFor(kClick, "right"));
}

}  // namespace
}  // namespace ui::testing
