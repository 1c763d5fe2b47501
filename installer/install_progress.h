#pragma once

#include <cstdint>
#include <string>

#include "installer/install_phase.h"

// The install page's progress arithmetic, in tenths of a percent. The download
// fills 0 to 90.0 %; the setup run then creeps on by ticks up to 99.9 %.

inline constexpr int kDownloadDoneTenths = 900;
inline constexpr int kProgressCeilingTenths = 999;
// The value UpdateProgress receives when a download starts (1.0 %).
inline constexpr int kDownloadStartTenths = 10;
// The slow-download hint appears once a download has run this long.
inline constexpr uint32_t kSlowDownloadMs = 10000;

// Phases in which the progress display moves at all.
bool PhaseMovesProgress(InstallPhase phase);

// The value after one 200 ms tick: while downloading, the download's own
// progress (at most 90.0 %) once it passes the value shown; otherwise 0.3 % a
// tick up to 95.0 %, then 0.2 %; never above 99.9 %. Never less than tenths:
// only a new job starts the display over.
int ProgressAfterTick(int tenths, InstallPhase phase, int download_progress);

// "正在下载，请不要关闭：1.0%" up to 90.0 %, "下载完成，正在安装，请不要关闭：90.3%" above.
std::u16string ProgressText(int tenths);

// Tells when a download has been running long enough to offer the offline
// package. One instance for the process: the hint, once shown, stays.
class SlowDownloadWatch {
 public:
  // A download starts now (tick in milliseconds): the hint may come again.
  void Start(uint32_t now_ms);
  // True exactly once per start, at the first look after kSlowDownloadMs;
  // the 32-bit tick may wrap in between.
  bool ShouldShowHint(uint32_t now_ms);

 private:
  uint32_t start_ms_ = 0;
  bool shown_ = false;
};
