#include "platform/low_speed_rule.h"

#include <gtest/gtest.h>

#include <vector>

namespace platform {
namespace {

struct Report {
  uint64_t ms;
  uint64_t received;
};

// Feeds the reports to a rule of 1 KiB/s over 30 s; the index of the first
// report found too slow, or -1.
int FirstTooSlow(const std::vector<Report>& reports, long bytes = 1024, long seconds = 30) {
  LowSpeedRule rule(bytes, seconds);
  for (size_t i = 0; i < reports.size(); ++i) {
    if (rule.TooSlow(reports[i].received, reports[i].ms)) return static_cast<int>(i);
  }
  return -1;
}

TEST(LowSpeedRuleTest, SlowForTheWholeWindowEndsTheTransfer) {
  const struct {
    const char* name;
    std::vector<Report> reports;
    int first_too_slow;
  } cases[] = {
      {"steady 2 KiB/s", {{0, 0}, {10000, 20480}, {20000, 40960}, {40000, 81920}}, -1},
      {"a trickle of 500 B/s", {{0, 0}, {10000, 5000}, {29999, 15000}, {30000, 15000}, {31000, 15500}}, 3},
      {"fast, then a trickle", {{0, 0}, {1000, 1 << 20}, {11000, (1 << 20) + 100}, {31000, (1 << 20) + 200}}, 3},
      // A burst inside the slow stretch averages it above the limit: it starts again.
      {"a late burst", {{0, 0}, {29000, 10}, {29500, 40000}, {58000, 40010}, {59600, 40020}}, 4},
      {"exactly the limit", {{0, 0}, {30000, 30720}, {60000, 61440}}, -1},
      {"a transfer started again",
       {{0, 0}, {1000, 5000}, {20000, 5100}, {21000, 0}, {50000, 100}, {51000, 200}},
       5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FirstTooSlow(c.reports), c.first_too_slow);
  }
}

TEST(LowSpeedRuleTest, NoLimitNeverEnds) {
  const std::vector<Report> stalled = {{0, 0}, {100000, 0}, {900000, 1}};
  EXPECT_EQ(FirstTooSlow(stalled, 0, 30), -1);
  EXPECT_EQ(FirstTooSlow(stalled, 1024, 0), -1);
  EXPECT_EQ(FirstTooSlow(stalled, 1024, 30), 1);
}

}  // namespace
}  // namespace platform
