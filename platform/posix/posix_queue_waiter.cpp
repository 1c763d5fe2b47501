#include "platform/posix/posix_queue_waiter.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include "platform/messages/thread_message_queue.h"

namespace platform {

std::unique_ptr<QueueWaiter> QueueWaiter::Create() { return std::make_unique<PosixQueueWaiter>(); }

PosixQueueWaiter::PosixQueueWaiter() : wake_fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

PosixQueueWaiter::~PosixQueueWaiter() {
  if (wake_fd_ >= 0) close(wake_fd_);
}

void PosixQueueWaiter::Wake() {
  uint64_t one = 1;
  // A full counter still leaves the descriptor readable, which is all a wake needs.
  [[maybe_unused]] ssize_t n = write(wake_fd_, &one, sizeof one);
}

bool PosixQueueWaiter::Wait(int timeout_ms) {
  pollfd fds[2] = {{wake_fd_, POLLIN, 0}, {native_fd_, POLLIN, 0}};
  const int count = native_fd_ >= 0 ? 2 : 1;
  // EINTR and time-outs are both answered by the queue looking again.
  if (poll(fds, count, timeout_ms < 0 ? -1 : timeout_ms) <= 0) return false;
  if (!(fds[0].revents & POLLIN)) return false;
  uint64_t value;
  [[maybe_unused]] ssize_t n = read(wake_fd_, &value, sizeof value);
  return true;
}

void WatchNativeDescriptor(int fd) {
  static_cast<PosixQueueWaiter&>(ThreadMessageQueue::Current()->waiter()).set_native_fd(fd);
}

}  // namespace platform
