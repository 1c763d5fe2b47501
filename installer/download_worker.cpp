#include "installer/download_worker.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "installer/bs_callback_impl.h"
#include "installer/install_job_client.h"
#include "installer/installer_config.h"
#include "installer/setup_signature.h"
#include "installer/shell/server_addresses.h"
#include "installer/shell/shell_utils.h"
#include "platform/clock.h"
#include "platform/diagnostics_log.h"
#include "platform/utf.h"
#include "reporting/report_event.h"
#include "tasks/thread_id.h"
#include "tasks/thread_manager.h"
#include "tasks/weak_callback.h"

namespace {

constexpr int kAttempts = 6;
constexpr char kCdnSetupPath[] = "/lumora/ZORVlumoraSetup.exe";

// The size the directory listing gives, or -1 when there is no file.
int64_t FileSizeOrMinusOne(const std::string& path) {
  std::error_code error;
  auto size = std::filesystem::file_size(path, error);
  return error ? -1 : static_cast<int64_t>(size);
}

std::u16string Number(int64_t value) { return platform::Utf8ToUtf16(std::to_string(value)); }

}  // namespace

std::u16string CdnSetupUrl() { return platform::Utf8ToUtf16(CdnServerAddress() + kCdnSetupPath); }

void StartDownload(InstallJobClient* client) {
  nbase::ThreadManager::PostTask(
      nbase::kThreadGlobalMisc,
      nbase::WeakCallback<nbase::Closure>(client->JobWeakFlag(), [client] { DownloadWorker(client); }));
}

bool VerifySetupFile(const std::u16string& path) {
  std::ifstream file(platform::Utf16ToUtf8(path), std::ios::binary | std::ios::ate);
  if (!file) return false;
  if (static_cast<int64_t>(file.tellg()) < kMinSetupFileSize) return false;
  file.seekg(0);
  char head[2048] = {};
  file.read(head, sizeof head);
  return file.gcount() == sizeof head && head[0] == 'M' && head[1] == 'Z';
}

void DownloadWorker(InstallJobClient* client) {
  const int64_t start = std::stoll(NowMillisText());
  CBSCallbackImpl callback(&OnDownloadProgress);
  platform::UrlDownloader downloader;
  downloader.SetSizeLimit(kMinDownloadFolderFreeBytes);  // no more than the folder was checked for
  const std::string setup_path = platform::Utf16ToUtf8(client->SetupFilePath);
  const std::u16string sources[2] = {client->DownloadPageUrl, CdnSetupUrl()};

  int result = 1;
  int failed = 0;
  if (client->DownloadFolderError != platform::kSOk) {
    // No folder could take the file: nothing to try.
    client->DownloadResultCode = client->DownloadFolderError;
    client->DownloadErrorText = u"no usable download folder";
    platform::LogDiagnostic("download not started: no usable download folder");
  }
  for (int n = 0; n < kAttempts && client->DownloadFolderError == platform::kSOk; ++n) {
    const std::string source = platform::Utf16ToUtf8(sources[n % 2]);
    client->DownloadErrorText.clear();
    std::remove(setup_path.c_str());
    // The URL cache of the desktop system has no counterpart here: nothing to evict.
    const int64_t attempt_start = platform::PerformanceCounterNanos();
    const int32_t hr = downloader.DownloadToFile(source, setup_path, &callback);
    client->DownloadResultCode = hr;
    const int64_t size = FileSizeOrMinusOne(setup_path);
    const bool looks_like_setup = hr == platform::kSOk && VerifySetupFile(client->SetupFilePath);
    const bool accepted = looks_like_setup && AcceptSetupSignature(client->SetupFilePath);
    platform::LogDiagnostic("download attempt ", n, " source=", source, " hr=0x", std::hex,
                            static_cast<uint32_t>(hr), std::dec, " http=", downloader.last_http_status(),
                            " bytes=", size, " accepted=", accepted, " ms=",
                            (platform::PerformanceCounterNanos() - attempt_start) / 1000000);
    if (accepted) {
      result = 0;
      failed = n;
      break;
    }
    failed = n + 1;
    // A signature failure is named by a code of our own, in the report's text too.
    const int32_t attempt_code = looks_like_setup ? kESetupSignatureRejected : hr;
    if (hr == platform::kSOk) {
      client->DownloadResultCode = looks_like_setup ? kESetupSignatureRejected : kESetupFileRejected;
    }
    char text[128];
    snprintf(text, sizeof text, "URLDownloadToFile hr = %08x size %d windows pop time = %d",
             static_cast<uint32_t>(attempt_code), static_cast<int32_t>(static_cast<uint32_t>(size)),
             callback.window_requests());
    client->DownloadErrorText = platform::Utf8ToUtf16(text);
  }

  if (result != 0) std::remove(setup_path.c_str());  // a failed job leaves no partial file

  const int64_t cost = (std::stoll(NowMillisText()) - start) / 1000;
  ReportData data = {{u"cost", Number(cost)}, {u"ret", Number(result)}, {u"retryTime", Number(failed)}};
  if (result == 0) data[u"fileSize"] = Number(FileSizeOrMinusOne(setup_path));
  ReportEvent(u"DownloadTimeCost", data);

  nbase::ThreadManager::PostTask(
      nbase::kThreadUI, nbase::WeakCallback<nbase::Closure>(
                            client->JobWeakFlag(), [client, path = client->SetupFilePath, result] {
                              client->OnDownloadFinished(path, result);
                            }));
}
