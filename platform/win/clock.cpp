/*
 * Reads the Windows clocks: a 32-bit millisecond tick count, the performance counter in
 * nanoseconds, and the system time as a FILETIME count of 100-nanosecond units.
 */
#include "platform/clock.h"

#include <windows.h>

namespace platform {

uint32_t TickCount() { return GetTickCount(); }

int64_t PerformanceCounterNanos() {
  static const int64_t frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return static_cast<int64_t>(f.QuadPart);
  }();
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  // Split so the product does not overflow for counters running for years.
  const int64_t seconds = now.QuadPart / frequency;
  const int64_t rest = now.QuadPart % frequency;
  // Example: at a frequency of 10,000,000 a counter of 25,000,003 gives 2 s plus 3 × 1,000,000,000
  // / 10,000,000 = 300 ns.
  return seconds * 1000000000LL + rest * 1000000000LL / frequency;
}

int64_t SystemTime100ns() {
  FILETIME now;
  GetSystemTimePreciseAsFileTime(&now);
  return (static_cast<int64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
}

}  // namespace platform
