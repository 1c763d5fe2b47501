#include "installer/bs_callback_impl.h"

#include <atomic>

namespace {

// The ignore flags of the full bind information: invalid certificate name and
// date, redirects to HTTPS and to HTTP.
constexpr uint32_t kBindInfoOptionsWininetFlag = 0x10000;
constexpr uint32_t kIgnoreCertificateAndRedirectFlags = 0xF000;
constexpr uint32_t kFullBindInfoSize = 84;

std::atomic<int> download_progress{0};

}  // namespace

int DownloadProgress() { return download_progress.load(std::memory_order_relaxed); }

void OnDownloadProgress(uint32_t progress, uint32_t maximum) {
  int value = maximum == 0 ? 1 : static_cast<int>(progress * 900.0 / maximum);
  download_progress.store(value, std::memory_order_relaxed);
}

int32_t CBSCallbackImpl::OnProgress(uint32_t progress, uint32_t maximum, uint32_t) {
  if (progress_) progress_(progress, maximum);
  return platform::kSOk;  // a transfer is never aborted from here
}

int32_t CBSCallbackImpl::GetBindInfo(uint32_t* bind_flags, platform::BindInfo* info) {
  *bind_flags |= platform::kBindfGetNewestVersion | platform::kBindfNoWriteCache;
  if (info->size >= kFullBindInfoSize) {
    info->options |= kBindInfoOptionsWininetFlag;
    info->option_flags |= kIgnoreCertificateAndRedirectFlags;
  }
  return platform::kSOk;
}

int32_t CBSCallbackImpl::GetWindow(platform::WindowRequest, platform::WindowHandle* window) {
  *window = 0;  // the desktop
  ++window_requests_;
  return platform::kSOk;
}

int32_t CBSCallbackImpl::OnSecurityProblem(uint32_t) { return platform::kRpcERetry; }
