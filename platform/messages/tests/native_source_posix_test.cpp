/*
 * Checks that a readable native descriptor ends a thread's blocking GetMessage and that the
 * registered drain turns what it reads into queued input. A helper thread writes one byte only
 * once the owner is blocked, the drain posts that byte as kKeyDown, and GetMessage returns it.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <thread>

#include "platform/messages/window_messages.h"
#include "platform/posix/posix_queue_waiter.h"
#include "test_support/thread_blocked.h"
#include "test_support/watchdog.h"

// The native source on POSIX: a pipe stands in for the display connection.
namespace platform {
namespace {

struct PipeSource {
  int fds[2] = {-1, -1};
  WindowHandle target = 0;
  int drained = 0;
};

void DrainPipe(void* context) {
  auto* source = static_cast<PipeSource*>(context);
  char c;
  // The pipe is non-blocking, so this loop ends when the pipe is empty instead of stalling the
  // owner inside the drain.
  while (read(source->fds[0], &c, 1) == 1) {
    ++source->drained;
    PostInputMessage(Message{source->target, kKeyDown, static_cast<WParam>(c), 0, 0, {}, {}});
  }
}

LResult PlainProc(WindowHandle window, uint32_t message, WParam wparam, LParam lparam) {
  return DefWindowProc(window, message, wparam, lparam);
}

TEST(NativeSourceTest, ReadableDescriptorWakesTheWaitAndIsDrainedIntoTheQueue) {
  Watchdog watchdog;
  RegisterWindowClass("NativeSourceTestWindow", &PlainProc);
  PipeSource source;
  source.target = CreateMessageWindow("NativeSourceTestWindow", nullptr);
  ASSERT_EQ(pipe2(source.fds, O_NONBLOCK), 0);
  RegisterNativeSource(&DrainPipe, &source);
  WatchNativeDescriptor(source.fds[0]);
  const long waiter = test_support::CurrentSystemThreadId();
  std::thread writer([&] {
    EXPECT_TRUE(test_support::WaitUntilBlocked(waiter)) << "the owner never blocked in GetMessage";
    EXPECT_EQ(write(source.fds[1], "k", 1), 1);
  });
  Message m;
  ASSERT_TRUE(GetMessage(&m, 0, 0, 0));
  writer.join();
  EXPECT_EQ(m.message, kKeyDown);
  EXPECT_EQ(m.wparam, static_cast<WParam>('k'));
  EXPECT_EQ(source.drained, 1);
  // Stops watching and unregisters the drain before the descriptors are closed, so no later wait
  // on this thread polls or reads a closed descriptor.
  WatchNativeDescriptor(-1);
  RegisterNativeSource(nullptr, nullptr);
  DestroyWindow(source.target);
  close(source.fds[0]);
  close(source.fds[1]);
}

}  // namespace
}  // namespace platform
