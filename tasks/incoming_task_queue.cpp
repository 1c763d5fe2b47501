/*
 * Implements the locked halves of the shared incoming queue: posting, draining, pump replacement
 * and closing. Post builds the task through AddWith, which wakes the pump outside the lock.
 */
#include "tasks/incoming_task_queue.h"

#include "tasks/time_ticks.h"

namespace nbase {

bool IncomingTaskQueue::Post(Closure&& closure, TimeDelta delay, bool delayed, bool nestable) {
  // Deadlines are in microseconds, and 0 means immediate; for example, a 5 ms delay at Now() =
  // 1,000,000 gives 1,005,000.
  const int64_t deadline = delayed ? TimeTicks::Now() + delay.ToMicroseconds() : 0;
  // Built in its place in the queue: the closure moves only once.
  return AddWith([&](TaskQueue& queue) { queue.emplace(deadline, nestable, std::move(closure)); });
}

void IncomingTaskQueue::TakeAll(TaskQueue& work) {
  std::lock_guard lock(lock_);
  if (!queue_.empty()) work.swap(queue_);
}

void IncomingTaskQueue::ReplacePump(std::shared_ptr<MessagePump> pump) {
  std::lock_guard lock(lock_);
  pump_ = std::move(pump);
}

void IncomingTaskQueue::Close(TaskQueue& leftover) {
  // Declared before the guard, so the old pump is released only after the lock is dropped.
  std::shared_ptr<MessagePump> pump;
  std::lock_guard lock(lock_);
  closed_ = true;
  pump.swap(pump_);
  leftover.swap(queue_);
}

}  // namespace nbase
