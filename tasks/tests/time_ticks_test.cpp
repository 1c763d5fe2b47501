#include "tasks/time_ticks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "test_support/watchdog.h"
#include "tasks/wrapping_tick_clock.h"

namespace nbase {
namespace {

constexpr int kThreads = 8;
// Enough readings on contended threads that many ticks pass while some reader
// waits for the clock's lock.
constexpr int kRacingReads = 400000;

// Runs `reads` clock readings on each of kThreads threads started together;
// returns every reading, each thread's in the order it took them.
template <typename Read>
std::vector<std::vector<int64_t>> ReadConcurrently(int reads, Read read) {
  std::vector<std::vector<int64_t>> readings(kThreads);
  std::atomic<int> ready{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      readings[t].reserve(reads);
      ++ready;
      while (ready < kThreads) {
      }
      for (int i = 0; i < reads; ++i) readings[t].push_back(read());
    });
  }
  for (auto& thread : threads) thread.join();
  return readings;
}

// A tick source shortly before its wrap-around that moves on at every reading.
constexpr uint32_t kStartTick = 0xFFFFFFFFu - 3000;
std::atomic<uint32_t> fake_tick{kStartTick};
uint32_t NextFakeTick() { return fake_tick.fetch_add(1); }

TEST(WrappingTickClockTest, ConcurrentReadersAcrossAWrapSeeEveryTickOnceAndInOrder) {
  Watchdog watchdog;
  fake_tick = kStartTick;  // each run (--gtest_repeat) starts before the wrap again
  WrappingTickClock clock(&NextFakeTick);
  constexpr int kReads = 1000;  // 8000 readings in all: the source wraps once, after 3001
  auto readings = ReadConcurrently(kReads, [&] { return clock.Now(); });
  std::vector<int64_t> all;
  for (const auto& own : readings) {
    EXPECT_TRUE(std::is_sorted(own.begin(), own.end()));
    all.insert(all.end(), own.begin(), own.end());
  }
  std::sort(all.begin(), all.end());
  // Exactly the ticks the source gave, extended by one wrap where it happened.
  ASSERT_EQ(all.size(), size_t{kThreads} * kReads);
  for (size_t i = 0; i < all.size(); ++i) {
    ASSERT_EQ(all[i], (int64_t{kStartTick} + static_cast<int64_t>(i)) * 1000) << "reading " << i;
  }
}

// The process clock read by threads at once, as loops posting delayed tasks do,
// stays on the real time: no wrap-around is invented.
TEST(TimeTicksTest, ConcurrentReadersNeverJumpAhead) {
  Watchdog watchdog;
  const int64_t before = TimeTicks::Now();
  auto readings = ReadConcurrently(kRacingReads, [] { return TimeTicks::Now(); });
  const int64_t after = TimeTicks::Now();
  for (const auto& own : readings) {
    EXPECT_TRUE(std::is_sorted(own.begin(), own.end()));
    EXPECT_GE(own.front(), before);
    EXPECT_LE(own.back(), after);
  }
  EXPECT_LT(after - before, int64_t{600} * 1000 * 1000);  // far below one wrap (49.7 days)
}

}  // namespace
}  // namespace nbase
