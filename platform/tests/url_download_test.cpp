/*
 * Drives UrlDownloader::DownloadToFile against a TestServer whose options choose mirror faults,
 * body sizes, slow sending or TLS. RecordingCallback counts and records every callback the
 * transfer makes. Each test then checks three things: the returned code, the file left at the
 * destination (or its absence), and the callback record. PlantingCallback runs extra code inside
 * GetBindInfo to change the destination while a transfer is under way. Some cases need root to
 * mount small tmpfs file systems; without root they are replaced or left out.
 */
#include "platform/url_download.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/system_messages.h"
#include "platform/tests/test_support.h"
#include "tools/test-server/client/test_server.h"

namespace platform {
namespace {

// 10 MiB + 4096 = 10489856 bytes; the truncated case expects half of that, 5244928.
constexpr uint64_t kSetupSize = 10 * 1024 * 1024 + 4096;

// Records what the transfer asked; answers the certificate question as told.
class RecordingCallback : public BindStatusCallback {
 public:
  // The default answer is retry, which the certificate test shows lets the transfer go on.
  int32_t security_answer = kRpcERetry;
  int starts = 0, stops = 0, windows = 0, security_problems = 0;
  int32_t stop_result = 1;
  std::vector<uint32_t> statuses;
  uint32_t last_progress = 0, last_max = 0;

  // The comma operator counts the call and then returns kSOk.
  int32_t OnStartBinding() override { return ++starts, kSOk; }
  int32_t OnProgress(uint32_t progress, uint32_t max, uint32_t status) override {
    // Only changes of status are kept, so a long run of progress reports with one status leaves a
    // single entry; tests compare only the first and last entries.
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
  // The header check in AsksForTheNewestCopy... runs with these flags set by the callback.
  int32_t GetBindInfo(uint32_t* flags, BindInfo*) override {
    *flags |= kBindfGetNewestVersion | kBindfNoWriteCache;
    return kSOk;
  }
  int32_t GetWindow(WindowRequest, WindowHandle* window) override {
    *window = 0;
    // The window count stays 0 for plain HTTP and is 1 when a certificate problem is raised.
    return ++windows, kSOk;
  }
  int32_t OnSecurityProblem(uint32_t) override { return ++security_problems, security_answer; }
};

int64_t FileSize(const std::filesystem::path& path) {
  std::error_code error;
  auto size = std::filesystem::file_size(path, error);
  // -1 stands for "no file", which is the value the cases expect then.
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
  // With "errorpage" the mirror's 512-byte answer still counts as kSOk and is saved as the file.
  // HTTP 500 maps to kHttpEStatusBase + 500, and a truncated body leaves the half-sized file
  // behind.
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
    // Every result other than kSOk must come with a system message text.
    EXPECT_FALSE(SystemMessageText(c.result).empty() && c.result != kSOk);
    if (c.result == kSOk) {
      // On success the statuses begin with BeginDownloadData and end with EndDownloadData, and the
      // final progress and maximum both equal the file size, e.g. 10489856.
      ASSERT_GE(callback.statuses.size(), 2u);
      EXPECT_EQ(callback.statuses.front(), kBindStatusBeginDownloadData);
      EXPECT_EQ(callback.statuses.back(), kBindStatusEndDownloadData);
      EXPECT_EQ(callback.last_progress, static_cast<uint32_t>(c.file_size));
      EXPECT_EQ(callback.last_max, static_cast<uint32_t>(c.file_size));
    }
  }
}

TEST(UrlDownloadTest, AsksForTheNewestCopyAndReusesOneDownloaderForAttempts) {
  // With this fault the first request gets HTTP 500 and the next one succeeds, so one downloader
  // sees both results in turn.
  TestServer server({"--fault", "cdn=500:1"});
  ASSERT_TRUE(server.running());
  test::TempDir dir;
  std::filesystem::path file = dir.path() / "setup.exe";
  RecordingCallback callback;
  UrlDownloader downloader;
  EXPECT_EQ(downloader.DownloadToFile(SetupAddress(server), file.string(), &callback),
            kHttpEStatusBase + 500);
  // last_http_status follows each attempt in turn: 500, then 200.
  EXPECT_EQ(downloader.last_http_status(), 500);
  EXPECT_EQ(downloader.DownloadToFile(SetupAddress(server), file.string(), &callback), kSOk);
  EXPECT_EQ(downloader.last_http_status(), 200);
  // HeaderLines takes 1-based request numbers.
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
  // The .invalid name cannot resolve, so the lookup failure maps to kInetEResourceNotFound; ftp
  // gives kInetEUnknownProtocol, and an unclosed IPv6 bracket gives kInetEInvalidUrl.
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
    // No case may leave even an empty file at the destination.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "f"));
  }
}

// Callbacks that act between the old file's removal and the new file's creation.
class PlantingCallback : public RecordingCallback {
 public:
  std::function<void()> plant;
  // plant runs before the flags are set, so whatever it makes is already at the path when the
  // downloader goes on to create the file.
  int32_t GetBindInfo(uint32_t* flags, BindInfo* info) override {
    if (plant) plant();
    return RecordingCallback::GetBindInfo(flags, info);
  }
};

// The destination's faults: a full disk, a missing folder, a read-only folder,
// an old entry that cannot be removed, and anything put at the path after the
// old file went (a link to another file, another session's file) is never
// written through or over.
TEST(UrlDownloadTest, DestinationFaults) {
  TestServer server;
  ASSERT_TRUE(server.running());
  test::TempDir dir;
  // The victim must keep its text in every case, which proves that nothing was written through a
  // link.
  const std::filesystem::path victim = dir.path() / "victim";
  struct Case {
    std::string name;
    std::string path;
    int32_t result;
    std::function<void()> plant;
  };
  // The planted path is removed before each case, so only the case's plant function can put
  // something there.
  const std::string planted = (dir.path() / "planted.exe").string();
  // A missing parent gives kEPathNotFound. A folder at the destination, a link made after the old
  // file went, and another file made there all give kEAccessDenied.
  std::vector<Case> cases = {
      {"missing folder", (dir.path() / "missing" / "setup.exe").string(), kEPathNotFound, nullptr},
      {"a folder in the way", dir.path().string(), kEAccessDenied, nullptr},
      {"a link planted after the removal", planted, kEAccessDenied,
       [&] { std::filesystem::create_symlink(victim, planted); }},
      {"a file made after the removal", planted, kEAccessDenied, [&] { std::ofstream(planted) << "other"; }},
  };
  std::filesystem::path read_only = dir.path() / "ro";
  std::filesystem::path full = dir.path() / "full";
  std::filesystem::create_directory(read_only);
  std::filesystem::create_directory(full);
  std::vector<std::filesystem::path> mounts;
  // Root ignores permission bits. A read-only tmpfs therefore stands in for the read-only case
  // (kEWriteProtect), and a 64 KiB tmpfs that fills up gives kEDiskFull.
  if (geteuid() == 0) {
    // Root writes through permission bits: a read-only file system shows the fault.
    if (mount("tmpfs", read_only.c_str(), "tmpfs", MS_RDONLY, "size=64k") == 0) {
      mounts.push_back(read_only);
      cases.push_back({"read-only", (read_only / "setup.exe").string(), kEWriteProtect, nullptr});
    }
    if (mount("tmpfs", full.c_str(), "tmpfs", 0, "size=64k") == 0) {
      mounts.push_back(full);
      cases.push_back({"full", (full / "setup.exe").string(), kEDiskFull, nullptr});
    }
    // As root (how CI runs) both cases must run, not drop out unseen.
    EXPECT_EQ(mounts.size(), 2u) << "root could not mount the file systems of this test";
  } else {
    // Mode 0500 lets a non-root user enter the folder but not create a file in it, which gives
    // kEAccessDenied.
    std::filesystem::permissions(read_only, std::filesystem::perms::owner_read |
                                                std::filesystem::perms::owner_exec);
    cases.push_back({"read-only", (read_only / "setup.exe").string(), kEAccessDenied, nullptr});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The victim is rewritten and the planted path cleared for each case, so one case's leftovers
    // cannot affect the next.
    std::ofstream(victim) << "victim's own";
    std::filesystem::remove(planted);
    PlantingCallback callback;
    callback.plant = c.plant;
    UrlDownloader downloader;
    EXPECT_EQ(downloader.DownloadToFile(SetupAddress(server), c.path, &callback), c.result);
    EXPECT_FALSE(SystemMessageText(c.result).empty());
    EXPECT_EQ(test::ReadFile(victim), "victim's own");
  }
  // The mounts are undone and write permission restored before the temporary folder is removed.
  for (const auto& mounted : mounts) umount(mounted.c_str());
  std::filesystem::permissions(read_only, std::filesystem::perms::owner_all);
}

// A planted link at the path is removed, not followed: the new file is a fresh one.
TEST(UrlDownloadTest, ALinkAtThePathIsReplacedNotFollowed) {
  TestServer server({"--setup-size", std::to_string(kSetupSize)});
  ASSERT_TRUE(server.running());
  test::TempDir dir;
  const std::filesystem::path victim = dir.path() / "victim";
  const std::filesystem::path path = dir.path() / "setup.exe";
  std::ofstream(victim) << "victim's own";
  std::filesystem::create_symlink(victim, path);
  RecordingCallback callback;
  UrlDownloader downloader;
  EXPECT_EQ(downloader.DownloadToFile(SetupAddress(server), path.string(), &callback), kSOk);
  // The link is replaced by a regular file of the full body size, and the file it pointed to is
  // left as it was.
  EXPECT_FALSE(std::filesystem::is_symlink(path));
  EXPECT_EQ(FileSize(path), static_cast<int64_t>(kSetupSize));
  EXPECT_EQ(test::ReadFile(victim), "victim's own");
}

// A body announced or sent past the size limit stops the transfer when that is
// known and leaves no file; a body of exactly the limit is fine. On a small
// disk the limit is what ends an endless body, not the full disk.
TEST(UrlDownloadTest, SizeLimitStopsLongBodies) {
  test::TempDir dir;
  std::filesystem::path small = dir.path() / "small";
  std::filesystem::create_directory(small);
  const bool mounted = geteuid() == 0 && mount("tmpfs", small.c_str(), "tmpfs", 0, "size=4m") == 0;
  if (!mounted) std::printf("[  NOTE    ] no small file system here (mounting needs root): its case is left out\n");
  struct Case {
    const char* name;
    const char* fault;
    uint64_t limit;
    int32_t result;
    std::filesystem::path folder;
  };
  // The endless body stops at the 1 MiB limit (1 << 20). A limit of kSetupSize - 1 fails on the
  // last byte, while a limit of exactly kSetupSize succeeds.
  std::vector<Case> cases = {
      {"endless body", "endless", 1 << 20, kEFileTooLarge, dir.path()},
      {"10 GiB announced", "huge", kSetupSize * 4, kEFileTooLarge, dir.path()},
      {"one byte too long", "ok", kSetupSize - 1, kEFileTooLarge, dir.path()},
      {"exactly the limit", "ok", kSetupSize, kSOk, dir.path()},
  };
  // The 2 MiB limit (2 << 20) is below the 4 MiB disk, so the limit is reached first and the
  // result is kEFileTooLarge, not kEDiskFull.
  if (mounted) cases.push_back({"endless body on a small disk", "endless", 2 << 20, kEFileTooLarge, small});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestServer server({"--setup-size", std::to_string(kSetupSize), "--fault", std::string("cdn=") + c.fault});
    ASSERT_TRUE(server.running());
    const std::filesystem::path path = c.folder / "setup.exe";
    RecordingCallback callback;
    UrlDownloader downloader;
    downloader.SetSizeLimit(c.limit);
    EXPECT_EQ(downloader.DownloadToFile(SetupAddress(server), path.string(), &callback), c.result);
    EXPECT_EQ(callback.stop_result, c.result);
    // A file is left only on success; every limit failure removes it.
    EXPECT_EQ(FileSize(path), c.result == kSOk ? static_cast<int64_t>(kSetupSize) : -1);
    EXPECT_FALSE(SystemMessageText(c.result).empty());
  }
  if (mounted) umount(small.c_str());
}

// Proxies come from the environment, as curl reads them: the test server's
// statistics listener serves as the proxy (it routes by the address's path).
TEST(UrlDownloadTest, ProxyFromTheEnvironment) {
  TestServer server({"--setup-size", std::to_string(kSetupSize)});
  ASSERT_TRUE(server.running());
  test::TempDir dir;
  // The .invalid host can only be reached through the proxy, so success shows the proxy was used.
  const std::string url = "http://lumora-mirror.invalid/caller?c=site&a=downloadPackage&coopcom=zorv&channel=x";
  test::ScopedEnv proxy("http_proxy", server.Address("LUMORA_STATS_SERVER"));
  RecordingCallback callback;
  UrlDownloader downloader;
  EXPECT_EQ(downloader.DownloadToFile(url, (dir.path() / "f").string(), &callback), kSOk);
  EXPECT_EQ(FileSize(dir.path() / "f"), static_cast<int64_t>(kSetupSize));
  // The same downloader, once no_proxy lists the host, connects directly; the lookup fails and
  // gives kInetEResourceNotFound, so the environment is read again for each transfer.
  test::ScopedEnv bypass("no_proxy", "lumora-mirror.invalid");
  EXPECT_EQ(downloader.DownloadToFile(url, (dir.path() / "g").string(), &callback), kInetEResourceNotFound);
}

TEST(UrlDownloadTest, AMirrorThatStopsSendingTimesOut) {
  TestServer server({"--fault", "cdn=slow", "--slow-rate", "200"});
  ASSERT_TRUE(server.running());
  test::TempDir dir;
  RecordingCallback callback;
  UrlDownloader downloader;
  // The server's slow rate of 200 stays below the limit of 1000 set here with a time of 1, and the
  // transfer ends in kInetEConnectionTimeout.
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
  // Answering retry lets the transfer finish with the full file; answering kEAbort gives
  // kInetEInvalidCertificate and leaves no file. Either way the problem is raised once and a
  // window is asked for once.
  for (const Case& c : {Case{kRpcERetry, kSOk, static_cast<int64_t>(kSetupSize)},
                        Case{kEAbort, kInetEInvalidCertificate, -1}}) {
    SCOPED_TRACE(c.answer);
    std::filesystem::path file = dir.path() / "setup.exe";
    // Removing the file first keeps the abort case from seeing the file left by the retry case.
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
