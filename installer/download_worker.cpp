/*
 * Downloads the setup program in up to six attempts and reports the outcome. Each attempt deletes
 * any old file, downloads, then accepts the file only if it is large enough, starts with MZ and
 * passes the signature check. StartDownload runs RunDownloadJob through RunJobAndReply and hands
 * the outcome to the client's OnDownloadFinished. Every job ends with one DownloadTimeCost report
 * giving time, result and retry count.
 */
#include "installer/download_worker.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "installer/bs_callback_impl.h"
#include "installer/install_job.h"
#include "installer/setup_signature.h"
#include "installer/shell/server_addresses.h"
#include "installer/shell/shell_utils.h"
#include "platform/clock.h"
#include "platform/diagnostics_log.h"
#include "platform/file_path.h"
#include "platform/utf.h"
#include "reporting/report_event.h"

namespace {

constexpr int kAttempts = 6;
constexpr char kCdnSetupPath[] = "/lumora/ZORVlumoraSetup.exe";

// The size the directory listing gives, or -1 when there is no file.
int64_t FileSizeOrMinusOne(const std::string& path) {
  // The error_code overload makes a missing file give -1 instead of throwing.
  std::error_code error;
  auto size = std::filesystem::file_size(platform::PathFromUtf8(path), error);
  return error ? -1 : static_cast<int64_t>(size);
}

std::u16string Number(int64_t value) { return platform::Utf8ToUtf16(std::to_string(value)); }

}  // namespace

std::u16string CdnSetupUrl() { return platform::Utf8ToUtf16(CdnServerAddress() + kCdnSetupPath); }

void StartDownload(const InstallerConfig& config, InstallJobClient* client) {
  RunJobAndReply(
      client->JobWeakFlag(), [config] { return RunDownloadJob(config); },
      [client](const DownloadOutcome& outcome) { client->OnDownloadFinished(outcome); });
}

bool VerifySetupFile(const std::u16string& path) {
  // Opening at the end makes tellg give the file size without a separate query.
  std::ifstream file(platform::PathFromUtf8(platform::Utf16ToUtf8(path)), std::ios::binary | std::ios::ate);
  if (!file) return false;
  if (static_cast<int64_t>(file.tellg()) < kMinSetupFileSize) return false;
  file.seekg(0);
  char head[2048] = {};
  file.read(head, sizeof head);
  // Fewer than 2048 bytes read, or any start other than MZ, rejects the file.
  return file.gcount() == sizeof head && head[0] == 'M' && head[1] == 'Z';
}

DownloadOutcome RunDownloadJob(const InstallerConfig& config) {
  const int64_t start = std::stoll(NowMillisText());
  CBSCallbackImpl callback(&OnDownloadProgress);
  platform::UrlDownloader downloader;
  downloader.SetSizeLimit(kMinDownloadFolderFreeBytes);  // no more than the folder was checked for
  const std::string setup_path = platform::Utf16ToUtf8(config.SetupFilePath);
  // Attempts 0, 2 and 4 use the download page URL; 1, 3 and 5 use the CDN address.
  const std::u16string sources[2] = {config.DownloadPageUrl, CdnSetupUrl()};

  DownloadOutcome outcome;
  outcome.setup_file_path = config.SetupFilePath;
  outcome.folder_error = config.DownloadFolderError;
  int failed = 0;
  // With a folder error the loop condition is false from the start, so no attempt runs and the
  // retry count stays 0.
  if (config.DownloadFolderError != platform::kSOk) {
    // No folder could take the file: nothing to try.
    outcome.result_code = config.DownloadFolderError;
    outcome.error_text = u"no usable download folder";
    platform::LogDiagnostic("download not started: no usable download folder");
  }
  for (int n = 0; n < kAttempts && config.DownloadFolderError == platform::kSOk; ++n) {
    const std::string source = platform::Utf16ToUtf8(sources[n % 2]);
    outcome.error_text.clear();
    // Removing the file first means the size logged and reported belongs to this attempt alone.
    std::remove(setup_path.c_str());
    // The URL cache of the desktop system has no counterpart here: nothing to evict.
    const int64_t attempt_start = platform::PerformanceCounterNanos();
    const int32_t hr = downloader.DownloadToFile(source, setup_path, &callback);
    outcome.result_code = hr;
    const int64_t size = FileSizeOrMinusOne(setup_path);
    const bool looks_like_setup = hr == platform::kSOk && VerifySetupFile(config.SetupFilePath);
    // The signature is checked only when the download succeeded and the file passed the size and
    // MZ checks.
    const bool accepted = looks_like_setup && AcceptSetupSignature(config.SetupFilePath);
    platform::LogDiagnostic("download attempt ", n, " source=", source, " hr=0x", std::hex,
                            static_cast<uint32_t>(hr), std::dec, " http=", downloader.last_http_status(),
                            " bytes=", size, " accepted=", accepted, " ms=",
                            (platform::PerformanceCounterNanos() - attempt_start) / 1000000);
    if (accepted) {
      outcome.accepted = true;
      // The retry count is the failed attempts before success: success on the third attempt (n =
      // 2) reports 2; six failures report 6.
      failed = n;
      break;
    }
    failed = n + 1;
    // A signature failure is named by a code of our own, in the report's text too.
    const int32_t attempt_code = looks_like_setup ? kESetupSignatureRejected : hr;
    // A successful transfer whose file was rejected gets a code of our own; a failed transfer
    // keeps its own result.
    if (hr == platform::kSOk) outcome.result_code = looks_like_setup ? kESetupSignatureRejected : kESetupFileRejected;
    char text[128];
    // The size is printed as a signed 32-bit number, so a missing file shows as -1.
    snprintf(text, sizeof text, "URLDownloadToFile hr = %08x size %d windows pop time = %d",
             static_cast<uint32_t>(attempt_code), static_cast<int32_t>(static_cast<uint32_t>(size)),
             callback.window_requests());
    outcome.error_text = platform::Utf8ToUtf16(text);
  }

  if (!outcome.accepted) std::remove(setup_path.c_str());  // a failed job leaves no partial file

  // Whole seconds over the entire job, every attempt included, truncated by integer division.
  const int64_t cost = (std::stoll(NowMillisText()) - start) / 1000;
  ReportData data = {{u"cost", Number(cost)}, {u"ret", Number(outcome.Result())}, {u"retryTime", Number(failed)}};
  // The file size is reported only for an accepted file; failures have removed the file above.
  if (outcome.accepted) data[u"fileSize"] = Number(FileSizeOrMinusOne(setup_path));
  ReportEvent(u"DownloadTimeCost", data);
  return outcome;
}
