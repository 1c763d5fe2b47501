#include "platform/url_download.h"

#include <windows.h>
#include <urlmon.h>

#include "platform/win/bind_status_bridge.h"
#include "platform/win/wide_text.h"

namespace platform {

UrlDownloader::UrlDownloader() = default;
UrlDownloader::~UrlDownloader() = default;

void UrlDownloader::SetLowSpeedLimit(long bytes_per_second, long seconds) {
  low_speed_bytes_ = bytes_per_second;
  low_speed_seconds_ = seconds;
}

int32_t UrlDownloader::DownloadToFile(const std::string& url, const std::string& path,
                                      BindStatusCallback* callback) {
  return Perform(url, path, callback, /*verify_certificate=*/true);
}

// The system's own transfer: it keeps its connections, follows redirects, reads the
// proxy settings, verifies certificates (asking OnSecurityProblem) and applies its
// own time limits, so `verify_certificate` is the system's; the low-speed rule is
// the bridge's (a transfer that stalls without a word is ended by the system's
// receive time limit).
int32_t UrlDownloader::Perform(const std::string& url, const std::string& path,
                               BindStatusCallback* callback, bool /*verify_certificate*/) {
  last_http_status_ = 0;
  win::BindStatusBridge bridge(callback, size_limit_, LowSpeedRule(low_speed_bytes_, low_speed_seconds_));
  const HRESULT result = URLDownloadToFileW(nullptr, win::Wide(url).c_str(), win::Wide(path).c_str(), 0,
                                            callback != nullptr ? static_cast<IBindStatusCallback*>(&bridge)
                                                                : nullptr);
  last_http_status_ = bridge.http_status();
  if (bridge.too_large()) {
    // What arrived of an endless answer is not kept.
    DeleteFileW(win::Wide(path).c_str());
    return kEFileTooLarge;
  }
  if (bridge.too_slow()) return kInetEConnectionTimeout;
  if (bridge.http_failure() != kSOk) {
    // An error answer leaves no file, as on every backend.
    DeleteFileW(win::Wide(path).c_str());
    return bridge.http_failure();
  }
  return static_cast<int32_t>(result);
}

}  // namespace platform
