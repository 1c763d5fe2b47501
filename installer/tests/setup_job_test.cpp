#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "installer/failure_reasons.h"
#include "installer/setup_worker.h"
#include "test_support/scoped_env.h"
#include "test_support/temp_user_hive.h"
#include "installer/installer_report_identity.h"
#include "installer/tests/engine_harness.h"
#include "platform/utf.h"

namespace fs = std::filesystem;

namespace {

void WriteScript(const fs::path& path, const std::string& body) {
  std::ofstream(path) << "#!/bin/sh\n" << body;
  fs::permissions(path, fs::perms::owner_all);
}

std::string ReadText(const fs::path& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The setup runs through a runner that records its arguments, one per line,
// then behaves as told: the stand-in's own runner, a failure, a signal.
class SetupJobTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server_.running());
    stats_env_.emplace("LUMORA_STATS_SERVER", server_.Address("LUMORA_STATS_SERVER"));
    SetReportIdentity(InstallerReportIdentity());
    folder_ = server_.folder() / "Program Files" / "zorv lumora";
    setup_ = server_.folder() / "Files" / "zorvlumoraInstaller.exe";
    fs::create_directories(setup_.parent_path());
    ASSERT_TRUE(FetchStandInSetup(server_, setup_.string()));
    runner_ = server_.folder() / "runner";
    runner_env_.emplace("LUMORA_PE_RUNNER", runner_.string());
  }
  // `then` runs after the arguments were written to args.txt.
  void Runner(const std::string& then) {
    WriteScript(runner_, "for a in \"$@\"; do echo \"[$a]\"; done >> " + (server_.folder() / "args.txt").string() +
                             "\necho run >> " + (server_.folder() / "runs.txt").string() + "\n" + then + "\n");
  }
  int Runs() {
    std::string runs = ReadText(server_.folder() / "runs.txt");
    return static_cast<int>(std::count(runs.begin(), runs.end(), '\n'));
  }
  void Configure(EngineHarness& engine) {
    engine.SetupFilePath = platform::Utf8ToUtf16(setup_.string());
    engine.InstallFolder = platform::Utf8ToUtf16(folder_.string());
  }

  TempUserHive hive_;
  TestServer server_;
  fs::path folder_, setup_, runner_;
  std::optional<test_support::ScopedEnv> stats_env_, runner_env_;
};

// The stand-in setup installs into a folder with spaces, given as one argument.
TEST_F(SetupJobTest, StandInInstallsIntoTheFolderGivenWhole) {
  Runner(std::string("exec ") + LUMORA_SETUP_RUNNER + " \"$@\"");
  EngineHarness engine;
  Configure(engine);
  EXPECT_EQ(engine.RunSetup(), 0);
  EXPECT_TRUE(engine.result_on_ui_thread);
  EXPECT_EQ(ReadText(server_.folder() / "args.txt"),
            "[" + setup_.string() + "]\n[/S]\n[/D=" + folder_.string() + "]\n");
  EXPECT_TRUE(fs::exists(folder_ / "lumora.exe"));
  engine.FlushReports();
  std::vector<SeenReport> reports = ReportsReceived(server_);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].event_id, "InstallTimeCost");
  EXPECT_EQ(reports[0].data["ret"], "0");
  EXPECT_EQ(reports[0].data["retryTime"], "0");
}

// Failed runs are repeated up to three times; the reason names how the last one ended.
TEST_F(SetupJobTest, FailuresAreRunThreeTimesAndExplained) {
  struct Case {
    const char* name;
    std::string runner;  // empty: no runner installed
    bool missing_setup;
    int exit_code;
    int runs;
    const char* retry_time;
    const char* reason;
  };
  const std::string stand_in = std::string(LUMORA_SETUP_RUNNER) + " \"$@\"";
  const std::string runs_file = (server_.folder() / "runs.txt").string();
  const Case cases[] = {
      {"exit code 1", "LUMORA_TEST_SETUP_EXIT=1 exec " + stand_in, false, 1, 3, "3",
       "The setup ended with error code 1."},
      {"fails once, then installs",
       "[ $(wc -l < " + runs_file + ") -ge 2 ] || exit 5\nexec " + stand_in, false, 0, 2, "1", ""},
      {"killed by a signal", "kill -9 $$", false, 137, 3, "3", "The setup was ended by signal 9 (Killed)."},
      {"exit code of a crash", "exit 255", false, 255, 3, "3", "The setup ended with error code 255."},
      {"no runner installed", "", false, 8, 0, "3",
       "No program to run Windows setups is installed (wine, or LUMORA_PE_RUNNER)."},
      {"setup file missing", "exit 0", true, 2, 0, "3", "The downloaded setup file is missing."},
  };
  int reports_before = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(server_.folder() / "runs.txt");
    std::ofstream(runs_file).flush();
    if (c.runner.empty()) {
      fs::remove(runner_);
    } else {
      Runner(c.runner);
    }
    EngineHarness engine;
    Configure(engine);
    if (c.missing_setup) engine.SetupFilePath += u".gone";
    EXPECT_EQ(engine.RunSetup(), c.exit_code);
    EXPECT_EQ(engine.setup.end.number, c.exit_code);
    EXPECT_EQ(Runs(), c.runs);
    EXPECT_EQ(platform::Utf16ToUtf8(SetupFailureReason(engine.setup.end)), c.exit_code ? c.reason : "The setup ended with error code 0.");
    engine.FlushReports();
    std::vector<SeenReport> reports = ReportsReceived(server_);
    ASSERT_EQ(reports.size(), static_cast<size_t>(reports_before + 1));
    reports_before = static_cast<int>(reports.size());
    EXPECT_EQ(reports.back().event_id, "InstallTimeCost");
    EXPECT_EQ(reports.back().data["ret"], std::to_string(c.exit_code));
    EXPECT_EQ(reports.back().data["retryTime"], c.retry_time);
  }
}

// The setup's path is one program path whatever it holds: a planted program
// named by a prefix of it ("…/my" for "…/my data/…") never runs, and the
// install folder reaches the setup as one argument.
TEST_F(SetupJobTest, SetupPathIsNeverSplitAtSpaces) {
  Runner(std::string("exec ") + LUMORA_SETUP_RUNNER + " \"$@\"");
  const fs::path spaced = server_.folder() / "my data" / "Files" / "zorvlumoraInstaller.exe";
  fs::create_directories(spaced.parent_path());
  fs::copy_file(setup_, spaced);
  const fs::path planted_marker = server_.folder() / "planted-ran";
  WriteScript(server_.folder() / "my", "touch " + planted_marker.string() + "\nexit 0\n");
  folder_ = server_.folder() / "Program Files" / "a \"quoted\" folder";
  EngineHarness engine;
  Configure(engine);
  engine.SetupFilePath = platform::Utf8ToUtf16(spaced.string());
  EXPECT_EQ(engine.RunSetup(), 0);
  EXPECT_FALSE(fs::exists(planted_marker));
  EXPECT_EQ(ReadText(server_.folder() / "args.txt"),
            "[" + spaced.string() + "]\n[/S]\n[/D=" + folder_.string() + "]\n");
  EXPECT_TRUE(fs::exists(folder_ / "lumora.exe"));
}

}  // namespace
