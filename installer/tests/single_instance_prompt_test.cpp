// GoogleTest before Xlib: Xlib defines None and Bool as macros.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/display/tests/display_fixture.h"
#include "test_support/child_environment.h"
#include "tools/test-server/client/test_server.h"

namespace fs = std::filesystem;

namespace {

constexpr char kCaption[] = "Verimo图片转换器安装提示";

// Starts `argv` with `env` ("NAME=value") added to this process's environment.
pid_t Start(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
  const test_support::ChildEnvironment child_env(env);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    execve(args[0], args.data(), child_env.envp());
    _exit(127);
  }
  return pid;
}

// Exit code, 128 + signal, or -1 when it did not end in time (it is killed then).
int Wait(pid_t pid, int timeout_ms) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool WaitFor(const std::function<bool()>& done, int timeout_ms = 10000) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// The second copy of the installer meets the first one's lock (held by flock(1)
// standing in for it) and shows the prompt; the test answers it with real
// clicks through XTest, as a user would.
class SingleInstancePromptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!getenv("DISPLAY")) GTEST_SKIP() << "needs an X server (scripts/with-xvfb)";
    // Tests that drive the pointer take turns on the server.
    input_lock_ = platform::testing::LockInputDevices();
    ASSERT_GE(input_lock_, 0);
    // A window may vanish between listing and reading it: ignore such errors.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    x_ = XOpenDisplay(nullptr);
    ASSERT_NE(x_, nullptr);
    ASSERT_TRUE(server_.running());
    runtime_ = server_.folder() / "runtime";
    fs::create_directories(runtime_);
    log_ = server_.folder() / "installer.log";
    // One process holds the lock and nothing inherits it, so killing it frees the lock.
    first_ = Start({"/usr/bin/python3", "-c",
                    "import fcntl, os, sys, time\n"
                    "f = open(sys.argv[1], 'a')\n"
                    "fcntl.flock(f, fcntl.LOCK_EX)\n"
                    "open(sys.argv[1] + '.held', 'w').close()\n"
                    "time.sleep(60)\n",
                    (runtime_ / "zorvLumoraInstaller.lock").string()},
                   {});
    ASSERT_TRUE(WaitFor([&] { return fs::exists(runtime_ / "zorvLumoraInstaller.lock.held"); }));
    env_ = {"XDG_RUNTIME_DIR=" + runtime_.string(), "LUMORA_LOG=" + log_.string(),
            "LUMORA_STATS_SERVER=" + server_.Address("LUMORA_STATS_SERVER"),
            "XDG_CONFIG_HOME=" + (server_.folder() / "config").string(),
            "XDG_DATA_HOME=" + (server_.folder() / "data").string()};
  }
  void TearDown() override {
    if (first_ > 0) {
      kill(first_, SIGKILL);
      Wait(first_, 5000);
    }
    if (x_) {
      XTestFakeButtonEvent(x_, 1, False, 0);
      XCloseDisplay(x_);
    }
    if (input_lock_ >= 0) close(input_lock_);
  }

  std::string Log() {
    std::ifstream in(log_);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // The prompt's window on the server: a window with the caption, mapped; a
  // top-level one, or the client inside a window manager's frame.
  Window FindPrompt(Window parent = 0, int depth = 0) {
    if (parent == 0) parent = DefaultRootWindow(x_);
    Window root = 0, up = 0, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (!XQueryTree(x_, parent, &root, &up, &children, &count)) return 0;
    Atom name_atom = XInternAtom(x_, "_NET_WM_NAME", False);
    Atom utf8 = XInternAtom(x_, "UTF8_STRING", False);
    for (unsigned i = 0; i < count && !found; ++i) {
      Atom type = 0;
      int format = 0;
      unsigned long items = 0, after = 0;
      unsigned char* data = nullptr;
      if (XGetWindowProperty(x_, children[i], name_atom, 0, 256, False, utf8, &type, &format, &items, &after,
                             &data) == Success && data) {
        XWindowAttributes attrs{};
        if (std::string(reinterpret_cast<char*>(data), items) == kCaption &&
            XGetWindowAttributes(x_, children[i], &attrs) && attrs.map_state == IsViewable) {
          found = children[i];
        }
        XFree(data);
      }
      if (!found && depth < 2) found = FindPrompt(children[i], depth + 1);
    }
    if (children) XFree(children);
    return found;
  }

  // Clicks the prompt's button: Retry and Cancel sit at its lower right, 80 x 26
  // pixels each with 8 between them and 20 from the edge (at 96 dpi).
  void ClickButton(Window prompt, bool retry) {
    XWindowAttributes attrs{};
    ASSERT_TRUE(XGetWindowAttributes(x_, prompt, &attrs));
    XRaiseWindow(x_, prompt);  // above other tests' windows on the shared server
    int root_x = 0, root_y = 0;
    Window child = 0;
    XTranslateCoordinates(x_, prompt, DefaultRootWindow(x_), 0, 0, &root_x, &root_y, &child);
    int x = root_x + attrs.width - 20 - 40 - (retry ? 88 : 0);
    int y = root_y + attrs.height - 24;
    XTestFakeMotionEvent(x_, -1, x, y, 0);
    XSync(x_, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    XTestFakeButtonEvent(x_, 1, True, 0);
    XSync(x_, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    XTestFakeButtonEvent(x_, 1, False, 0);
    XSync(x_, False);
  }

  TestServer server_;
  fs::path runtime_, log_;
  std::vector<std::string> env_;
  pid_t first_ = -1;
  int input_lock_ = -1;
  Display* x_ = nullptr;
};

TEST_F(SingleInstancePromptTest, CancelEndsTheSecondCopyQuietly) {
  pid_t second = Start({LUMORA_INSTALLER}, env_);
  Window prompt = 0;
  ASSERT_TRUE(WaitFor([&] { return (prompt = FindPrompt()) != 0; })) << Log();
  ClickButton(prompt, false);
  EXPECT_EQ(Wait(second, 10000), 0);
  std::string log = Log();
  EXPECT_NE(log.find("single instance: answer cancel"), std::string::npos) << log;
  EXPECT_EQ(log.find("threads started"), std::string::npos) << "nothing starts after Cancel";
  EXPECT_EQ(server_.RequestCount(), 0) << "no report is sent";
  EXPECT_EQ(FindPrompt(), 0u);
}

TEST_F(SingleInstancePromptTest, RetryAfterTheFirstCopyEndedProceeds) {
  pid_t second = Start({LUMORA_INSTALLER}, env_);
  Window prompt = 0;
  ASSERT_TRUE(WaitFor([&] { return (prompt = FindPrompt()) != 0; })) << Log();
  // Retry while the first copy still runs brings the prompt back.
  ClickButton(prompt, true);
  ASSERT_TRUE(WaitFor([&] { return Log().find("single instance: answer retry") != std::string::npos; }));
  ASSERT_TRUE(WaitFor([&] { return (prompt = FindPrompt()) != 0; })) << Log();
  kill(first_, SIGKILL);
  Wait(first_, 5000);
  first_ = -1;
  ClickButton(prompt, true);
  ASSERT_TRUE(WaitFor([&] { return Log().find("threads started") != std::string::npos; })) << Log();
  // The second copy took the lock, after asking twice.
  std::string log = Log();
  size_t second_answer = log.rfind("single instance: answer retry");
  EXPECT_NE(log.find("single instance: answer retry"), second_answer);
  EXPECT_NE(log.find("single instance: acquired", second_answer), std::string::npos) << log;
  // It ends on its own while it has no main window; with one, it is ended here.
  Wait(second, 3000);
}

}  // namespace
