#pragma once

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace platform {

// Remembers the thread an object belongs to (the first one that checks, or
// the one that binds it) and stops the process when another thread uses it.
// Active in debug and sanitizer builds (LUMORA_THREAD_CHECKS); in a release
// build every call is empty.
class ThreadAffinity {
 public:
  void Check(const char* what) const {
#if LUMORA_THREAD_CHECKS
    const std::thread::id self = std::this_thread::get_id();
    std::thread::id expected{};
    if (owner_.compare_exchange_strong(expected, self) || expected == self) return;
    std::fprintf(stderr, "thread affinity: %s used off its own thread\n", what);
    std::abort();
#else
    (void)what;
#endif
  }
  // The next Check binds again (the object was reset for a new owner).
  void Unbind() {
#if LUMORA_THREAD_CHECKS
    owner_.store(std::thread::id{});
#endif
  }

 private:
#if LUMORA_THREAD_CHECKS
  mutable std::atomic<std::thread::id> owner_{};
#endif
};

}  // namespace platform
