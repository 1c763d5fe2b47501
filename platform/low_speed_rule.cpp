#include "platform/low_speed_rule.h"

namespace platform {

bool LowSpeedRule::TooSlow(uint64_t received, uint64_t now_ms) {
  if (bytes_per_second_ <= 0 || window_ms_ == 0) return false;
  if (!started_ || received < window_start_bytes_ || now_ms < window_start_ms_) {
    // The first report, or a transfer started again: a new window.
    started_ = true;
    window_start_ms_ = now_ms;
    window_start_bytes_ = received;
    return false;
  }
  const uint64_t elapsed_ms = now_ms - window_start_ms_;
  const uint64_t got = received - window_start_bytes_;
  // Fast enough so far in this window: the slow stretch starts again from here.
  if (got * 1000 >= static_cast<uint64_t>(bytes_per_second_) * elapsed_ms) {
    window_start_ms_ = now_ms;
    window_start_bytes_ = received;
    return false;
  }
  return elapsed_ms >= window_ms_;
}

}  // namespace platform
