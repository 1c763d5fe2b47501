/*
 * Runs the setup program and the closing of product copies as background jobs, each handing its
 * result back to an InstallJobClient through RunJobAndReply. RunSetupJob tries the silent setup up
 * to kRuns times and reports the time it took.
 */
#include "installer/setup_worker.h"

#include "installer/install_job.h"
#include "installer/shell/shell_utils.h"
#include "platform/diagnostics_log.h"
#include "platform/process.h"
#include "platform/utf.h"
#include "reporting/report_event.h"

namespace {
constexpr int kRuns = 3;
std::u16string Number(int64_t value) { return platform::Utf8ToUtf16(std::to_string(value)); }
}  // namespace

std::vector<std::string> SetupArguments(const std::u16string& install_folder) {
  // One element for the whole folder: "/opt/zorv lumora" gives "/D=/opt/zorv lumora" as a single
  // argument despite the space.
  return {"/S", "/D=" + platform::Utf16ToUtf8(install_folder)};
}

void StartSetup(const InstallerConfig& config, InstallJobClient* client) {
  RunJobAndReply(
      client->JobWeakFlag(),
      [path = config.SetupFilePath, folder = config.InstallFolder] { return RunSetupJob(path, folder); },
      [client](const SetupOutcome& outcome) { client->OnSetupFinished(outcome); });
}

SetupOutcome RunSetupJob(const std::u16string& setup_file_path, const std::u16string& install_folder) {
  const int64_t start = std::stoll(NowMillisText());
  const std::string program = platform::Utf16ToUtf8(setup_file_path);
  const std::vector<std::string> arguments = SetupArguments(install_folder);
  SetupOutcome outcome;
  // failed_runs counts the runs before the one that succeeded: a failure then a success leaves 1,
  // while three failures leave 3 with the last run's end kept.
  for (; outcome.failed_runs < kRuns; ++outcome.failed_runs) {
    outcome.end = platform::RunProgramAndWait(program, arguments);
    // Program and arguments are handed over one by one, never as one text.
    platform::LogDiagnostic("setup run ", outcome.failed_runs, ": ", program, " ", arguments[0], " ", arguments[1],
                            " ended: ", platform::ProcessEndText(outcome.end));
    if (outcome.end.Succeeded()) break;
  }
  // Whole seconds, truncated: a run of 2500 ms reports 2.
  const int64_t cost = (std::stoll(NowMillisText()) - start) / 1000;
  ReportEvent(u"InstallTimeCost", {{u"cost", Number(cost)},
                                   {u"ret", Number(outcome.end.number)},
                                   {u"retryTime", Number(outcome.failed_runs)}});
  return outcome;
}

void StartClosingProduct(const std::string& process_name, InstallJobClient* client) {
  RunJobAndReply(
      client->JobWeakFlag(),
      [process_name] {
        // Returns the number of processes still running after the wait; that count alone is passed
        // to OnProductClosed.
        const int still_running = platform::EndProcessesByName(process_name, kProductCloseWaitMs);
        platform::LogDiagnostic("product processes ended, still running: ", still_running);
        return still_running;
      },
      [client](int still_running) { client->OnProductClosed(still_running); });
}
