/*
 * Tests the X backend's ChooseFolder. It checks a chooser program named by LUMORA_FOLDER_CHOOSER
 * and called with zenity's arguments, the case where no chooser exists at all, and the desktop
 * portal reached through a private dbus-daemon and the fake portal program. Each test gets a
 * temporary directory holding "picked folder", and its scripts are written there. After every call
 * the owner window must be enabled again.
 */
#include "platform/display/tests/display_fixture.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/display/folder_chooser.h"
#include "test_support/scoped_env.h"

// Passed to posix_spawnp so the children see the variables the ScopedEnv objects have set.
extern char** environ;

// The X backend's folder chooser: a program called like zenity, or the desktop portal.
namespace platform::testing {
namespace {

using test_support::ScopedEnv;

class FolderChooserTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    if (IsSkipped()) return;
    // The process id keeps parallel test processes out of each other's directory. TearDown removes
    // the directory and everything in it.
    dir_ = std::filesystem::temp_directory_path() / ("lumora-chooser-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_ / "picked folder");
  }
  void TearDown() override {
    std::filesystem::remove_all(dir_);
    DisplayTest::TearDown();
  }
  // Writes a /bin/sh script, makes it executable and returns its path.
  std::string Script(const std::string& name, const std::string& body) {
    const std::string path = (dir_ / name).string();
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    chmod(path.c_str(), 0755);
    return path;
  }
  std::filesystem::path dir_;
};

TEST_F(FolderChooserTest, ScriptedChooserAnswersAndCancels) {
  Recorder* r = nullptr;
  const WindowHandle owner = MakeWindow({100, 100, 300, 250}, &r);
  const std::string picked = (dir_ / "picked folder").string();
  struct Case {
    std::string body;
    bool chosen;
    const char* what;
  };
  // Only the first case answers with an existing absolute folder, and it answers only after a
  // delay, so ChooseFolder must wait for the program to end. Each of the other three must read as
  // a cancel.
  const Case cases[] = {
      {"sleep 0.2; echo \"" + picked + "\"", true, "a folder is chosen"},
      {"exit 1", false, "the user cancels"},
      {"echo /no/such/folder", false, "an answer that is no folder"},
      {"echo relative/path", false, "an answer that is no absolute path"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The counter gives each case a script file of its own.
    ScopedEnv chooser("LUMORA_FOLDER_CHOOSER", Script("chooser" + std::to_string(n++), c.body));
    const FolderChoice choice = ChooseFolder(owner, "请选择安装路径", "/tmp");
    EXPECT_EQ(choice.chosen, c.chosen);
    EXPECT_EQ(choice.status, c.chosen ? "chosen" : "cancelled");
    EXPECT_EQ(choice.path, c.chosen ? picked : "");
    EXPECT_TRUE(IsWindowEnabled(owner));
  }
  // The chooser gets the title and the starting folder the way zenity takes them.
  ScopedEnv chooser("LUMORA_FOLDER_CHOOSER",
                    Script("args", "for a in \"$@\"; do echo \"$a\"; done > \"" + (dir_ / "args.txt").string() + "\"; exit 1"));
  ChooseFolder(owner, "请选择安装路径", "/tmp");
  std::ifstream args(dir_ / "args.txt");
  std::string all((std::istreambuf_iterator<char>(args)), std::istreambuf_iterator<char>());
  // The starting folder is passed with a trailing slash added.
  EXPECT_EQ(all, "--file-selection\n--directory\n--title=请选择安装路径\n--filename=/tmp/\n");
}

TEST_F(FolderChooserTest, NoChooserAtAllIsSaid) {
  {
    ScopedEnv missing("LUMORA_FOLDER_CHOOSER", (dir_ / "missing").string());
    // A chooser path that does not exist reports "unavailable", not a cancel.
    EXPECT_EQ(ChooseFolder(0, "t", "/tmp").status, "unavailable");
  }
  ScopedEnv no_override("LUMORA_FOLDER_CHOOSER");
  ScopedEnv no_bus("DBUS_SESSION_BUS_ADDRESS");
  ScopedEnv no_runtime("XDG_RUNTIME_DIR");
  ScopedEnv path("PATH", dir_.string());  // neither zenity nor kdialog here
  const FolderChoice choice = ChooseFolder(0, "t", "/tmp");
  EXPECT_FALSE(choice.chosen);
  EXPECT_EQ(choice.status, "unavailable");
}

// A program of the test with its standard output on a pipe.
struct Child {
  // pid -1 means nothing was spawned. Otherwise the destructor sends SIGTERM, reaps the child and
  // closes the read end.
  pid_t pid = -1;
  int out = -1;
  ~Child() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
    if (out >= 0) close(out);
  }
};

// The dup2 action gives the child the pipe's write end as stdout, without the close-on-exec flag.
// The parent closes its own copy, so reads reach end of file once the child exits. The program is
// looked up on PATH. Returns true only when the spawn succeeded.
bool Spawn(const std::vector<std::string>& command, Child* child) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  std::vector<char*> argv;
  for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const int spawned = posix_spawnp(&child->pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  child->out = fds[0];
  return spawned == 0;
}

TEST_F(FolderChooserTest, DesktopPortalIsAskedFirst) {
  Child bus;
  ASSERT_TRUE(Spawn({"dbus-daemon", "--session", "--nofork", "--print-address"}, &bus)) << "dbus-daemon is missing";
  std::string address;
  char c = 0;
  while (read(bus.out, &c, 1) == 1 && c != '\n') address.push_back(c);
  ASSERT_FALSE(address.empty());
  ScopedEnv bus_address("DBUS_SESSION_BUS_ADDRESS", address);
  ScopedEnv no_override("LUMORA_FOLDER_CHOOSER");
  // A zenity that would answer otherwise: the portal comes first.
  Script("zenity", "echo /tmp");
  ScopedEnv path("PATH", dir_.string() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : ""));

  Recorder* r = nullptr;
  const WindowHandle owner = MakeWindow({100, 100, 300, 250}, &r);
  const std::string picked = (dir_ / "picked folder").string();
  const std::string record = (dir_ / "portal.txt").string();
  struct Case {
    std::string answer;
    const char* status;
    std::string path;
  };
  // A portal answer naming a folder that does not exist must read as a cancel.
  const Case cases[] = {{picked, "chosen", picked}, {"cancel", "cancelled", ""}, {"/no/such/folder", "cancelled", ""}};
  int n = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.answer);
    // Each case has its own ready file, so a file left by an earlier portal cannot pass as this
    // one's. Each portal is killed when its Child goes out of scope at the end of the iteration.
    const std::string ready = (dir_ / ("ready" + std::to_string(n++))).string();
    Child portal;
    ASSERT_TRUE(Spawn({LUMORA_FAKE_PORTAL, record, k.answer, ready}, &portal));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!std::filesystem::exists(ready) && std::chrono::steady_clock::now() < deadline) usleep(10000);
    ASSERT_TRUE(std::filesystem::exists(ready));
    const FolderChoice choice = ChooseFolder(owner, "请选择安装路径", "/tmp");
    EXPECT_EQ(choice.status, k.status);
    EXPECT_EQ(choice.path, k.path);
    EXPECT_TRUE(IsWindowEnabled(owner));
  }
  // Asked for a folder, over the owner, with the title and the starting folder.
  std::ifstream in(record);
  // Each call appends four lines, and only the first call's four lines are checked.
  std::string parent, title, mode, start;
  std::getline(in, parent);
  std::getline(in, title);
  std::getline(in, mode);
  std::getline(in, start);
  char expected_parent[32];
  // The parent is "x11:" followed by the window id in hex. For example, window 0x2a00005 gives
  // "x11:2a00005".
  std::snprintf(expected_parent, sizeof expected_parent, "x11:%lx", static_cast<unsigned long>(NativeWindowHandle(owner)));
  EXPECT_EQ(parent, expected_parent);
  EXPECT_EQ(title, "请选择安装路径");
  EXPECT_EQ(mode, "directory");
  EXPECT_EQ(start, "/tmp");
}

}  // namespace
}  // namespace platform::testing
