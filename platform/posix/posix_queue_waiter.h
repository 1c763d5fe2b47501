#pragma once

#include "platform/messages/queue_waiter.h"

// The POSIX queue waiter: an eventfd for wake-ups, polled together with the
// display connection's descriptor of the same thread.
namespace platform {

class PosixQueueWaiter : public QueueWaiter {
 public:
  PosixQueueWaiter();
  ~PosixQueueWaiter() override;
  PosixQueueWaiter(const PosixQueueWaiter&) = delete;
  PosixQueueWaiter& operator=(const PosixQueueWaiter&) = delete;

  void Wake() override;
  bool Wait(int timeout_ms) override;

  // Owner thread: a descriptor whose readability ends a Wait (-1 for none).
  void set_native_fd(int fd) { native_fd_ = fd; }

 private:
  int wake_fd_ = -1;
  int native_fd_ = -1;
};

// Owner thread: the calling thread's queue also wakes when fd is readable; the
// display backend calls it beside RegisterNativeSource. -1 stops watching.
void WatchNativeDescriptor(int fd);

}  // namespace platform
