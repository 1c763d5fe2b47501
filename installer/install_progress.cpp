#include "installer/install_progress.h"

#include <algorithm>
#include <cstdio>

#include "platform/utf.h"

bool PhaseMovesProgress(InstallPhase phase) {
  return phase == kPhaseDownloading || phase == kPhaseInstalling || phase == kPhaseExitPage;
}

int ProgressAfterTick(int tenths, InstallPhase phase, int download_progress) {
  const int step = tenths <= 950 ? 3 : 2;
  if (phase == kPhaseDownloading) {
    // A rejected file sends the download to the next source, whose transfer
    // starts from zero again: the display never goes back within a job.
    tenths = std::max(tenths, std::min(download_progress, kDownloadDoneTenths));
  } else {
    tenths += step;
  }
  return std::min(tenths, kProgressCeilingTenths);
}

std::u16string ProgressText(int tenths) {
  const char* format = tenths > kDownloadDoneTenths ? "下载完成，正在安装，请不要关闭：%0.1f%%"
                                                    : "正在下载，请不要关闭：%0.1f%%";
  char text[128];
  std::snprintf(text, sizeof text, format, tenths / 10.0);
  return platform::Utf8ToUtf16(text);
}

void SlowDownloadWatch::Start(uint32_t now_ms) {
  start_ms_ = now_ms;
  shown_ = false;
}

bool SlowDownloadWatch::ShouldShowHint(uint32_t now_ms) {
  if (shown_ || static_cast<uint32_t>(now_ms - start_ms_) <= kSlowDownloadMs) return false;
  shown_ = true;
  return true;
}
