#include "platform/messages/queue_waiter.h"

#include <windows.h>

// The Windows queue waiter: the thread sleeps in the system's own queue wait
// (MsgWaitForMultipleObjectsEx), which returns for a wake-up event and for any
// native message arriving for the thread's windows; the display backend moves
// those in when the queue drains its native source.
namespace platform {

namespace {

class WinQueueWaiter : public QueueWaiter {
 public:
  // Auto-reset: a Wait that returns for the event consumes the wake-up.
  WinQueueWaiter() : event_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}
  ~WinQueueWaiter() override {
    if (event_ != nullptr) CloseHandle(event_);
  }
  WinQueueWaiter(const WinQueueWaiter&) = delete;
  WinQueueWaiter& operator=(const WinQueueWaiter&) = delete;

  void Wake() override { SetEvent(event_); }

  bool Wait(int timeout_ms) override {
    const DWORD timeout = timeout_ms < 0 ? INFINITE : static_cast<DWORD>(timeout_ms);
    // MWMO_INPUTAVAILABLE: native messages already queued but not yet looked at
    // also end the wait, so none is left waiting behind a sleep.
    const DWORD result = MsgWaitForMultipleObjectsEx(1, &event_, timeout, QS_ALLINPUT,
                                                     MWMO_INPUTAVAILABLE | MWMO_ALERTABLE);
    return result == WAIT_OBJECT_0;
  }

 private:
  HANDLE event_;
};

}  // namespace

std::unique_ptr<QueueWaiter> QueueWaiter::Create() { return std::make_unique<WinQueueWaiter>(); }

}  // namespace platform
