/*
 * Tests the Windows download path. A BindStatusBridge must answer for the COM interfaces the
 * system asks for and hand each call to the program's BindStatusCallback. UrlDownloader must fetch
 * from LocalHttpServer into a path with non-ASCII characters, with the callback seeing bind info
 * first and stop last. Each fixture test initialises COM and makes a fresh temporary folder named
 * from a GUID, which is removed afterwards.
 */
#include "platform/url_download.h"

#include <objbase.h>
#include <urlmon.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/guid.h"
#include "platform/win/bind_status_bridge.h"
#include "platform/win/tests/local_http_server.h"

// The download through the system's URLDownloadToFileW: the callback object the
// system calls (its COM faces) hands every call to the program's callback. Over
// plain HTTP: under wine a certificate problem answered with a retry is asked
// again forever, so that rule is tested on Linux only.
namespace platform {
namespace {

namespace fs = std::filesystem;

// Records what the system asked: the order of calls, the progress at the end of the download, the
// declared bind-info size and any security problems. abort_on_progress makes every progress call
// answer kEAbort.
class RecordingCallback : public BindStatusCallback {
 public:
  int32_t OnStartBinding() override {
    calls.push_back("start");
    return kSOk;
  }
  int32_t OnProgress(uint32_t progress, uint32_t, uint32_t status_code) override {
    // Only the end-of-data progress is kept, so after a full download it equals the byte count.
    if (status_code == kBindStatusEndDownloadData) end_progress = progress;
    if (status_code == kBindStatusBeginDownloadData) calls.push_back("begin");
    return abort_on_progress ? kEAbort : kSOk;
  }
  int32_t OnStopBinding(int32_t result) override {
    calls.push_back("stop");
    stop_result = result;
    return kSOk;
  }
  int32_t GetBindInfo(uint32_t* bind_flags, BindInfo* info) override {
    calls.push_back("bindinfo");
    info_size = info->size;
    *bind_flags |= kBindfGetNewestVersion | kBindfNoWriteCache;
    return kSOk;
  }
  int32_t GetWindow(WindowRequest, WindowHandle* window) override {
    *window = 0;
    return kSOk;
  }
  int32_t OnSecurityProblem(uint32_t problem) override {
    problems.push_back(problem);
    return kSOk;
  }

  std::vector<std::string> calls;
  std::vector<uint32_t> problems;
  int32_t stop_result = 1;
  uint32_t end_progress = 0;
  uint32_t info_size = 0;
  bool abort_on_progress = false;
};

class BindStatusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failed assert here stops the test before its body runs, for example when the server could
    // not bind.
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    ASSERT_TRUE(server_.running());
    Guid guid;
    ASSERT_TRUE(CreateGuid(&guid));
    // Eight characters of the GUID text after its first character make the folder name unique for
    // each test.
    folder_ = fs::temp_directory_path() / ("lumora-download-" + GuidText(guid).substr(1, 8));
    // A non-ASCII subfolder makes the download go through wide-character paths.
    fs::create_directories(folder_ / u8"下载");
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
    CoUninitialize();
  }
  std::string Target() const {
    const std::u8string path = (folder_ / u8"下载" / "setup.exe").u8string();
    // The UTF-8 bytes are copied unchanged, so Target returns the path in UTF-8.
    return std::string(path.begin(), path.end());
  }

  LocalHttpServer server_;
  fs::path folder_;
};

// The system asks for every face it may use; each gives the same object.
TEST(BindStatusBridgeTest, AnswersForItsComFaces) {
  RecordingCallback callback;
  win::BindStatusBridge bridge(&callback, 0, LowSpeedRule(0, 0));
  for (REFIID iid : {IID_IUnknown, IID_IBindStatusCallback, IID_IWindowForBindingUI, IID_IHttpSecurity,
                     IID_IHttpNegotiate}) {
    void* face = nullptr;
    EXPECT_EQ(bridge.QueryInterface(iid, &face), S_OK);
    EXPECT_NE(face, nullptr);
    // Each successful QueryInterface adds a reference, which is released here.
    static_cast<IUnknown*>(face)->Release();
  }
  // Preset to non-null so the check shows that the refusal clears the out pointer.
  void* face = reinterpret_cast<void*>(1);
  EXPECT_EQ(bridge.QueryInterface(IID_IAuthenticate, &face), E_NOINTERFACE);
  EXPECT_EQ(face, nullptr);
  // The security face passes the problem and the answer through unchanged.
  IHttpSecurity* security = &bridge;
  EXPECT_EQ(security->OnSecurityProblem(kSecurityProblemInvalidCa), S_OK);
  EXPECT_EQ(callback.problems, std::vector<uint32_t>{kSecurityProblemInvalidCa});
  // Preset to non-null so the check shows that GetWindow writes the callback's 0 through.
  HWND window = reinterpret_cast<HWND>(1);
  EXPECT_EQ(security->GetWindow(IID_IHttpSecurity, &window), S_OK);
  EXPECT_EQ(window, nullptr);
}

TEST_F(BindStatusTest, DownloadsIntoAWidePathWithTheCallbackAsked) {
  RecordingCallback callback;
  UrlDownloader downloader;
  // The server answers /file/70000 with 70000 bytes, which must all arrive.
  EXPECT_EQ(downloader.DownloadToFile(server_.Url("/file/70000"), Target(), &callback), kSOk);
  EXPECT_EQ(fs::file_size(folder_ / u8"下载" / "setup.exe"), 70000u);
  ASSERT_FALSE(callback.calls.empty());
  EXPECT_EQ(callback.calls.front(), "bindinfo");
  EXPECT_EQ(callback.calls.back(), "stop");
  EXPECT_EQ(callback.stop_result, kSOk);
  EXPECT_EQ(callback.end_progress, 70000u);
  EXPECT_GE(callback.info_size, 12u);
  EXPECT_EQ(downloader.last_http_status(), 200);
}

TEST_F(BindStatusTest, ErrorAnswersAndAbortsAreFailures) {
  UrlDownloader downloader;
  RecordingCallback missing;
  // A 404 comes back as kHttpEStatusBase + 404, the same value reaches OnStopBinding, and no file
  // is left at the target.
  EXPECT_EQ(downloader.DownloadToFile(server_.Url("/missing"), Target(), &missing), kHttpEStatusBase + 404);
  EXPECT_EQ(missing.stop_result, kHttpEStatusBase + 404);
  EXPECT_EQ(downloader.last_http_status(), 404);
  EXPECT_FALSE(fs::exists(folder_ / u8"下载" / "setup.exe"));

  RecordingCallback aborting;
  aborting.abort_on_progress = true;
  // Aborting from OnProgress makes the download fail with a negative result.
  EXPECT_LT(downloader.DownloadToFile(server_.Url("/file/1000"), Target(), &aborting), 0);
}

}  // namespace
}  // namespace platform
