#pragma once

#include <cstdint>

#include "platform/url_download.h"

// The download's share of the whole installation in tenths of a percent, 0 to
// 900: written by the download job's progress callback (misc thread), read by
// the window's progress tick (UI thread). Never reset; 0 at process start.
int DownloadProgress();
// maximum 0 gives 1; otherwise progress x 900 / maximum, truncated.
void OnDownloadProgress(uint32_t progress, uint32_t maximum);

// The transfer callback of the download job: feeds the progress function,
// asks for the newest copy without caching, counts window requests and lets
// the transfer go on despite certificate problems. Lives on the job's stack for
// all its attempts.
class CBSCallbackImpl : public platform::BindStatusCallback {
 public:
  using ProgressFunction = void (*)(uint32_t progress, uint32_t maximum);

  explicit CBSCallbackImpl(ProgressFunction progress = nullptr) : progress_(progress) {}

  int32_t OnStartBinding() override { return platform::kSOk; }
  int32_t OnProgress(uint32_t progress, uint32_t maximum, uint32_t status_code) override;
  int32_t OnStopBinding(int32_t) override { return platform::kSOk; }
  int32_t GetBindInfo(uint32_t* bind_flags, platform::BindInfo* info) override;
  int32_t GetWindow(platform::WindowRequest reason, platform::WindowHandle* window) override;
  int32_t OnSecurityProblem(uint32_t problem) override;

  // GetWindow calls so far ("windows pop time" of the error text); never reset.
  int window_requests() const { return window_requests_; }

 private:
  int window_requests_ = 0;
  ProgressFunction progress_;
};
