#pragma once

#include <memory>

// How a thread's message queue sleeps and is woken: the one part of the queue
// that belongs to the system. The POSIX waiter polls an eventfd beside the
// display connection; a Windows waiter sleeps in the thread's own native queue
// wait, which also returns for native window messages.
namespace platform {

class QueueWaiter {
 public:
  // The system's waiter for a queue created on the calling thread.
  static std::unique_ptr<QueueWaiter> Create();

  virtual ~QueueWaiter() = default;

  // Any thread: the owner's current Wait returns, or its next one returns at once.
  // The queue calls it at most once per Wait.
  virtual void Wake() = 0;
  // Owner thread: sleeps until Wake, native input or timeout_ms (negative: no limit).
  // Returns whether Wake ended the sleep (its signal is consumed).
  virtual bool Wait(int timeout_ms) = 0;
};

}  // namespace platform
