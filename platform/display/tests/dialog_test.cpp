/*
 * Exercises the message box, tooltip and clipboard through injected input. A hidden driver
 * window's 20 ms timer fires inside the dialog's own nested loop, waits until the box is on
 * screen, then runs the test's action once. After the deadline it closes the box instead. Each
 * message-box case resets the driver and calls the blocking MessageBox. It then checks the answer,
 * that the owner was disabled meanwhile and enabled afterwards, and that no box remains.
 */
#include "platform/display/tests/dialog_test.h"

#include <string>

#include "platform/display/clipboard.h"
#include "platform/display/message_box.h"
#include "platform/display/tests/test_keys.h"
#include "platform/display/tooltip_window.h"

// What every backend's dialogs promise: the message box, the tooltip and the
// clipboard, on a real display, driven by real input.
namespace platform::testing {
namespace {

// These are globals because the window procedure has no other way to reach the fixture. SetUp sets
// both, and TearDown clears them before the driver window goes.
Driver* g_driver = nullptr;
DialogTest* g_test = nullptr;

LResult DriverProcedure(WindowHandle window, uint32_t message, WParam wparam, LParam lparam) {
  if (message == kTimer && g_driver) {
    ++g_driver->ticks_seen;
    // With no ready check installed, the timer only counts ticks: it neither acts nor closes the
    // box at the deadline.
    if (!g_driver->ready) return 0;
    // The action runs at most once. After that, or while the box is not yet up, each tick only
    // checks the deadline.
    if (!g_driver->acted && g_driver->ready()) {
      g_driver->acted = true;
      g_driver->action();
    } else if (std::chrono::steady_clock::now() > g_driver->deadline) {
      // Closing the box makes MessageBox return, so a failing case ends with the close's answer
      // instead of hanging.
      g_test->CloseBox();
    }
    return 0;
  }
  return DefWindowProc(window, message, wparam, lparam);
}

}  // namespace

void DialogTest::SetUp() {
  DisplayTest::SetUp();
  if (IsSkipped()) return;
  RegisterWindowClass("DialogTestDriver", &DriverProcedure);
  driver_window_ = CreateMessageWindow("DialogTestDriver", nullptr);
  ResetDriver();
  g_driver = &driver_;
  g_test = this;
  SetTimer(driver_window_, 1, 20);
}

void DialogTest::TearDown() {
  g_driver = nullptr;
  g_test = nullptr;
  if (driver_window_) DestroyWindow(driver_window_);
  DisplayTest::TearDown();
}

void DialogTest::ResetDriver() {
  driver_ = Driver{};
  driver_.deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
}

void DialogTest::ClickButton(int id) {
  const Rect r = ButtonRectOfBox(id);
  // Clicks the button's centre: a button at {40, 100, 120, 130} is clicked at (80, 115).
  MovePointer((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  Click(1);
}

void DialogTest::KeyOnBox(unsigned long keysym) {
  // Without a window manager the keyboard goes where the pointer is: over the
  // box's text, clear of its buttons.
  const Rect r = RectOfBox();
  MovePointer(r.left + r.Width() / 2, r.top + r.Height() / 3);
  Tap(keysym);
}

namespace {

TEST_F(DialogTest, MessageBoxAnswersWithTheButtonClicked) {
  Recorder* r = nullptr;
  const WindowHandle owner = MakeWindow({100, 100, 700, 500}, &r);
  struct Case {
    uint32_t type;
    std::function<void()> act;
    int expected;
    const char* what;
  };
  const Case cases[] = {
      {kMbRetryCancel, [this] { ClickButton(kIdRetry); }, kIdRetry, "click Retry"},
      {kMbRetryCancel, [this] { ClickButton(kIdCancel); }, kIdCancel, "click Cancel"},
      {kMbRetryCancel, [this] { KeyOnBox(kKeyReturn); }, kIdRetry, "Return answers the first button"},
      {kMbRetryCancel, [this] { KeyOnBox(kKeyEscape); }, kIdCancel, "Escape cancels"},
      {kMbOk | kMbIconError, [this] { CloseBox(); }, kIdOk, "closing an OK box answers OK"},
      {kMbOk, [this] { KeyOnBox(kKeyReturn); }, kIdOk, "Return answers OK"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetDriver();
    bool owner_disabled_while_shown = false;
    // Both callbacks run on the driver's timer inside MessageBox's own loop, so c and
    // owner_disabled_while_shown are still alive while they run.
    driver_.ready = [this] { return BoxOnScreen(); };
    driver_.action = [&, this] {
      owner_disabled_while_shown = !IsWindowEnabled(owner);
      if (std::string(c.what) == "click Retry") Screenshot(RectOfBox(), "message_box_retry_cancel.png");
      if (c.type & kMbIconError) Screenshot(RectOfBox(), "message_box_error.png");
      c.act();
    };
    const int answer = MessageBox(owner, "Verimo图片转换器 安装程序已经在运行，请关闭后点击\"重试\"继续，或点击\"取消\"退出安装",
                                  "Verimo图片转换器安装提示", c.type);
    EXPECT_EQ(answer, c.expected);
    EXPECT_TRUE(driver_.acted);
    EXPECT_LT(std::chrono::steady_clock::now(), driver_.deadline) << "answered by the action, not by the time-out";
    EXPECT_TRUE(owner_disabled_while_shown);
    EXPECT_TRUE(IsWindowEnabled(owner)) << "the owner takes input again";
    EXPECT_TRUE(NoBox());
    // Release the pointer over nothing of the next box.
    MovePointer(5, 5);
  }
  // ResetDriver clears ticks_seen for each case, so this counts the last case only. Any tick there
  // shows the driver window got timer messages while the box was up.
  EXPECT_GT(driver_.ticks_seen, 0) << "the thread's other windows kept getting messages";
}

TEST_F(DialogTest, QuitEndsTheBoxAndReachesTheOuterLoop) {
  driver_.ready = [this] { return BoxOnScreen(); };
  // The quit is posted from inside the box's loop and ends the box with Cancel. The test then
  // looks for the same quit, code 3, in the outer queue.
  driver_.action = [] { PostQuitMessage(3); };
  EXPECT_EQ(MessageBox(0, "text", "caption", kMbRetryCancel), kIdCancel);
  Message m;
  bool quit_seen = false;
  while (!quit_seen && PeekMessage(&m, 0, 0, 0, kPmRemove)) quit_seen = m.message == kQuit;
  EXPECT_TRUE(quit_seen);
  EXPECT_EQ(m.wparam, 3u);
}

TEST_F(DialogTest, TooltipShowsBelowThePointerAndHides) {
  Recorder* r = nullptr;
  const WindowHandle owner = MakeWindow({100, 100, 500, 400}, &r);
  MovePointer(200, 200);
  TooltipWindow tip(owner);
  EXPECT_EQ(tip.InitialDelay(), 500u);
  tip.SetMaxTipWidth(300);
  tip.UpdateTool("Verimo图片转换器: choose where to install", {50, 50, 150, 80});
  tip.Activate(true);
  ASSERT_TRUE(PumpUntil([&] { return tip.visible(); }));
  PumpFor(100);
  Rect rect = tip.ScreenRect();
  // The pointer is at (200, 200): the tip's left edge lines up with it, and its top lies below it.
  EXPECT_EQ(rect.left, 200);
  EXPECT_GT(rect.top, 200);
  EXPECT_GT(rect.Width(), 100);
  // A pixel just inside the tip is compared with one five pixels above-left of it, outside the
  // tip, so a match means nothing was painted.
  EXPECT_NE(ScreenPixel(rect.left + 1, rect.top + 1), ScreenPixel(rect.left - 5, rect.top - 5)) << "the tip is drawn";
  Screenshot({rect.left - 110, rect.top - 110, rect.right + 20, rect.bottom + 20}, "tooltip.png");
  tip.Activate(false);
  EXPECT_FALSE(tip.visible());
  EXPECT_TRUE(tip.ScreenRect().IsEmpty());
  // Near the right edge the tip is kept on the monitor.
  MovePointer(1270, 300);
  tip.Activate(true);
  ASSERT_TRUE(PumpUntil([&] { return tip.visible(); }));
  rect = tip.ScreenRect();
  EXPECT_GT(rect.Width(), 100);
  // At x = 1270, a tip wider than 100 placed at the pointer would pass x = 1280, so it must have
  // been moved left.
  EXPECT_LE(rect.right, 1280);
}

TEST_F(DialogTest, ClipboardGivesBackTheTextSet) {
  // Covers non-ASCII text, CRLF line ends, a single character and the empty string.
  for (const std::string text : {"Verimo图片转换器 C:\\Program Files\\Verimo", "line one\r\nline two", "a", ""}) {
    SCOPED_TRACE(text);
    ASSERT_TRUE(SetClipboardText(text));
    EXPECT_EQ(GetClipboardText(), text);
  }
}

TEST_F(DialogTest, ClipboardIsSharedWithOtherPrograms) {
  // A window of the program, as when the user copies from one of its fields.
  Recorder* r = nullptr;
  MakeWindow({100, 100, 300, 200}, &r);
  const std::string ours = "安装路径 C:\\Program Files\\Verimo";
  ASSERT_TRUE(SetClipboardText(ours));
  EXPECT_EQ(OtherProgramPastes(), ours);
  const std::string theirs = "另一个程序 copied this";
  OtherProgramCopies(theirs);
  // The clipboard changes hands outside this thread, so the read is repeated while messages are
  // pumped until the other program's text comes back.
  EXPECT_TRUE(PumpUntil([&] { return GetClipboardText(200) == theirs; })) << GetClipboardText(200);
  SetClipboardText("");  // the other program, having lost the clipboard, ends
}

}  // namespace
}  // namespace platform::testing
