#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

// An auto-reset event: one Wait consumes one Signal. Signalling an event nobody
// sleeps on, and taking a signal that is already there, touch no lock.
namespace nbase {

class WaitableEvent {
 public:
  void Signal();
  // As Signal, for a caller that keeps the event alive until the call returns (a
  // poster holding a reference to the pump): the sleeper is notified after the
  // lock is let go, so it wakes to a free lock instead of waking only to block on
  // the lock again, a second sleep and wake-up per signal.
  void SignalKeptAlive();
  void Wait();
  // False when the time ran out without a signal.
  bool TimedWait(int64_t milliseconds);
  // Takes the signal if it is there; never blocks.
  bool TryWait() { return (state_.load(std::memory_order_relaxed) & kSignalled) && (state_.fetch_and(~kSignalled) & kSignalled); }

 private:
  // Bit 0: signalled; the bits above: threads asleep (or going to sleep) on cv_.
  // One word, so Signal learns in one step whether anybody needs waking and never
  // touches the event again when nobody does.
  static constexpr uint32_t kSignalled = 1;
  static constexpr uint32_t kSleeper = 2;

  // Sleeps on cv_ until it takes the signal or sleep's deadline passes.
  template <typename Sleep>
  bool SleepUntilSignalled(Sleep sleep);
  // Raises the flag; true when a sleeper needs waking.
  bool RaiseSignal();

  std::atomic<uint32_t> state_{0};
  std::mutex mutex_;
  std::condition_variable cv_;
};

}  // namespace nbase
