#include "installer/setup_worker.h"

#include "installer/install_job_client.h"
#include "installer/shell/shell_utils.h"
#include "platform/diagnostics_log.h"
#include "platform/process.h"
#include "platform/utf.h"
#include "reporting/report_event.h"
#include "tasks/thread_id.h"
#include "tasks/thread_manager.h"
#include "tasks/weak_callback.h"

namespace {
constexpr int kRuns = 3;
std::u16string Number(int64_t value) { return platform::Utf8ToUtf16(std::to_string(value)); }
}  // namespace

std::u16string SetupCommandLine(const std::u16string& setup_file_path, const std::u16string& install_folder) {
  return setup_file_path + u" /S" + u" /D=" + install_folder;
}

int FindProcessesByName(const std::string& name, bool terminate) {
  std::vector<int> pids = platform::FindProcessesByName(name);
  if (terminate) {
    for (int pid : pids) platform::TerminateProcessById(pid);
  }
  return static_cast<int>(pids.size());
}

void StartSetup(InstallJobClient* client) {
  nbase::ThreadManager::PostTask(
      nbase::kThreadGlobalMisc,
      nbase::WeakCallback<nbase::Closure>(client->JobWeakFlag(), [client] { SetupWorker(client); }));
}

void SetupWorker(InstallJobClient* client) {
  const int64_t start = std::stoll(NowMillisText());
  client->SetupExitCode = 0;
  int failed = 0;
  for (; failed < kRuns; ++failed) {
    const std::string command_line =
        platform::Utf16ToUtf8(SetupCommandLine(client->SetupFilePath, client->InstallFolder));
    bool started = false;
    client->SetupExitCode = platform::RunProcessAndWait("", command_line, &started);
    client->SetupStarted = started;
    platform::LogDiagnostic("setup run ", failed, " command line=", command_line,
                            " started=", started, " exit code=", client->SetupExitCode);
    if (client->SetupExitCode == 0) break;
  }
  const int64_t cost = (std::stoll(NowMillisText()) - start) / 1000;
  ReportEvent(u"InstallTimeCost", {{u"cost", Number(cost)},
                                   {u"ret", Number(client->SetupExitCode)},
                                   {u"retryTime", Number(failed)}});
  nbase::ThreadManager::PostTask(
      nbase::kThreadUI, nbase::WeakCallback<nbase::Closure>(
                            client->JobWeakFlag(), [client, code = client->SetupExitCode] {
                              client->OnSetupFinished(code);
                            }));
}
