#include "platform/display/win/win_api.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/display/folder_chooser.h"
#include "platform/display/tests/dialog_test.h"
#include "platform/display/tests/test_keys.h"
#include "platform/win/wide_text.h"
#include "test_support/scoped_env.h"
#include "test_support/temp_folder.h"

// The folder chooser: its answer through its test seam, a chooser program named by
// $LUMORA_FOLDER_CHOOSER called like zenity, and the system's own dialog.
namespace platform::testing {
namespace {

using test_support::ScopedEnv;

using FolderChooserTest = DisplayTest;

TEST_F(FolderChooserTest, ChooserProgramAnswersAndCancels) {
  test_support::TempDir dir;
  const std::filesystem::path picked = dir.path() / L"选中的 folder";
  std::filesystem::create_directories(picked);
  const std::string picked_utf8 = win::Narrow(picked.wstring());
  ScopedEnv program("LUMORA_FOLDER_CHOOSER", LUMORA_FAKE_CHOOSER);
  Recorder* r = nullptr;
  const WindowHandle owner = MakeWindow({100, 100, 300, 250}, &r);
  struct Case {
    std::string answer;
    const char* exit_code;
    bool chosen;
    const char* what;
  };
  const Case cases[] = {
      {picked_utf8, "0", true, "a folder is chosen"},
      {"", "1", false, "the user cancels"},
      {picked_utf8, "1", false, "a failing chooser's output counts for nothing"},
      {"C:\\no\\such\\folder", "0", false, "an answer that is no folder"},
      {"relative\\path", "0", false, "an answer that is no absolute path"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedEnv answer("LUMORA_FAKE_CHOOSER_ANSWER", c.answer);
    ScopedEnv exit_code("LUMORA_FAKE_CHOOSER_EXIT", c.exit_code);
    ScopedEnv delay("LUMORA_FAKE_CHOOSER_DELAY_MS", "200");
    bool disabled_while_open = false;
    // The owner's messages keep being dispatched while the chooser is open.
    r->paint = [&](WindowHandle) { disabled_while_open = !IsWindowEnabled(owner); };
    InvalidateRect(owner, nullptr);
    const FolderChoice choice = ChooseFolder(owner, "请选择安装路径", "C:\\");
    EXPECT_EQ(choice.chosen, c.chosen);
    EXPECT_EQ(choice.status, c.chosen ? "chosen" : "cancelled");
    EXPECT_EQ(choice.path, c.chosen ? picked_utf8 : "");
    EXPECT_TRUE(disabled_while_open) << "painted while open, with the owner disabled";
    EXPECT_TRUE(IsWindowEnabled(owner));
  }
  // The chooser gets the title and the starting folder the way zenity takes them.
  const std::filesystem::path record = dir.path() / L"args.txt";
  ScopedEnv record_to("LUMORA_FAKE_CHOOSER_RECORD", win::Narrow(record.wstring()));
  ScopedEnv exit_code("LUMORA_FAKE_CHOOSER_EXIT", "1");
  ChooseFolder(owner, "请选择 \"安装\" 路径", "C:\\Program Files");
  std::ifstream args(record);
  const std::string all((std::istreambuf_iterator<char>(args)), std::istreambuf_iterator<char>());
  EXPECT_EQ(all, "--file-selection\n--directory\n--title=请选择 \"安装\" 路径\n--filename=C:\\Program Files\\\n");
}

TEST_F(FolderChooserTest, MissingChooserProgramIsSaid) {
  ScopedEnv program("LUMORA_FOLDER_CHOOSER", "C:\\no\\such\\chooser.exe");
  const FolderChoice choice = ChooseFolder(0, "t", "C:\\");
  EXPECT_FALSE(choice.chosen);
  EXPECT_EQ(choice.status, "unavailable");
}

TEST_F(FolderChooserTest, QuitEndsTheWaitAndReachesTheOuterLoop) {
  ScopedEnv program("LUMORA_FOLDER_CHOOSER", LUMORA_FAKE_CHOOSER);
  ScopedEnv delay("LUMORA_FAKE_CHOOSER_DELAY_MS", "20000");
  PostQuitMessage(5);
  EXPECT_EQ(ChooseFolder(0, "t", "C:\\").status, "cancelled");
  Message m;
  bool quit_seen = false;
  while (!quit_seen && PeekMessage(&m, 0, 0, 0, kPmRemove)) quit_seen = m.message == kQuit;
  EXPECT_TRUE(quit_seen);
  EXPECT_EQ(m.wparam, 5u);
}

// The system's own dialog opens modal over the owner and is cancelled from
// the keyboard. (Choosing in it is not driven here: under wine its OK button
// is not a dialog item of the box.)
TEST_F(DialogTest, SystemFolderDialogCancels) {
  test_support::TempDir dir;
  ScopedEnv no_program("LUMORA_FOLDER_CHOOSER");
  Recorder* r = nullptr;
  const WindowHandle owner = MakeWindow({100, 100, 300, 250}, &r);
  bool owner_disabled_while_shown = false;
  driver_.ready = [this] { return BoxOnScreen(); };
  driver_.action = [&, this] {
    owner_disabled_while_shown = !IsWindowEnabled(owner);
    PumpFor(300);  // the dialog fills its views
    KeyOnBox(kKeyEscape);
  };
  const FolderChoice choice = ChooseFolder(owner, "请选择安装路径", win::Narrow(dir.path().wstring()));
  EXPECT_TRUE(driver_.acted);
  EXPECT_LT(std::chrono::steady_clock::now(), driver_.deadline) << "answered by the key, not by the time-out";
  EXPECT_EQ(choice.status, "cancelled");
  EXPECT_TRUE(choice.path.empty());
  EXPECT_TRUE(owner_disabled_while_shown);
  EXPECT_TRUE(IsWindowEnabled(owner));
}

}  // namespace
}  // namespace platform::testing
