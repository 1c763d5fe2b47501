#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "installer/install_job_client.h"
#include "installer/installer_config.h"
#include "installer/tests/scoped_tmpfs.h"
#include "installer/shell/misc_thread.h"
#include "tasks/support_weak_callback.h"
#include "tasks/waitable_event.h"
#include "tools/test-server/client/test_server.h"

// The engine's threads without a window: a stand-in UI thread (kThreadUI), the
// misc and the http thread. The harness holds the configuration and is the
// jobs' client; it records the outcomes on the UI thread and hands them to the
// test thread. Every wait is bounded, so a job that never ends fails the test
// instead of hanging it.
class EngineHarness : public InstallerConfig, public InstallJobClient, public nbase::SupportWeakCallback {
 public:
  EngineHarness();
  ~EngineHarness() override;

  std::shared_ptr<nbase::WeakFlag> JobWeakFlag() override { return GetWeakFlag(); }
  void OnDownloadFinished(const DownloadOutcome& outcome) override;
  void OnSetupFinished(const SetupOutcome& outcome) override;
  void OnProductClosed(int still_running) override;

  // Starts the job and waits for its result; -1 after `timeout_ms` without one.
  int RunDownload(int timeout_ms = 90000);
  int RunSetup(int timeout_ms = 60000);
  // Runs the report transfers still queued, then stops the http thread.
  void FlushReports();

  DownloadOutcome download;
  SetupOutcome setup;
  bool result_on_ui_thread = false;

 private:
  void StopThreads();

  MiscThread ui_thread_{"MainThread", 0};
  MiscThread misc_thread_{"Global Misc Thread", 2};
  MiscThread http_thread_{"http Thread", 6};
  nbase::WaitableEvent finished_;
  int result_ = -1;
};

// A usage report as the test server decoded it: event id and data map.
struct SeenReport {
  std::string event_id;
  std::map<std::string, std::string> data;
};
std::vector<SeenReport> ReportsReceived(const TestServer& server);
// The sources ("package", "cdn", ...) of the requests that were not reports, in order.
std::vector<std::string> DownloadRequests(const TestServer& server);

// The stand-in setup the test server serves, fetched once into `path`.
bool FetchStandInSetup(const TestServer& server, const std::string& path);
