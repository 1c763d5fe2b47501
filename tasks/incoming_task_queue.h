#pragma once

#include <memory>
#include <mutex>

#include "tasks/closure.h"
#include "tasks/message_pump.h"
#include "tasks/pending_task.h"
#include "tasks/task_queue.h"
#include "tasks/time_delta.h"

// The posting side of a MessageLoop: tasks from any thread wait here until the
// loop's thread takes them all in one swap. The loop and its proxy share it, so a
// post through the proxy needs nothing but this queue's own lock: once the loop
// closes it, posts are refused, and the queue outlives the loop for as long as a
// proxy may still try.
namespace nbase {

class IncomingTaskQueue {
 public:
  explicit IncomingTaskQueue(std::shared_ptr<MessagePump> pump) : pump_(std::move(pump)) {}
  IncomingTaskQueue(const IncomingTaskQueue&) = delete;
  IncomingTaskQueue& operator=(const IncomingTaskQueue&) = delete;

  // Any thread. False (the closure left to the caller) once closed. Wakes the pump
  // when the queue was empty: it has already been told about a non-empty one.
  // A delayed task's deadline is taken now, on the posting thread.
  bool Post(Closure&& closure, TimeDelta delay, bool delayed, bool nestable);
  bool Add(PendingTask&& task) {
    return AddWith([&](TaskQueue& queue) { queue.push(std::move(task)); });
  }

  // The loop's thread: moves every queued task into `work`, which must be empty.
  void TakeAll(TaskQueue& work);
  void ReplacePump(std::shared_ptr<MessagePump> pump);
  // Refuses later posts and lets the pump go; `leftover` receives what is queued,
  // to be destroyed outside the lock (a task's destruction may post).
  void Close(TaskQueue& leftover);

 private:
  template <typename Put>
  bool AddWith(Put put);

  std::mutex lock_;
  TaskQueue queue_;  // guarded by lock_
  std::shared_ptr<MessagePump> pump_;
  bool closed_ = false;
};

template <typename Put>
bool IncomingTaskQueue::AddWith(Put put) {
  std::shared_ptr<MessagePump> pump;
  {
    std::lock_guard lock(lock_);
    if (closed_) return false;
    const bool was_empty = queue_.empty();
    put(queue_);
    if (!was_empty) return true;
    pump = pump_;
  }
  if (pump) pump->ScheduleWork();
  return true;
}

}  // namespace nbase
