#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "installer/failure_reasons.h"
#include "installer/tests/setup_job_fixture.h"
#include "platform/utf.h"

namespace fs = std::filesystem;

namespace {

// The stand-in setup installs into a folder with spaces, given as one argument.
TEST_F(SetupJobTest, StandInInstallsIntoTheFolderGivenWhole) {
  EngineHarness engine;
  Configure(engine);
  EXPECT_EQ(engine.RunSetup(), 0);
  EXPECT_TRUE(engine.result_on_ui_thread);
  EXPECT_EQ(ReadFileText(setup_log()), LoggedRun(setup_, folder_));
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
    const char* exit_codes;  // the stand-in's code for each run
    bool missing_setup;
    int exit_code;
    int runs;
    const char* retry_time;
    const char* reason;
  };
  const Case cases[] = {
      {"exit code 1", "1", false, 1, 3, "3", "The setup ended with error code 1."},
      {"fails once, then installs", "5,0", false, 0, 2, "1", ""},
      {"exit code 255", "255", false, 255, 3, "3", "The setup ended with error code 255."},
      {"setup file missing", "0", true, 2, 0, "3", "The downloaded setup file is missing."},
  };
  int reports_before = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(setup_log());
    test_support::ScopedEnv exit_codes("LUMORA_TEST_SETUP_EXIT", c.exit_codes);
    EngineHarness engine;
    Configure(engine);
    if (c.missing_setup) engine.SetupFilePath += u".gone";
    EXPECT_EQ(engine.RunSetup(), c.exit_code);
    EXPECT_EQ(engine.setup.end.number, c.exit_code);
    EXPECT_EQ(Runs(), c.runs);
    EXPECT_EQ(platform::Utf16ToUtf8(SetupFailureReason(engine.setup.end)),
              c.exit_code ? c.reason : "The setup ended with error code 0.");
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
  const fs::path spaced = server_.folder() / "my data" / "Files" / "zorvlumoraInstaller.exe";
  fs::create_directories(spaced.parent_path());
  fs::copy_file(setup_, spaced);
  // The planted program is the stand-in too: had it run, the log would name it.
  const fs::path planted = server_.folder() / (std::string("my") + LUMORA_PROGRAM_SUFFIX);
  fs::copy_file(setup_, planted);
  fs::permissions(planted, fs::perms::owner_all);
  folder_ = server_.folder() / "Program Files" / "a 'quoted' folder";
  EngineHarness engine;
  Configure(engine);
  engine.SetupFilePath = platform::Utf8ToUtf16(PathText(spaced));
  EXPECT_EQ(engine.RunSetup(), 0);
  EXPECT_EQ(ReadFileText(setup_log()), LoggedRun(spaced, folder_));
  EXPECT_TRUE(fs::exists(folder_ / "lumora.exe"));
}

}  // namespace
