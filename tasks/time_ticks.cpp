/*
 * One process-wide wrapping clock over the platform millisecond tick.
 */
#include "tasks/time_ticks.h"

#include "platform/clock.h"
#include "tasks/wrapping_tick_clock.h"

namespace nbase {

int64_t TimeTicks::Now() {
  static WrappingTickClock clock(&platform::TickCount);
  return clock.Now();
}

}  // namespace nbase
