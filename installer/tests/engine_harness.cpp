#include "installer/tests/engine_harness.h"

#include <filesystem>
#include <regex>

#include "installer/download_worker.h"
#include "installer/setup_worker.h"
#include "platform/url_download.h"
#include "tasks/thread_manager.h"

EngineHarness::EngineHarness() {
  // All three loops run from construction, so a job started by RunDownload or RunSetup can post to
  // any of them at once.
  ui_thread_.StartWithLoop(nbase::MessageLoop::kDefaultMessageLoop);
  misc_thread_.StartWithLoop(nbase::MessageLoop::kDefaultMessageLoop);
  http_thread_.StartWithLoop(nbase::MessageLoop::kDefaultMessageLoop);
}

EngineHarness::~EngineHarness() { StopThreads(); }

void EngineHarness::StopThreads() {
  misc_thread_.Stop();
  ui_thread_.Stop();
  http_thread_.Stop();
}

void EngineHarness::OnDownloadFinished(const DownloadOutcome& outcome) {
  result_on_ui_thread = nbase::ThreadManager::QueryThreadId() == 0;
  download = outcome;
  result_ = outcome.Result();
  finished_.Signal();
}

void EngineHarness::OnSetupFinished(const SetupOutcome& outcome) {
  result_on_ui_thread = nbase::ThreadManager::QueryThreadId() == 0;
  setup = outcome;
  result_ = outcome.end.number;
  finished_.Signal();
}

void EngineHarness::OnProductClosed(int still_running) {
  result_on_ui_thread = nbase::ThreadManager::QueryThreadId() == 0;
  result_ = still_running;
  finished_.Signal();
}

int EngineHarness::RunDownload(int timeout_ms) {
  result_ = -1;
  StartDownload(*this, this);
  // The same -1 comes back when the wait ends without a signal and when no callback overwrote the
  // reset value.
  return finished_.TimedWait(timeout_ms) ? result_ : -1;
}

int EngineHarness::RunSetup(int timeout_ms) {
  result_ = -1;
  StartSetup(*this, this);
  return finished_.TimedWait(timeout_ms) ? result_ : -1;
}

// Stops only the http thread; the UI and misc threads keep running until the destructor.
void EngineHarness::FlushReports() { http_thread_.Stop(); }

std::vector<SeenReport> ReportsReceived(const TestServer& server) {
  // Captures the event id and the data object's text up to its first closing brace. For example
  // "record_json": {"eventId": "X", "data": {"a": "1"}} gives X and "a": "1".
  static const std::regex record(R"re("record_json": \{"eventId": "([^"]*)".*"data": \{([^}]*)\})re");
  // Matches only string values, so a number or boolean in the data never enters the map.
  static const std::regex pair(R"re("([^"]*)": "([^"]*)")re");
  std::vector<SeenReport> reports;
  for (const std::string& line : server.LogLines()) {
    std::smatch match;
    if (!std::regex_search(line, match, record)) continue;
    SeenReport report{match[1], {}};
    std::string data = match[2];
    for (std::sregex_iterator it(data.begin(), data.end(), pair), end; it != end; ++it) {
      // A key seen twice keeps its last value.
      report.data[(*it)[1]] = (*it)[2];
    }
    reports.push_back(report);
  }
  return reports;
}

std::vector<std::string> DownloadRequests(const TestServer& server) {
  // Only a source at the very start of a line counts; "writelog" requests, which carry reports,
  // are left out.
  static const std::regex source(R"re(^\{"source": "([^"]*)")re");
  std::vector<std::string> sources;
  for (const std::string& line : server.LogLines()) {
    std::smatch match;
    if (std::regex_search(line, match, source) && match[1] != "writelog") sources.push_back(match[1]);
  }
  return sources;
}

namespace {
class QuietCallback : public platform::BindStatusCallback {
 public:
  int32_t OnStartBinding() override { return 0; }
  int32_t OnProgress(uint32_t, uint32_t, uint32_t) override { return 0; }
  int32_t OnStopBinding(int32_t) override { return 0; }
  int32_t GetBindInfo(uint32_t*, platform::BindInfo*) override { return 0; }
  int32_t GetWindow(platform::WindowRequest, platform::WindowHandle*) override { return 0; }
  // Every other hook returns 0; only the security hook answers kRpcERetry.
  int32_t OnSecurityProblem(uint32_t) override { return platform::kRpcERetry; }
};
}  // namespace

// True only when DownloadToFile returns kSOk for the CDN address's setup path.
bool FetchStandInSetup(const TestServer& server, const std::string& path) {
  QuietCallback callback;
  platform::UrlDownloader downloader;
  return downloader.DownloadToFile(server.Address("LUMORA_CDN_SERVER") + "/lumora/ZORVlumoraSetup.exe",
                                   path, &callback) == platform::kSOk;
}
