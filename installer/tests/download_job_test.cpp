#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "installer/bs_callback_impl.h"
#include "installer/download_worker.h"
#include "installer/failure_reasons.h"
#include "test_support/scoped_env.h"
#include "test_support/temp_user_hive.h"
#include "installer/installer_report_identity.h"
#include "installer/tests/engine_harness.h"
#include "platform/url_download.h"
#include "platform/utf.h"

namespace fs = std::filesystem;

namespace {

constexpr char kFullSize[] = "11534336";  // the test server's default setup: 11 MiB

struct FaultCase {
  const char* name;
  std::vector<std::string> server_args;
  std::vector<std::string> requests;  // download requests the server saw, in order
  int result;
  const char* retry_time;
  const char* file_size;        // "fileSize" of the report; "" when absent
  const char* error_text;       // the outcome's error_text
  int32_t result_code;          // the outcome's result_code
  // Where the system's own transfer (Windows' URL monikers, here under wine)
  // ends the attempt otherwise: its description and code.
  const char* system_error_text = nullptr;
  int32_t system_result_code = 0;
};

// The outcome is the case's, or the system transfer's own where it has one.
void ExpectOutcome(const FaultCase& c, const DownloadOutcome& outcome) {
  const std::string text = platform::Utf16ToUtf8(outcome.error_text);
  if (c.system_error_text != nullptr && text == c.system_error_text) {
    EXPECT_EQ(outcome.result_code, c.system_result_code);
    return;
  }
  EXPECT_EQ(text, c.error_text);
  EXPECT_EQ(outcome.result_code, c.result_code);
}

std::vector<std::string> Repeat(std::vector<std::string> pair, int times) {
  std::vector<std::string> all;
  for (int i = 0; i < times; ++i) all.insert(all.end(), pair.begin(), pair.end());
  return all;
}

class DownloadJobTest : public ::testing::Test {
 protected:
  // Points the job at the server and a fresh download folder; the addresses stay
  // set until the next call or the end of the test.
  void Configure(EngineHarness& engine, const TestServer& server, const fs::path& folder) {
    stats_env_.emplace("LUMORA_STATS_SERVER", server.Address("LUMORA_STATS_SERVER"));
    cdn_env_.emplace("LUMORA_CDN_SERVER", server.Address("LUMORA_CDN_SERVER"));
    SetReportIdentity(InstallerReportIdentity());
    engine.DownloadPageUrl = platform::Utf8ToUtf16(server.Address("LUMORA_STATS_SERVER")) +
                             u"/caller?c=site&a=downloadPackage&coopcom=zorv&channel=zorv_test";
    engine.DownloadFolder = platform::Utf8ToUtf16(folder.string()) + u"/";
    engine.SetupFilePath = engine.DownloadFolder + u"zorvlumoraInstaller.exe";
  }
  // One case against its own server: the attempts, the outcome and the timing report.
  void RunFaultCase(const FaultCase& c);

  TempUserHive hive_;
  std::optional<test_support::ScopedEnv> stats_env_, cdn_env_;
};

// Each mirror fault, alone or together: the attempts made, the sources they
// went to, the last attempt's description and code, and the timing report.
TEST_F(DownloadJobTest, FaultMatrix) {
  const std::vector<std::string> p = {"package"}, pc = {"package", "cdn"};
  const FaultCase cases[] = {
      {"first source delivers", {}, p, 0, "0", kFullSize, "", 0},
      {"error page with 200, then the second source",
       {"--fault", "package=errorpage"}, pc, 0, "1", kFullSize, "", 0},
      {"500 from the first source", {"--fault", "package=500"}, pc, 0, "1", kFullSize, "", 0},
      {"dropped connection", {"--fault", "package=drop"}, pc, 0, "1", kFullSize, "", 0},
      {"four faults, then the fifth attempt delivers",
       {"--fault", "package=500:2", "--fault", "cdn=drop:2"}, {"package", "cdn", "package", "cdn", "package"},
       0, "4", kFullSize, "", 0},
      {"a slow mirror still delivers", {"--fault", "package=slow", "--slow-rate", "8000000"}, p, 0, "0",
       kFullSize, "", 0},
      {"error pages everywhere", {"--fault", "package=errorpage", "--fault", "cdn=errorpage"},
       Repeat(pc, 3), 1, "6", "", "URLDownloadToFile hr = 00000000 size 512 windows pop time = 0",
       kESetupFileRejected},
      {"one byte short, and no MZ", {"--fault", "package=small", "--fault", "cdn=nomz"}, Repeat(pc, 3), 1,
       "6", "", "URLDownloadToFile hr = 00000000 size 11534336 windows pop time = 0", kESetupFileRejected},
      // The system's transfer may take a short body as complete: the file check rejects it.
      {"truncated bodies", {"--fault", "package=500", "--fault", "cdn=truncated"}, Repeat(pc, 3), 1, "6", "",
       "URLDownloadToFile hr = 800c001d size 5767168 windows pop time = 0", platform::kInetETruncated,
       "URLDownloadToFile hr = 00000000 size 5767168 windows pop time = 0", kESetupFileRejected},
      {"second source refuses", {"--fault", "package=500", "--fault", "cdn=refuse"},
       Repeat(p, 3), 1, "6", "", "URLDownloadToFile hr = 800c0004 size -1 windows pop time = 0",
       platform::kInetECannotConnect,
       "URLDownloadToFile hr = 800c0008 size -1 windows pop time = 3", platform::kInetEDownloadFailure},
      {"first source answers 500 last",
       {"--fault", "package=drop", "--fault", "cdn=500"}, Repeat(pc, 3), 1, "6", "",
       "URLDownloadToFile hr = 801901f4 size -1 windows pop time = 0", platform::kHttpEStatusBase + 500},
  };
  for (const FaultCase& c : cases) RunFaultCase(c);
}

// A mirror that would fill the disk is stopped at once, and no file stays.
TEST_F(DownloadJobTest, EndlessMirrorsAreStoppedAtTheSizeLimit) {
  if (std::string(LUMORA_TRANSFER_IGNORES_ABORT).size() > 0) GTEST_SKIP() << LUMORA_TRANSFER_IGNORES_ABORT;
  const std::vector<std::string> pc = {"package", "cdn"};
  RunFaultCase({"10 GiB announced everywhere", {"--fault", "package=huge", "--fault", "cdn=huge"}, Repeat(pc, 3), 1,
                "6", "", "URLDownloadToFile hr = 800700df size -1 windows pop time = 0", platform::kEFileTooLarge});
}

void DownloadJobTest::RunFaultCase(const FaultCase& c) {
  SCOPED_TRACE(c.name);
  TestServer server(c.server_args);
  ASSERT_TRUE(server.running());
  fs::path folder = server.folder() / "Files";
  fs::create_directories(folder);
  // A file left by an earlier run goes before the first transfer.
  std::ofstream(folder / "zorvlumoraInstaller.exe") << "stale";
  {
    EngineHarness engine;
    Configure(engine, server, folder);
    EXPECT_EQ(engine.RunDownload(), c.result);
    EXPECT_TRUE(engine.result_on_ui_thread);
    EXPECT_EQ(engine.download.setup_file_path, engine.SetupFilePath);
    ExpectOutcome(c, engine.download);
    if (c.result != 0) {
      EXPECT_FALSE(DownloadFailureReason(engine.download).empty());
      if (c.result_code == platform::kEFileTooLarge) {
        EXPECT_EQ(platform::Utf16ToUtf8(DownloadFailureReason(engine.download)),
                  "The server sent more than 403.5 MiB; the download was stopped and removed.");
      }
      EXPECT_FALSE(fs::exists(folder / "zorvlumoraInstaller.exe")) << "a failed job leaves no file";
    }
    engine.FlushReports();
  }
  EXPECT_EQ(DownloadRequests(server), c.requests);
  std::vector<SeenReport> reports = ReportsReceived(server);
  if (std::string(c.name) == "second source refuses") return;  // no listener takes reports
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].event_id, "DownloadTimeCost");
  EXPECT_EQ(reports[0].data["ret"], std::to_string(c.result));
  EXPECT_EQ(reports[0].data["retryTime"], c.retry_time);
  EXPECT_EQ(reports[0].data.count("fileSize") ? reports[0].data["fileSize"] : "", c.file_size);
  EXPECT_EQ(reports[0].data.count("cost"), 1u);
}

// A setup without the pinned publisher's valid signature is never accepted, so
// never run: the attempt fails with our own code, the file is deleted at once,
// and the next source is tried.
TEST_F(DownloadJobTest, SetupsWithoutThePublishersSignatureAreRefused) {
  const std::vector<std::string> pc = {"package", "cdn"};
  const std::string rejected = "URLDownloadToFile hr = a0040002 size 11534336 windows pop time = 0";
  const FaultCase cases[] = {
      {"unsigned, then a signed setup from the second source", {"--fault", "package=unsigned"}, pc, 0, "1",
       kFullSize, "", 0},
      {"another key, and changed after signing",
       {"--fault", "package=foreignkey", "--fault", "cdn=tampered"}, Repeat(pc, 3), 1, "6", "", rejected.c_str(),
       kESetupSignatureRejected},
      {"unsigned, and the signature cut short", {"--fault", "package=unsigned", "--fault", "cdn=sigcut"},
       Repeat(pc, 3), 1, "6", "", "", kESetupSignatureRejected},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.name);
    TestServer server(c.server_args);
    ASSERT_TRUE(server.running());
    EngineHarness engine;
    Configure(engine, server, server.folder());
    EXPECT_EQ(engine.RunDownload(), c.result);
    EXPECT_EQ(engine.download.result_code, c.result_code);
    EXPECT_EQ(DownloadRequests(server), c.requests);
    if (c.result == 0) continue;
    const std::string text = platform::Utf16ToUtf8(engine.download.error_text);
    EXPECT_EQ(text.rfind("URLDownloadToFile hr = a0040002 size ", 0), 0u) << text;
    if (*c.error_text) {
      EXPECT_EQ(text, c.error_text);
    }
    EXPECT_FALSE(fs::exists(platform::Utf16ToUtf8(engine.SetupFilePath)));
    EXPECT_EQ(platform::Utf16ToUtf8(DownloadFailureReason(engine.download)),
              "The downloaded setup is not signed by the publisher, so it was not run.");
    engine.FlushReports();
  }
}

// A download folder on a full disk fails every attempt with the disk's fault.
TEST_F(DownloadJobTest, FullDiskFailsEveryAttempt) {
  TestServer server;
  ASSERT_TRUE(server.running());
  fs::path folder = server.folder() / "small";
  ScopedTmpfs small(folder.string(), "1m");
  SKIP_OR_FAIL_UNLESS_MOUNTED(small);
  EngineHarness engine;
  Configure(engine, server, folder);
  EXPECT_EQ(engine.RunDownload(), 1);
  EXPECT_EQ(platform::Utf16ToUtf8(engine.download.error_text),
            "URLDownloadToFile hr = 80070070 size 1048576 windows pop time = 0");
  EXPECT_EQ(platform::Utf16ToUtf8(DownloadFailureReason(engine.download)), "There is not enough space on the disk.");
}

// Without a usable download folder nothing is fetched and the reason is the folder's.
TEST_F(DownloadJobTest, NoDownloadFolderMeansNoAttempt) {
  TestServer server;
  ASSERT_TRUE(server.running());
  {
    EngineHarness engine;
    Configure(engine, server, server.folder());
    engine.DownloadFolder.clear();
    engine.SetupFilePath.clear();
    engine.DownloadFolderError = platform::kEDiskFull;
    EXPECT_EQ(engine.RunDownload(), 1);
    EXPECT_EQ(engine.download.result_code, platform::kEDiskFull);
    EXPECT_EQ(platform::Utf16ToUtf8(DownloadFailureReason(engine.download)),
              "There is not enough space on the disk. No download folder has 403.5 MiB free.");
    engine.FlushReports();
  }
  EXPECT_TRUE(DownloadRequests(server).empty());
  std::vector<SeenReport> reports = ReportsReceived(server);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].data["retryTime"], "0");
  EXPECT_EQ(reports[0].data["ret"], "1");
}

// The smallest setup the server can make is exactly the acceptance limit.
TEST_F(DownloadJobTest, SetupOfExactlyTenMebibytesIsAccepted) {
  TestServer server({"--setup-size", "10485760"});
  ASSERT_TRUE(server.running());
  {
    EngineHarness engine;
    Configure(engine, server, server.folder());
    EXPECT_EQ(engine.RunDownload(), 0);
    engine.FlushReports();
  }
  std::vector<SeenReport> reports = ReportsReceived(server);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].data["fileSize"], "10485760");
  // Every download request asks for the newest copy, past any cache on the way.
  int downloads = 0;
  for (const std::string& line : server.LogLines()) {
    if (line.find("\"source\": \"writelog\"") != std::string::npos) continue;
    ++downloads;
    EXPECT_NE(line.find("Cache-Control: no-cache"), std::string::npos) << line;
    EXPECT_NE(line.find("Pragma: no-cache"), std::string::npos) << line;
  }
  EXPECT_GT(downloads, 0);
}

TEST(VerifySetupFileTest, SizeAndSignature) {
  TempUserHive dir;
  struct Case {
    const char* name;
    int64_t size;
    const char* head;
    bool accepted;
  };
  const Case cases[] = {
      {"exactly 10 MiB", kMinSetupFileSize, "MZ", true},
      {"one byte less", kMinSetupFileSize - 1, "MZ", false},
      {"20 MB starting with PK", 20000000, "PK", false},
      {"lower-case mz", kMinSetupFileSize, "mz", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path file = dir.folder() / "setup.exe";
    {
      std::ofstream out(file, std::ios::binary | std::ios::trunc);
      out << c.head;
    }
    fs::resize_file(file, c.size);
    EXPECT_EQ(VerifySetupFile(platform::Utf8ToUtf16(file.string())), c.accepted);
  }
  EXPECT_FALSE(VerifySetupFile(platform::Utf8ToUtf16((dir.folder() / "missing.exe").string())));
}

TEST(DownloadProgressTest, TenthsOfPercentOfTheDownloadShare) {
  struct Case {
    uint32_t progress, maximum;
    int expected;
  };
  for (const Case& c : {Case{0, 0, 1}, Case{50, 100, 450}, Case{100, 100, 900}, Case{1, 3, 300},
                        Case{0xFFFFFFFFu, 0xFFFFFFFFu, 900}, Case{2, 3, 600}}) {
    OnDownloadProgress(c.progress, c.maximum);
    EXPECT_EQ(DownloadProgress(), c.expected) << c.progress << "/" << c.maximum;
  }
}

TEST(CBSCallbackImplTest, RetriesSecurityProblems) {
  CBSCallbackImpl callback;
  platform::WindowHandle window = 7;
  callback.GetWindow(platform::WindowRequest::kSecurityProblem, &window);
  callback.GetWindow(platform::WindowRequest::kSecurityProblem, &window);
  EXPECT_EQ(callback.window_requests(), 2);
  EXPECT_EQ(callback.OnSecurityProblem(12045), platform::kRpcERetry);
}

}  // namespace
