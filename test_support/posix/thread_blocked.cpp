/*
 * Reads a thread's scheduler state from /proc and polls it until the thread sleeps. This lets a
 * test confirm that another thread is blocked.
 */
#include "test_support/thread_blocked.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace test_support {

// The kernel thread id, which names the thread's /proc/self/task entry.
long CurrentSystemThreadId() { return static_cast<long>(syscall(SYS_gettid)); }

namespace {

// The state letter of /proc/self/task/ID/stat: the field after the name in parentheses.
char ThreadState(long system_thread_id) {
  std::ifstream in("/proc/self/task/" + std::to_string(system_thread_id) + "/stat");
  std::stringstream text;
  text << in.rdbuf();
  const std::string stat = text.str();
  // Searches from the end because the thread name in parentheses may itself contain ')'.
  const size_t name_end = stat.rfind(')');
  // '?' when the file could not be read or ends too early.
  return name_end == std::string::npos || name_end + 2 >= stat.size() ? '?' : stat[name_end + 2];
}

}  // namespace

bool WaitUntilBlocked(long system_thread_id, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (true) {
    const char state = ThreadState(system_thread_id);
    // 'S' is interruptible sleep and 'D' uninterruptible sleep; either counts as blocked.
    if (state == 'S' || state == 'D') return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace test_support
