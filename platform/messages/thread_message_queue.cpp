/*
 * Implements one message queue per thread. Other threads post messages, send ones that block until
 * the owner answers, and change timers and update regions, while only the owning thread peeks,
 * waits, reads status and runs hooks. One mutex guards the shared state, and the owner sleeps in
 * the system waiter, which is woken at most once per sleep. Peek serves native input and sent
 * messages first, then posted messages, quit, paint and due timers in that order. Status and Wait
 * report kinds of content as bits, separating what is queued now from what arrived since the last
 * look.
 */
#include "platform/messages/thread_message_queue.h"

#include <algorithm>
#include <cerrno>
#include <climits>

#include "platform/clock.h"
#include "platform/messages/window_table.h"

namespace platform {
namespace {

constexpr int64_t kNanosPerMilli = 1000000;

// A filter of 0 and 0 takes every message; otherwise both ends are inclusive.
bool InRange(uint32_t message, uint32_t filter_min, uint32_t filter_max) {
  if (filter_min == 0 && filter_max == 0) return true;
  return message >= filter_min && message <= filter_max;
}

// Slot of posted_counts_ for a message.
int KindSlot(uint32_t message) {
  // For example kChar falls in slot 0, kLButtonDown in slot 2 and kUser + 1 in slot 3.
  if (message >= kKeyDown && message <= kKeyLast) return 0;
  if (message == kMouseMove) return 1;
  if (message > kMouseMove && message <= kMouseLast) return 2;
  return 3;
}

// The status bit for each slot; plain posted messages report both post bits.
constexpr uint32_t kSlotBits[4] = {kQsKey, kQsMouseMove, kQsMouseButton, kQsPostMessage | kQsAllPostMessage};

// Closes the calling thread's queue when the thread ends.
struct QueueHolder {
  // Created on the thread's first Current call. Its destructor runs when that thread ends: it
  // closes the queue so waiting senders return, and removes the thread's windows from the table.
  std::shared_ptr<ThreadMessageQueue> queue = std::make_shared<ThreadMessageQueue>();
  ~QueueHolder() {
    queue->Close();
    WindowTable::Get().RemoveAllOf(queue.get());
  }
};

}  // namespace

const std::shared_ptr<ThreadMessageQueue>& ThreadMessageQueue::Current() {
  static thread_local QueueHolder holder;
  return holder.queue;
}

ThreadMessageQueue::ThreadMessageQueue() : waiter_(QueueWaiter::Create()) {
  owner_.Check("the owner half of a thread's message queue");  // made by its owner (Current)
}

ThreadMessageQueue::~ThreadMessageQueue() = default;

uint32_t ThreadMessageQueue::KindBits(uint32_t message) { return kSlotBits[KindSlot(message)]; }

void ThreadMessageQueue::WakeLocked() {
  // Wakes only an owner that is asleep and not yet signalled, which keeps the waiter's rule of at
  // most one Wake per Wait.
  if (!waiting_ || signalled_) return;
  signalled_ = true;
  waiter_->Wake();
}

bool ThreadMessageQueue::Post(const Message& message) {
  std::lock_guard lock(mutex_);
  if (closed_) return false;
  posted_.push_back(message);
  int slot = KindSlot(message.message);
  ++posted_counts_[slot];
  changed_bits_ |= kSlotBits[slot];
  WakeLocked();
  return true;
}

LResult ThreadMessageQueue::SendFromOtherThread(const Message& message) {
  // Shared so the record outlives its place in sent_ while this sender waits on it.
  auto sent = std::make_shared<Sent>();
  sent->message = message;
  std::unique_lock lock(mutex_);
  if (closed_) return 0;
  sent_.push_back(sent);
  changed_bits_ |= kQsSendMessage;
  WakeLocked();
  // Blocks the sending thread until the owner has run the procedure or Close has released it.
  sent_done_.wait(lock, [&] { return sent->done; });
  return sent->result;
}

void ThreadMessageQueue::DispatchSentMessages() {
  owner_.Check("the owner half of a thread's message queue");
  for (;;) {
    std::shared_ptr<Sent> sent;
    {
      std::lock_guard lock(mutex_);
      if (sent_.empty()) return;
      // Taken out under the lock and run without it, so the procedure can post, send or set timers
      // on this queue.
      sent = std::move(sent_.front());
      sent_.pop_front();
    }
    WindowTable::Entry entry;
    LResult result = 0;
    if (WindowTable::Get().Find(sent->message.window, &entry) && entry.procedure) {
      result = entry.procedure(sent->message.window, sent->message.message, sent->message.wparam,
                               sent->message.lparam);
    }
    std::lock_guard lock(mutex_);
    sent->result = result;
    sent->done = true;
    // Every waiting sender shares this condition, so all of them wake and each checks its own done
    // flag.
    sent_done_.notify_all();
  }
}

void ThreadMessageQueue::Close() {
  std::lock_guard lock(mutex_);
  closed_ = true;
  // Releases every blocked sender without running its message.
  for (auto& sent : sent_) sent->done = true;
  sent_.clear();
  posted_.clear();
  timers_.clear();
  update_.clear();
  sent_done_.notify_all();
}

void ThreadMessageQueue::SetTimer(WindowHandle window, uintptr_t id, uint32_t elapse_ms) {
  // A zero period becomes 1 ms, so a timer cannot come due again at once; 5 ms gives 5,000,000 ns.
  int64_t period = std::max<int64_t>(elapse_ms, 1) * kNanosPerMilli;
  int64_t due = PerformanceCounterNanos() + period;
  std::lock_guard lock(mutex_);
  auto it = std::find_if(timers_.begin(), timers_.end(),
                         [&](const Timer& t) { return t.window == window && t.id == id; });
  // Setting the same window and id again restarts that timer with the new period instead of adding
  // a second one.
  if (it == timers_.end()) {
    timers_.push_back(Timer{window, id, period, due, false});
  } else {
    *it = Timer{window, id, period, due, false};
  }
  // The owner may be blocked with a longer time-out than this timer allows.
  WakeLocked();
}

bool ThreadMessageQueue::KillTimer(WindowHandle window, uintptr_t id) {
  std::lock_guard lock(mutex_);
  auto it = std::find_if(timers_.begin(), timers_.end(),
                         [&](const Timer& t) { return t.window == window && t.id == id; });
  if (it == timers_.end()) return false;
  timers_.erase(it);
  return true;
}

void ThreadMessageQueue::Invalidate(WindowHandle window, const Rect& rect) {
  if (rect.IsEmpty()) return;
  std::lock_guard lock(mutex_);
  Rect& region = update_[window];
  // The region grows to the bounding box of both: {0,0,10,10} with {20,5,30,40} gives {0,0,30,40}.
  region = region.Union(rect);
  changed_bits_ |= kQsPaint;
  WakeLocked();
}

void ThreadMessageQueue::Validate(WindowHandle window, const Rect* rect) {
  std::lock_guard lock(mutex_);
  auto it = update_.find(window);
  if (it == update_.end()) return;
  // The region is kept as one bounding rectangle: it only shrinks when fully covered.
  if (!rect || it->second.Intersect(*rect) == it->second) update_.erase(it);
}

bool ThreadMessageQueue::UpdateRect(WindowHandle window, Rect* rect) {
  std::lock_guard lock(mutex_);
  auto it = update_.find(window);
  if (it == update_.end()) {
    if (rect) *rect = Rect{};
    return false;
  }
  if (rect) *rect = it->second;
  return true;
}

void ThreadMessageQueue::DropWindow(WindowHandle window) {
  std::lock_guard lock(mutex_);
  for (auto it = posted_.begin(); it != posted_.end();) {
    if (it->window == window) {
      // Keeps the per-kind counts equal to what posted_ holds; otherwise Status would report kinds
      // that are gone.
      --posted_counts_[KindSlot(it->message)];
      it = posted_.erase(it);
    } else {
      ++it;
    }
  }
  // Its timers and update region go too, so no timer or paint message is ever synthesised for a
  // window that is gone.
  std::erase_if(timers_, [&](const Timer& t) { return t.window == window; });
  update_.erase(window);
}

void ThreadMessageQueue::PostQuit(int exit_code) {
  owner_.Check("the owner half of a thread's message queue");
  std::lock_guard lock(mutex_);
  // Quit is a flag, not a queued message, so it is served after the posted messages; a second call
  // replaces the exit code.
  quit_pending_ = true;
  quit_code_ = exit_code;
  changed_bits_ |= kQsPostMessage | kQsAllPostMessage;
}

// A timer that has come due also sets the changed timer bit, once per due period, so it counts as
// new for Status and Wait.
uint32_t ThreadMessageQueue::CurrentBitsLocked(int64_t now_ns) {
  uint32_t bits = 0;
  for (int slot = 0; slot < 4; ++slot) {
    if (posted_counts_[slot]) bits |= kSlotBits[slot];
  }
  if (quit_pending_) bits |= kQsPostMessage | kQsAllPostMessage;
  if (!sent_.empty()) bits |= kQsSendMessage;
  if (!update_.empty()) bits |= kQsPaint;
  for (Timer& timer : timers_) {
    if (timer.due_ns > now_ns) continue;
    bits |= kQsTimer;
    if (!timer.reported) {
      timer.reported = true;
      changed_bits_ |= kQsTimer;
    }
  }
  return bits;
}

void ThreadMessageQueue::DrainNative() {
  // A drain that looks at the queue itself must not re-enter the native source.
  if (!native_drain_ || draining_) return;
  draining_ = true;
  native_drain_(native_context_);
  draining_ = false;
}

bool ThreadMessageQueue::Peek(Message* message, WindowHandle window, uint32_t filter_min,
                              uint32_t filter_max, bool remove) {
  owner_.Check("the owner half of a thread's message queue");
  // Native input is drained and sent messages are answered before any posted message is looked at,
  // even when the filter would exclude them.
  DrainNative();
  DispatchSentMessages();
  int64_t now = PerformanceCounterNanos();
  std::lock_guard lock(mutex_);
  // Any peek ends the newness of what is queued, whatever it returns.
  changed_bits_ = 0;
  // Pass 1: posted and input messages in arrival order.
  for (auto it = posted_.begin(); it != posted_.end(); ++it) {
    if ((window != 0 && it->window != window) || !InRange(it->message, filter_min, filter_max)) continue;
    *message = *it;
    if (remove) {
      // A removed input message that carries known key state becomes the thread's current key
      // state.
      if (it->keys.known) input_keys_ = it->keys;
      --posted_counts_[KindSlot(it->message)];
      posted_.erase(it);
    }
    return true;
  }
  // Pass 2: the quit request, once no posted message is left for this filter.
  if (quit_pending_ && window == 0 && InRange(kQuit, filter_min, filter_max)) {
    *message = Message{0, kQuit, static_cast<WParam>(quit_code_), 0, TickCount(), {}, {}};
    // Only a peek for all windows is offered quit, and removing it clears the request.
    if (remove) quit_pending_ = false;
    return true;
  }
  // Pass 3: paint, synthesised from the update regions; it stays until validated.
  if (InRange(kPaint, filter_min, filter_max)) {
    // Paint is never removed here, even with remove: only validating the region stops it.
    for (const auto& [handle, region] : update_) {
      if (window != 0 && handle != window) continue;
      *message = Message{handle, kPaint, 0, 0, TickCount(), {}, {}};
      return true;
    }
  }
  // Pass 4: the earliest due timer.
  if (InRange(kTimer, filter_min, filter_max)) {
    Timer* due = nullptr;
    for (Timer& timer : timers_) {
      if (timer.due_ns > now || (window != 0 && timer.window != window)) continue;
      if (!due || timer.due_ns < due->due_ns) due = &timer;
    }
    if (due) {
      *message = Message{due->window, kTimer, due->id, 0, TickCount(), {}, {}};
      if (remove) {
        // Rescheduled a full period from now, not from its due time, so each timer has at most one
        // message pending even after a late retrieval.
        due->due_ns = now + due->period_ns;
        due->reported = false;
      }
      return true;
    }
  }
  return false;
}

uint32_t ThreadMessageQueue::Status(uint32_t flags) {
  owner_.Check("the owner half of a thread's message queue");
  DrainNative();
  std::lock_guard lock(mutex_);
  uint32_t now_bits = CurrentBitsLocked(PerformanceCounterNanos());
  // Status clears every changed bit, also those outside flags. For example, a button message just
  // posted gives (kQsMouseButton << 16) | kQsMouseButton, and a second call gives only the high
  // half.
  uint32_t result = ((now_bits & flags) << 16) | (changed_bits_ & flags);
  changed_bits_ = 0;
  return result;
}

WaitResult ThreadMessageQueue::Wait(uint32_t timeout_ms, uint32_t wake_mask, uint32_t flags) {
  owner_.Check("the owner half of a thread's message queue");
  const int64_t start = PerformanceCounterNanos();
  // Any time-out other than kInfinite counts from the start of the call, not from each sleep.
  const int64_t deadline = timeout_ms == kInfinite ? INT64_MAX : start + int64_t{timeout_ms} * kNanosPerMilli;
  for (;;) {
    DrainNative();
    int64_t now = PerformanceCounterNanos();
    int64_t wake_at = deadline;
    {
      std::lock_guard lock(mutex_);
      uint32_t now_bits = CurrentBitsLocked(now);
      // With kWaitInputAvailable, anything matching that is queued counts; without it, only what
      // arrived since the last Peek or Status counts.
      if ((flags & kWaitInputAvailable) && (now_bits & wake_mask)) return WaitResult::kInput;
      if (changed_bits_ & wake_mask) return WaitResult::kInput;
      if (now >= deadline) return WaitResult::kTimeout;
      if (wake_mask & kQsTimer) {
        // Timers shorten the sleep only when the mask asks for them, so that their due time ends
        // it.
        for (const Timer& timer : timers_) wake_at = std::min(wake_at, timer.due_ns);
      }
      // Set under the lock, so a post after this point wakes the coming sleep or makes it return
      // at once.
      waiting_ = true;
    }
    int wait_ms = -1;
    if (wake_at != INT64_MAX) {
      int64_t left = std::max<int64_t>(wake_at - now, 0);
      // Rounded up to whole milliseconds so the sleep does not end just before the due time: 1.5
      // ms left gives 2 ms.
      wait_ms = static_cast<int>(std::min<int64_t>((left + kNanosPerMilli - 1) / kNanosPerMilli, INT_MAX));
    }
    // A wake that lands after the sleep ended leaves the next sleep short: the
    // loop then looks again, which is all a wake asks for.
    waiter_->Wait(wait_ms);
    std::lock_guard lock(mutex_);
    waiting_ = false;
    signalled_ = false;
  }
}

int ThreadMessageQueue::AddHook(MessageHook hook) {
  owner_.Check("the owner half of a thread's message queue");
  int id = next_hook_id_++;
  // Inserted at the front, so hooks run newest first.
  hooks_.insert(hooks_.begin(), {id, std::move(hook)});
  return id;
}

bool ThreadMessageQueue::RemoveHook(int hook_id) {
  owner_.Check("the owner half of a thread's message queue");
  return std::erase_if(hooks_, [&](const auto& h) { return h.first == hook_id; }) > 0;
}

bool ThreadMessageQueue::CallHooks(Message* message, int code) {
  owner_.Check("the owner half of a thread's message queue");
  // A hook may add or remove hooks: walk a copy.
  auto hooks = hooks_;
  for (auto& [id, hook] : hooks) {
    // The first hook that returns true consumes the message, and the older hooks are not called.
    if (hook(code, *message)) return true;
  }
  return false;
}

void ThreadMessageQueue::SetNativeSource(NativeDrain drain, void* context) {
  owner_.Check("the owner half of a thread's message queue");
  native_drain_ = drain;
  native_context_ = drain ? context : nullptr;
}

}  // namespace platform
