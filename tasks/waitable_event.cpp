#include "tasks/waitable_event.h"

#include <chrono>

namespace nbase {

// A sleeper counts itself and the signaller raises the flag in one read-modify-write
// each on the same word, so either the sleeper then sees the signal or the
// signaller sees the sleeper.
//
// Notifies while holding the lock: a waiter that returns may destroy the event
// at once, so the signalling thread must be done with it before the waiter
// can take the lock back.
bool WaitableEvent::RaiseSignal() {
  const uint32_t before = state_.fetch_or(kSignalled);
  return !(before & kSignalled) && before >= kSleeper;
}

void WaitableEvent::Signal() {
  if (!RaiseSignal()) return;
  std::lock_guard lock(mutex_);
  cv_.notify_one();
}

void WaitableEvent::SignalKeptAlive() {
  if (!RaiseSignal()) return;
  // Taking the lock once waits out a sleeper between counting itself and sleeping.
  { std::lock_guard lock(mutex_); }
  cv_.notify_one();
}

template <typename Sleep>
bool WaitableEvent::SleepUntilSignalled(Sleep sleep) {
  std::unique_lock lock(mutex_);
  state_.fetch_add(kSleeper);
  const bool taken = sleep(lock, [this] { return (state_.fetch_and(~kSignalled) & kSignalled) != 0; });
  state_.fetch_sub(kSleeper);
  return taken;
}

void WaitableEvent::Wait() {
  if (TryWait()) return;
  SleepUntilSignalled([this](std::unique_lock<std::mutex>& lock, auto taken) {
    cv_.wait(lock, taken);
    return true;
  });
}

bool WaitableEvent::TimedWait(int64_t milliseconds) {
  if (TryWait()) return true;
  return SleepUntilSignalled([&](std::unique_lock<std::mutex>& lock, auto taken) {
    return cv_.wait_for(lock, std::chrono::milliseconds(milliseconds), taken);
  });
}

}  // namespace nbase
