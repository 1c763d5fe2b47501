#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "installer/command_line_args.h"
#include "installer/installed_state.h"
#include "installer/shell/registry_strings.h"
#include "test_support/scoped_diagnostics_log.h"
#include "test_support/scoped_env.h"
#include "test_support/temp_user_hive.h"
#include "installer/installer_report_identity.h"
#include "installer/tests/engine_harness.h"
#include "installer/tests/setup_job_fixture.h"
#include "platform/diagnostics_log.h"
#include "platform/file_system.h"
#include "platform/utf.h"
#include "reporting/report_event.h"

namespace fs = std::filesystem;

namespace {

// The whole engine without a window, as the main window drives it: the
// configuration from the command line, a download whose first source fails
// once, the stand-in setup (through its runner where the build names one),
// the registry record and the result report, with the reports and the
// diagnostics log in order. The download folder is the system's own (under the
// test's HOME on Linux, the user's application data on Windows).
TEST(EngineRunTest, DownloadSetupAndRecordInOrder) {
  TempUserHive hive;
  TestServer server({"--fault", "package=500:1"});
  ASSERT_TRUE(server.running());
  const fs::path home = hive.folder() / "home";
  fs::create_directories(home);
  using test_support::ScopedEnv;
  ScopedEnv home_env("HOME", home.string());
  ScopedEnv data_env("XDG_DATA_HOME", (home / "data").string());
  ScopedEnv machine_hive("LUMORA_MACHINE_HIVE", (hive.folder() / "machine.db").string());
  ScopedEnv stats_env("LUMORA_STATS_SERVER", server.Address("LUMORA_STATS_SERVER"));
  ScopedEnv cdn_env("LUMORA_CDN_SERVER", server.Address("LUMORA_CDN_SERVER"));
  SetReportIdentity(InstallerReportIdentity());
  std::optional<ScopedEnv> runner_env;
  if (std::string(LUMORA_SETUP_RUNNER).size() > 0) runner_env.emplace("LUMORA_PE_RUNNER", LUMORA_SETUP_RUNNER);
  const fs::path log_file = hive.folder() / "trace.log";
  test_support::ScopedDiagnosticsLog log_guard(log_file);
  const fs::path install_folder = home / "My Apps" / "zorv lumora";
  const std::string install_text = PathText(install_folder);
  std::string setup_file;

  {
    EngineHarness engine;
    CommandLineArgs args;
    args.Parse(platform::Utf8ToUtf16("\"installPath:" + install_text + "\" channel:e2e"));
    ASSERT_TRUE(engine.Load(args));
    setup_file = platform::Utf16ToUtf8(engine.SetupFilePath);
    EXPECT_FALSE(IsProductInstalled());

    ASSERT_EQ(engine.RunDownload(), 0);
    ASSERT_EQ(engine.RunSetup(), 0);
    // What the window does on success.
    WriteRegString(kAppInfoKey, u"InstallerChannel", engine.Channel);
    WriteRegString(kAppInfoKey, u"InstallerPath", engine.InstallFolder);
    ReportEvent(u"InstallResultReport", {{u"result", u"success"}});
    engine.FlushReports();
  }

  EXPECT_TRUE(fs::exists(install_folder / "lumora.exe"));
  EXPECT_EQ(platform::Utf16ToUtf8(ReadRegString(kAppInfoKey, u"InstallerPath")), install_text);
  EXPECT_EQ(ReadRegString(kAppInfoKey, u"InstallerChannel"), u"e2e");
  EXPECT_TRUE(IsProductInstalled());
  EXPECT_TRUE(platform::PathExists(setup_file)) << "the accepted setup stays in the download folder";
  EXPECT_TRUE(setup_file.ends_with("zorvlumoraInstaller.exe")) << setup_file;

  EXPECT_EQ(DownloadRequests(server), (std::vector<std::string>{"package", "cdn"}));
  std::vector<SeenReport> reports = ReportsReceived(server);
  ASSERT_EQ(reports.size(), 3u);
  EXPECT_EQ(reports[0].event_id, "DownloadTimeCost");
  EXPECT_EQ(reports[0].data["retryTime"], "1");
  EXPECT_EQ(reports[1].event_id, "InstallTimeCost");
  EXPECT_EQ(reports[1].data["ret"], "0");
  EXPECT_EQ(reports[2].event_id, "InstallResultReport");
  EXPECT_EQ(reports[2].data["result"], "success");

  // One line per step; no report body in the log. The engine's steps follow
  // each other, and the report transfers follow each other on their own
  // thread: the download's report may land before or after the setup runs.
  const std::string log = ReadFileText(log_file);
  const std::string config = "config install folder=" + install_text + " channel=e2e";
  const std::string first_attempt = "download attempt 0 source=" + server.Address("LUMORA_STATS_SERVER") +
      "/caller?c=site&a=downloadPackage&coopcom=zorv&channel=e2e hr=0x801901f4 http=500 bytes=-1 accepted=0";
  const std::string second_attempt = "download attempt 1 source=" + server.Address("LUMORA_CDN_SERVER") +
      "/lumora/ZORVlumoraSetup.exe hr=0x0 http=200 bytes=11534336 accepted=1";
  const std::string setup_run = "setup run 0: " + setup_file + " /S /D=" + install_text + " ended: exit code 0";
  const std::string download_report = "report event=DownloadTimeCost result=0";
  const std::string install_report = "report event=InstallTimeCost result=0";
  const std::string result_report = "report event=InstallResultReport result=0 (No error) http=200";
  for (const std::vector<std::string>& steps : {
           std::vector<std::string>{config, first_attempt, second_attempt, setup_run, install_report, result_report},
           std::vector<std::string>{second_attempt, download_report, install_report}}) {
    size_t at = 0;
    for (const std::string& step : steps) {
      const size_t found = log.find(step, at);
      EXPECT_NE(found, std::string::npos) << step << "\n--- log:\n" << log;
      if (found != std::string::npos) at = found;
    }
  }
  EXPECT_EQ(log.find("log="), std::string::npos);
}

}  // namespace
