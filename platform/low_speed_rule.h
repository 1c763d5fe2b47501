#pragma once

#include <cstdint>

// The download's low-speed rule for a backend whose transfer does not apply it
// itself: a transfer that receives fewer than `bytes_per_second` on average over
// `seconds` in a row is too slow. Fed with the bytes received so far and a
// steady clock at each progress report; a stalled transfer that reports nothing
// is left to the system's own receive time limit.
namespace platform {

class LowSpeedRule {
 public:
  LowSpeedRule(long bytes_per_second, long seconds)
      : bytes_per_second_(bytes_per_second), window_ms_(seconds > 0 ? static_cast<uint64_t>(seconds) * 1000 : 0) {}

  // Whether the transfer is too slow as of `now_ms`, having received `received`
  // bytes in all. A limit of 0 bytes or 0 seconds never finds one too slow.
  bool TooSlow(uint64_t received, uint64_t now_ms);

 private:
  long bytes_per_second_;
  uint64_t window_ms_;
  bool started_ = false;
  uint64_t window_start_ms_ = 0;
  uint64_t window_start_bytes_ = 0;
};

}  // namespace platform
