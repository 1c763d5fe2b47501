#include "test_support/thread_blocked.h"

#include <windows.h>

#include <thread>

namespace test_support {

long CurrentSystemThreadId() { return static_cast<long>(GetCurrentThreadId()); }

// A thread asleep in the system uses no processor time: its cycle count stands
// still between two looks.
bool WaitUntilBlocked(long system_thread_id, std::chrono::milliseconds limit) {
  HANDLE thread = OpenThread(THREAD_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(system_thread_id));
  if (thread == nullptr) return false;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  ULONG64 before = 0;
  bool blocked = false;
  QueryThreadCycleTime(thread, &before);
  while (!blocked && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ULONG64 now = 0;
    QueryThreadCycleTime(thread, &now);
    blocked = now == before;
    before = now;
  }
  CloseHandle(thread);
  return blocked;
}

}  // namespace test_support
