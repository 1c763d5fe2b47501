// The question box on a real X server: the UI runs its real message loop on the
// test's main thread while a second thread plays the user through XTest.
#include "installer/msg_box.h"

#include "platform/display/tests/display_fixture.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "platform/display/native_window.h"
#include "tasks/framework_thread.h"
#include "tasks/message_loop.h"
#include "tasks/thread_id.h"
#include "tasks/thread_manager.h"
#include "ui/builder/skin_builder.h"
#include "ui/controls/rich_edit.h"
#include "ui/markup/utf.h"
#include "ui/render/png_writer.h"
#include "ui/resources/global_resources.h"

namespace {

using namespace std::chrono_literals;

// The UI thread: the test's own thread, running a UI loop until the driver quits it.
class UiThread : public nbase::FrameworkThread {
 public:
  explicit UiThread(std::function<void()> driver) : FrameworkThread("ui"), driver_(std::move(driver)) {}
  ~UiThread() override {
    if (driver_thread_.joinable()) driver_thread_.join();
  }

 protected:
  void Init() override {
    nbase::ThreadManager::RegisterThread(nbase::kThreadUI);
    driver_thread_ = std::thread(driver_);
  }
  void Cleanup() override { nbase::ThreadManager::UnregisterThread(); }

 private:
  std::function<void()> driver_;
  std::thread driver_thread_;
};

// Runs `work` on the UI thread and returns its result (driver side). A UI
// thread that does not run it in time fails the test: a default value handed
// back instead would pass every negative check. It ends the process rather
// than return, as `work` holds references into the caller's frame and may
// still run later.
template <typename T>
T OnUi(std::function<T()> work) {
  auto promise = std::make_shared<std::promise<T>>();
  std::future<T> result = promise->get_future();
  const bool posted =
      nbase::ThreadManager::PostTask(nbase::kThreadUI, [promise, work] { promise->set_value(work()); });
  if (!posted || result.wait_for(5s) != std::future_status::ready) {
    std::fprintf(stderr, "OnUi: %s\n", posted ? "the UI thread did not run the work within 5 s" : "no UI thread");
    std::abort();
  }
  return result.get();
}

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 3000ms) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (OnUi<bool>(done)) return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

MsgBox* BoxOf(platform::WindowHandle window) {
  return dynamic_cast<MsgBox*>(static_cast<ui::Window*>(platform::GetWindowUserData(window)));
}

// Laid out, painted and faded in.
bool Shown(platform::WindowHandle window) {
  MsgBox* box = BoxOf(window);
  return box && box->PixelsPut() > 0 && box->GetWindowAlpha() == 255;
}

// What the UI side keeps for the driver: the owner, the box and the answers.
struct Scene {
  platform::WindowHandle owner = 0;
  platform::WindowHandle box = 0;
  std::vector<int> answers;
  bool owner_enabled_at_answer = false;
};

class MsgBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X server (scripts/with-xvfb)";
    lock_fd_ = platform::testing::LockInputDevices();
    ASSERT_GE(lock_fd_, 0);
    ui::GlobalResources& res = ui::GlobalResources::Instance();
    res.Reset();
    res.SetDensitySource([] { return 96; });
    res.Initialize(ui::Utf8ToUtf16(std::string(LUMORA_SOURCE_DIR) + "/resources/themes/default"), nullptr, u"",
                   u"lang");
    ASSERT_TRUE(ui::SkinBuilder().LoadGlobal(u"global.xml"));
  }
  void TearDown() override {
    ui::GlobalResources::Instance().Reset();
    ui::GlobalResources::Instance().SetDensitySource(nullptr);
    if (lock_fd_ >= 0) close(lock_fd_);
  }

  // Runs the UI loop with `user` playing on the driver thread; the loop ends after it.
  void RunWithUser(const std::function<void(::Display* input)>& user) {
    UiThread ui([user] {
      ::Display* input = XOpenDisplay(nullptr);
      if (input) {
        user(input);
        XCloseDisplay(input);
      } else {
        ADD_FAILURE() << "no input connection";
      }
      nbase::ThreadManager::PostTask(nbase::kThreadUI, [] { nbase::MessageLoop::current()->Quit(); });
    });
    ui.RunOnCurrentThreadWithLoop(nbase::MessageLoop::kUIMessageLoop);
  }

  // On the UI thread: an owner window and a box over it.
  static bool ShowBoxOver(Scene* scene, const std::u16string& content, const std::u16string& yes,
                          const std::u16string& no) {
    platform::NativeWindowParams params;
    params.rect = {100, 100, 700, 500};
    params.title = "owner";
    scene->owner = platform::CreateNativeWindow(&platform::DefDisplayProc, nullptr, params);
    platform::ShowWindow(scene->owner, platform::kSwShow);
    platform::SetFocus(scene->owner);
    ShowMsgBox(
        scene->owner,
        [scene](MsgBoxRet answer) {
          scene->answers.push_back(answer);
          scene->owner_enabled_at_answer = platform::IsWindowEnabled(scene->owner);
        },
        {content, u"提示", yes, no});
    scene->box = platform::GetFocus();
    return BoxOf(scene->box) != nullptr;
  }

  static void Click(::Display* input, platform::Point p) {
    XTestFakeMotionEvent(input, -1, p.x, p.y, 0);
    XSync(input, False);
    std::this_thread::sleep_for(30ms);
    XTestFakeButtonEvent(input, 1, True, 0);
    XSync(input, False);
    std::this_thread::sleep_for(20ms);
    XTestFakeButtonEvent(input, 1, False, 0);
    XSync(input, False);
  }

  // Screen centre of a control of the box (UI side).
  static platform::Point CentreOf(platform::WindowHandle box, const char16_t* name) {
    MsgBox* window = BoxOf(box);
    if (!window) return {};
    ui::Control* control = window->FindControl(std::u16string_view(name));
    if (!control) return {};
    const ui::UiRect r = control->GetPos();
    const ui::UiRect w = window->GetWindowRect();
    return {w.left + (r.left + r.right) / 2, w.top + (r.top + r.bottom) / 2};
  }

  int lock_fd_ = -1;
};

TEST_F(MsgBoxTest, EachWayOfAnsweringDeliversOneAnswerAndFreesTheOwner) {
  struct Case {
    const char* way;
    const char16_t* button;  // null: Alt+F4 on the box
    int answer;
  };
  const Case cases[] = {{"yes", u"btn_yes", kMsgBoxYes},
                        {"no", u"btn_no", kMsgBoxNo},
                        {"close button", u"closebtn", kMsgBoxDismissed},
                        {"Alt+F4", nullptr, kMsgBoxDismissed}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.way);
    Scene scene;
    RunWithUser([&](::Display* input) {
      ASSERT_TRUE(OnUi<bool>([&] { return ShowBoxOver(&scene, u"要继续吗？", u"确定", u"取消"); }));
      // Shown, faded in, and the owner disabled meanwhile.
      ASSERT_TRUE(WaitUntil([&] { return Shown(scene.box); }));
      EXPECT_FALSE(OnUi<bool>([&] { return platform::IsWindowEnabled(scene.owner); }));
      if (c.button) {
        const platform::Point at = OnUi<platform::Point>([&] { return CentreOf(scene.box, c.button); });
        Click(input, at);
      } else {
        const KeyCode alt = XKeysymToKeycode(input, XK_Alt_L);
        const KeyCode f4 = XKeysymToKeycode(input, XK_F4);
        XTestFakeKeyEvent(input, alt, True, 0);
        XTestFakeKeyEvent(input, f4, True, 0);
        XTestFakeKeyEvent(input, f4, False, 0);
        XTestFakeKeyEvent(input, alt, False, 0);
        XSync(input, False);
      }
      EXPECT_TRUE(WaitUntil([&] { return !scene.answers.empty() && !platform::IsWindow(scene.box); }));
      std::this_thread::sleep_for(100ms);  // room for a second, wrong answer
      OnUi<bool>([&] {
        EXPECT_EQ(scene.answers, std::vector<int>{c.answer});
        EXPECT_TRUE(scene.owner_enabled_at_answer);
        EXPECT_TRUE(platform::IsWindowEnabled(scene.owner));
        EXPECT_EQ(platform::GetFocus(), scene.owner);
        platform::DestroyWindow(scene.owner);
        return true;
      });
    });
  }
}

TEST_F(MsgBoxTest, ButtonsFollowTheirTextsAndTheTextSetsTheHeight) {
  Scene scene;
  RunWithUser([&](::Display*) {
    const std::u16string one_line = u"要继续吗？";
    ASSERT_TRUE(OnUi<bool>([&] { return ShowBoxOver(&scene, one_line, u"", u"取消"); }));
    ASSERT_TRUE(WaitUntil([&] { return Shown(scene.box); }));
    struct Seen {
      bool yes_visible = true;
      bool no_visible = false;
      bool no_focused = false;
      int content_width = 0;
      int content_height = 0;
      int window_height = 0;
    };
    auto look = [&] {
      return OnUi<Seen>([&] {
        MsgBox* box = BoxOf(scene.box);
        Seen seen;
        seen.yes_visible = box->yes_button()->IsVisible();
        seen.no_visible = box->no_button()->IsVisible();
        seen.no_focused = box->GetFocusControl() == box->no_button();
        seen.content_width = box->content()->GetPos().Width();
        seen.content_height = box->content()->GetPos().Height();
        seen.window_height = box->GetWindowRect().Height();
        return seen;
      });
    };
    const Seen short_text = look();
    EXPECT_FALSE(short_text.yes_visible);
    EXPECT_TRUE(short_text.no_visible);
    EXPECT_TRUE(short_text.no_focused);
    EXPECT_EQ(short_text.content_width, 300);
    OnUi<bool>([&] {
      BoxOf(scene.box)->Close(0);
      platform::DestroyWindow(scene.owner);
      return true;
    });
    ASSERT_TRUE(WaitUntil([&] { return !platform::IsWindow(scene.box); }));

    // Two lines: the box grows downward, the content keeps its width.
    const std::u16string two_lines = u"应用程序正在运行，请先关闭它，然后点击重试继续安装；或者点击强制关闭。";
    ASSERT_TRUE(OnUi<bool>([&] { return ShowBoxOver(&scene, two_lines, u"重试", u"强制关闭"); }));
    ASSERT_TRUE(WaitUntil([&] { return Shown(scene.box); }));
    const Seen long_text = look();
    EXPECT_TRUE(long_text.yes_visible);
    EXPECT_EQ(long_text.content_width, 300);
    EXPECT_GT(long_text.content_height, short_text.content_height);
    EXPECT_EQ(long_text.window_height - short_text.window_height,
              long_text.content_height - short_text.content_height);
    OnUi<bool>([&] {
      MsgBox* box = BoxOf(scene.box);
      EXPECT_FALSE(box->content()->IsEnabled());
      if (const char* dir = std::getenv("LUMORA_SCREENSHOT_DIR")) {
        ui::WritePng(*box->RenderSurface(), std::string(dir) + "/msgbox-two-lines.png");
      }
      box->Close(0);
      platform::DestroyWindow(scene.owner);
      return true;
    });
    WaitUntil([&] { return !platform::IsWindow(scene.box); });
  });
}

}  // namespace
