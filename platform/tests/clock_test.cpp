/*
 * Checks that SystemTime100ns counts 100 ns units since 1601 by converting the system clock into
 * the same units.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <chrono>

namespace platform {
namespace {

TEST(ClockTest, SystemTimeCountsFrom1601) {
  auto unix_now = std::chrono::duration_cast<std::chrono::microseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
  // Microseconds times 10 are 100 ns units. A value counted from 1970 would also fail the lower
  // bound below.
  int64_t expected = unix_now * 10 + kEpochDelta100ns;
  int64_t got = SystemTime100ns();
  EXPECT_NEAR(static_cast<double>(got), static_cast<double>(expected), 1e7);  // within 1 s
  // 2020-01-01 00:00 UTC is 132223104000000000 in these units.
  EXPECT_GT(got, 132223104000000000LL);
}

}  // namespace
}  // namespace platform
