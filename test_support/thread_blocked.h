#pragma once

#include <chrono>

// For tests that promise a thread was waiting when another one woke it: the
// waker waits until the waiting thread is asleep in the system, instead of
// sleeping a while and hoping it got there.
namespace test_support {

// The calling thread's id as the system knows it.
long CurrentSystemThreadId();

// Waits until the thread (of this process) sleeps in the system (blocked in a
// wait, a lock or I/O) rather than runs; false when it did not within `limit`.
bool WaitUntilBlocked(long system_thread_id, std::chrono::milliseconds limit = std::chrono::milliseconds(5000));

}  // namespace test_support
