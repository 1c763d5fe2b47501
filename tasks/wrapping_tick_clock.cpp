/*
 * Counts each backward step of the tick as one wrap and returns microseconds.
 */
#include "tasks/wrapping_tick_clock.h"

namespace nbase {

int64_t WrappingTickClock::Now() {
  std::lock_guard guard(lock_);
  const uint32_t now = source_();
  if (now < last_) ++wraps_;
  last_ = now;
  return ((wraps_ << 32) + now) * 1000;
}

}  // namespace nbase
