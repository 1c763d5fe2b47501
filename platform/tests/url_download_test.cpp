#include "platform/url_download.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/system_messages.h"
#include "platform/tests/test_support.h"
#include "tools/test-server/client/test_server.h"

namespace platform {
namespace {

constexpr uint64_t kSetupSize = 10 * 1024 * 1024 + 4096;

// Records what the transfer asked; answers the certificate question as told.
class RecordingCallback : public BindStatusCallback {
 public:
  int32_t security_answer = kRpcERetry;
  int starts = 0, stops = 0, windows = 0, security_problems = 0;
  int32_t stop_result = 1;
  std::vector<uint32_t> statuses;
  uint32_t last_progress = 0, last_max = 0;

  int32_t OnStartBinding() override { return ++starts, kSOk; }
  int32_t OnProgress(uint32_t progress, uint32_t max, uint32_t status) override {
    if (statuses.empty() || statuses.back() != status) statuses.push_back(status);
    last_progress = progress;
    last_max = max;
    return kSOk;
  }
  int32_t OnStopBinding(int32_t result) override {
    ++stops;
    stop_result = result;
    return kSOk;
  }
  int32_t GetBindInfo(uint32_t* flags, BindInfo*) override {
    *flags |= kBindfGetNewestVersion | kBindfNoWriteCache;
    return kSOk;
  }
  int32_t GetWindow(WindowRequest, WindowHandle* window) override {
    *window = 0;
    return ++windows, kSOk;
  }
  int32_t OnSecurityProblem(uint32_t) override { return ++security_problems, security_answer; }
};

int64_t FileSize(const std::filesystem::path& path) {
  std::error_code error;
  auto size = std::filesystem::file_size(path, error);
  return error ? -1 : static_cast<int64_t>(size);
}

std::string SetupAddress(const TestServer& server) {
  return server.Address("LUMORA_CDN_SERVER") + "/lumora/ZORVlumoraSetup.exe";
}

// Each fault of a mirror ends in its own code, with or without a file.
TEST(UrlDownloadTest, MirrorFaultsGiveTheirOwnResult) {
  struct Case {
    const char* fault;
    int32_t result;
    int64_t file_size;  // -1: no file
  };
  const Case cases[] = {
      {"ok", kSOk, kSetupSize},
      {"errorpage", kSOk, 512},
      {"500", kHttpEStatusBase + 500, -1},
      {"drop", kInetEDataNotAvailable, -1},
      {"truncated", kInetETruncated, kSetupSize / 2},
      {"refuse", kInetECannotConnect, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    TestServer server({"--fault", std::string("cdn=") + c.fault, "--setup-size", std::to_string(kSetupSize)});
    ASSERT_TRUE(server.running());
    test::TempDir dir;
    std::filesystem::path file = dir.path() / "setup.exe";
    RecordingCallback callback;
    UrlDownloader downloader;
    EXPECT_EQ(downloader.DownloadToFile(SetupAddress(server), file.string(), &callback), c.result);
    EXPECT_EQ(FileSize(file), c.file_size);
    EXPECT_EQ(callback.starts, 1);
    EXPECT_EQ(callback.stops, 1);
    EXPECT_EQ(callback.stop_result, c.result);
    EXPECT_EQ(callback.windows, 0);
    EXPECT_FALSE(SystemMessageText(c.result).empty() && c.result != kSOk);
    if (c.result == kSOk) {
      ASSERT_GE(callback.statuses.size(), 2u);
      EXPECT_EQ(callback.statuses.front(), kBindStatusBeginDownloadData);
      EXPECT_EQ(callback.statuses.back(), kBindStatusEndDownloadData);
      EXPECT_EQ(callback.last_progress, static_cast<uint32_t>(c.file_size));
      EXPECT_EQ(callback.last_max, static_cast<uint32_t>(c.file_size));
    }
  }
}

TEST(UrlDownloadTest, AsksForTheNewestCopyAndReusesOneDownloaderForAttempts) {
  TestServer server({"--fault", "cdn=500:1"});
  ASSERT_TRUE(server.running());
  test::TempDir dir;
  std::filesystem::path file = dir.path() / "setup.exe";
  RecordingCallback callback;
  UrlDownloader downloader;
  EXPECT_EQ(downloader.DownloadToFile(SetupAddress(server), file.string(), &callback),
            kHttpEStatusBase + 500);
  EXPECT_EQ(downloader.last_http_status(), 500);
  EXPECT_EQ(downloader.DownloadToFile(SetupAddress(server), file.string(), &callback), kSOk);
  EXPECT_EQ(downloader.last_http_status(), 200);
  ASSERT_EQ(server.RequestCount(), 2);
  for (int n = 1; n <= 2; ++n) {
    std::vector<std::string> headers = server.HeaderLines(n);
    EXPECT_NE(std::find(headers.begin(), headers.end(), "Cache-Control: no-cache"), headers.end());
    EXPECT_NE(std::find(headers.begin(), headers.end(), "Pragma: no-cache"), headers.end());
  }
}

TEST(UrlDownloadTest, AddressFaults) {
  TestServer server;
  ASSERT_TRUE(server.running());
  test::TempDir dir;
  struct Case {
    std::string url;
    int32_t result;
  };
  const Case cases[] = {
      {server.Address("LUMORA_CDN_SERVER") + "/lumora/missing.exe", kHttpEStatusBase + 404},
      {"http://no-such-host.invalid/setup.exe", kInetEResourceNotFound},
      {"ftp://127.0.0.1/setup.exe", kInetEUnknownProtocol},
      {"http://[bad", kInetEInvalidUrl},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    RecordingCallback callback;
    UrlDownloader downloader;
    EXPECT_EQ(downloader.DownloadToFile(c.url, (dir.path() / "f").string(), &callback), c.result);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "f"));
  }
}

// The destination's faults: a full disk, a missing folder, a read-only folder.
TEST(UrlDownloadTest, DestinationFaults) {
  TestServer server;
  ASSERT_TRUE(server.running());
  test::TempDir dir;
  struct Case {
    std::string path;
    int32_t result;
  };
  std::vector<Case> cases = {
      {"/dev/full", kEDiskFull},
      {(dir.path() / "missing" / "setup.exe").string(), kEPathNotFound},
  };
  std::filesystem::path read_only = dir.path() / "ro";
  std::filesystem::create_directory(read_only);
  bool mounted = false;
  if (geteuid() == 0) {
    // Root writes through permission bits: a read-only file system shows the fault.
    mounted = mount("tmpfs", read_only.c_str(), "tmpfs", MS_RDONLY, "size=64k") == 0;
    if (mounted) cases.push_back({(read_only / "setup.exe").string(), kEWriteProtect});
  } else {
    std::filesystem::permissions(read_only, std::filesystem::perms::owner_read |
                                                std::filesystem::perms::owner_exec);
    cases.push_back({(read_only / "setup.exe").string(), kEAccessDenied});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    RecordingCallback callback;
    UrlDownloader downloader;
    EXPECT_EQ(downloader.DownloadToFile(SetupAddress(server), c.path, &callback), c.result);
    EXPECT_FALSE(SystemMessageText(c.result).empty());
  }
  if (mounted) umount(read_only.c_str());
  std::filesystem::permissions(read_only, std::filesystem::perms::owner_all);
}

// Proxies come from the environment, as curl reads them: the test server's
// statistics listener serves as the proxy (it routes by the address's path).
TEST(UrlDownloadTest, ProxyFromTheEnvironment) {
  TestServer server({"--setup-size", std::to_string(kSetupSize)});
  ASSERT_TRUE(server.running());
  test::TempDir dir;
  const std::string url = "http://lumora-mirror.invalid/caller?c=site&a=downloadPackage&coopcom=zorv&channel=x";
  test::ScopedEnv proxy("http_proxy", server.Address("LUMORA_STATS_SERVER"));
  RecordingCallback callback;
  UrlDownloader downloader;
  EXPECT_EQ(downloader.DownloadToFile(url, (dir.path() / "f").string(), &callback), kSOk);
  EXPECT_EQ(FileSize(dir.path() / "f"), static_cast<int64_t>(kSetupSize));
  test::ScopedEnv bypass("no_proxy", "lumora-mirror.invalid");
  EXPECT_EQ(downloader.DownloadToFile(url, (dir.path() / "g").string(), &callback), kInetEResourceNotFound);
}

TEST(UrlDownloadTest, AMirrorThatStopsSendingTimesOut) {
  TestServer server({"--fault", "cdn=slow", "--slow-rate", "200"});
  ASSERT_TRUE(server.running());
  test::TempDir dir;
  RecordingCallback callback;
  UrlDownloader downloader;
  downloader.SetLowSpeedLimit(1000, 1);
  EXPECT_EQ(downloader.DownloadToFile(SetupAddress(server), (dir.path() / "f").string(), &callback),
            kInetEConnectionTimeout);
}

// Certificate checks stay on until the callback answers the problem with "retry".
TEST(UrlDownloadTest, CertificateProblemIsAskedAboutOnce) {
  TestServer server({"--cdn-tls", "--setup-size", std::to_string(kSetupSize)});
  ASSERT_TRUE(server.running());
  test::TempDir dir;
  struct Case {
    int32_t answer;
    int32_t result;
    int64_t size;
  };
  for (const Case& c : {Case{kRpcERetry, kSOk, static_cast<int64_t>(kSetupSize)},
                        Case{kEAbort, kInetEInvalidCertificate, -1}}) {
    SCOPED_TRACE(c.answer);
    std::filesystem::path file = dir.path() / "setup.exe";
    std::filesystem::remove(file);
    RecordingCallback callback;
    callback.security_answer = c.answer;
    UrlDownloader downloader;
    EXPECT_EQ(downloader.DownloadToFile(SetupAddress(server), file.string(), &callback), c.result);
    EXPECT_EQ(callback.security_problems, 1);
    EXPECT_EQ(callback.windows, 1);
    EXPECT_EQ(FileSize(file), c.size);
  }
}

}  // namespace
}  // namespace platform
