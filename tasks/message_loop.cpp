/*
 * Runs one thread's tasks. The pump calls DoWork, DoDelayedWork and DoIdleWork. DoWork drains the
 * shared incoming queue into work_queue_ with one swap and moves timed tasks into
 * delayed_work_queue_, whose top it treats as the next deadline. Non-nestable tasks met during a
 * nested run are held in deferred_non_nestable_queue_ until the outermost run is idle. run_state_
 * forms a stack of RunState records, one per nested Run, linked through RunInternal; Quit marks
 * the innermost record, and DoIdleWork turns that mark into a pump quit.
 */
#include "tasks/message_loop.h"

#include <cassert>

#include "tasks/default_message_pump.h"
#include "tasks/message_loop_proxy.h"
#include "tasks/time_ticks.h"
#include "tasks/win_ui_message_pump.h"

namespace nbase {
namespace {

thread_local MessageLoop* current_loop = nullptr;

// Bounds the destructor's rounds, so tasks whose destruction keeps posting delayed tasks cannot
// stall it forever.
constexpr int kMaxDestructionRounds = 100;

}  // namespace

MessageLoop::MessageLoop()
    : pump_(std::make_shared<DefaultMessagePump>()), incoming_(std::make_shared<IncomingTaskQueue>(pump_)) {
  assert(!current_loop && "one MessageLoop per thread");
  current_loop = this;
  // Created last, because the proxy shares incoming_, which the initialiser list has already
  // built.
  proxy_ = MessageLoopProxy::Create(this);
}

MessageLoop::~MessageLoop() {
  assert(current_loop == this && !run_state_);
  // Pass 1: destroy pending tasks; destroying one may post more, so go round again.
  for (int round = 0; round < kMaxDestructionRounds; ++round) {
    DeletePendingTasks();
    // Picks up tasks posted by the destructors just run. Rounds end once a pass finds no delayed
    // task.
    ReloadWorkQueue();
    if (!DeletePendingTasks()) break;
  }
  // Pass 2: tell the observers, refuse further posts and cut the proxy off.
  destruction_observers_.Notify([](DestructionObserver* o) { o->WillDestroyCurrentMessageLoop(); });
  TaskQueue leftover;
  // Every later post is refused. What was still queued comes back in leftover and is destroyed in
  // pass 3.
  incoming_->Close(leftover);
  // Clears the proxy's target: BelongsToCurrentThread then reports false, and OnDestruct deletes
  // the proxy at once.
  proxy_->WillDestroyCurrentMessageLoop();
  proxy_.reset();
  current_loop = nullptr;
  // Pass 3: release the pump and whatever the queues still hold, unrun.
  pump_.reset();
  leftover.clear();
  work_queue_.clear();
  deferred_non_nestable_queue_.clear();
  delayed_work_queue_ = {};
}

MessageLoop* MessageLoop::current() { return current_loop; }

void MessageLoop::PostTask(Closure task) { PostPendingTask(std::move(task), TimeDelta(), false, true); }

void MessageLoop::PostDelayedTask(Closure task, TimeDelta delay) {
  PostPendingTask(std::move(task), delay, true, true);
}

void MessageLoop::PostNonNestableTask(Closure task) { PostPendingTask(std::move(task), TimeDelta(), false, false); }

void MessageLoop::PostNonNestableDelayedTask(Closure task, TimeDelta delay) {
  PostPendingTask(std::move(task), delay, true, false);
}

void MessageLoop::PostPendingTask(Closure&& task, TimeDelta delay, bool delayed, bool nestable) {
  // The result is dropped, so a task refused after Close is destroyed here.
  incoming_->Post(std::move(task), delay, delayed, nestable);
}

void MessageLoop::AddToIncomingQueue(PendingTask&& task) { incoming_->Add(std::move(task)); }

void MessageLoop::ReplacePump(std::shared_ptr<MessagePump> pump, Type type) {
  // The incoming queue gets the pump first, so later posts wake the new pump.
  incoming_->ReplacePump(pump);
  pump_ = std::move(pump);
  type_ = type;
}

void MessageLoop::Run() { RunWithDispatcher(nullptr); }

void MessageLoop::RunWithDispatcher(Dispatcher* dispatcher) {
  RunState state;
  // Depth 1 is the outermost run, the only depth where non-nestable tasks run.
  state.run_depth = run_state_ ? run_state_->run_depth + 1 : 1;
  state.dispatcher = dispatcher;
  RunInternal(&state);
}

void MessageLoop::RunInternal(RunState* state) {
  RunState* previous = run_state_;
  run_state_ = state;
  // Only a UI pump receives the dispatcher; every other pump ignores it.
  auto* ui_pump = type_ == kUIMessageLoop ? dynamic_cast<WinUIMessagePump*>(pump_.get()) : nullptr;
  if (ui_pump && state->dispatcher) {
    ui_pump->RunWithDispatcher(this, state->dispatcher);
  } else {
    pump_->Run(this);
  }
  // Brings back the outer run's depth and quit flag.
  run_state_ = previous;
}

void MessageLoop::Quit() {
  // Outside any run there is nothing to quit.
  if (run_state_) run_state_->quit_received = true;
}

void MessageLoop::ReloadWorkQueue() {
  if (work_queue_.empty()) incoming_->TakeAll(work_queue_);
}

void MessageLoop::AddToDelayedWorkQueue(PendingTask&& task) {
  // The stamp lets DoWork recognise the task it has just pushed.
  task.sequence_num = static_cast<int32_t>(next_sequence_num_++);
  delayed_work_queue_.push(std::move(task));
}

bool MessageLoop::DeferOrRunPendingTask(PendingTask&& task) {
  if (task.nestable || run_state_->run_depth == 1) {
    RunTask(task);
    return true;
  }
  deferred_non_nestable_queue_.push(std::move(task));
  return false;
}

void MessageLoop::RunTask(PendingTask& task) {
  // A pump nested inside the task (a modal loop) must not run this loop's tasks.
  nestable_tasks_allowed_ = false;
  task_observers_.Notify([](TaskObserver* o) { o->WillProcessTask(); });
  if (task.closure) task.closure();
  task_observers_.Notify([](TaskObserver* o) { o->DidProcessTask(); });
  nestable_tasks_allowed_ = true;
}

bool MessageLoop::DoWork() {
  // Refused while a task runs, so a pump nested inside that task does not take this loop's tasks.
  if (!nestable_tasks_allowed_) return false;
  for (;;) {
    ReloadWorkQueue();
    if (work_queue_.empty()) return false;
    while (!work_queue_.empty()) {
      PendingTask& front = work_queue_.front();
      if (front.deadline) {
        AddToDelayedWorkQueue(work_queue_.pop());
        const PendingTask& top = delayed_work_queue_.top();
        // The new task is at the top, so its deadline is now the earliest and the pump must wake
        // for it. For example, after a push that left next_sequence_num_ at 8, a top with sequence
        // 7 is the new task.
        if (top.sequence_num == static_cast<int32_t>(next_sequence_num_ - 1)) {
          pump_->ScheduleDelayedWork(top.deadline);
        }
      } else if (front.nestable || run_state_->run_depth == 1) {
        // Run in place: the work queue cannot change while a task runs (DoWork
        // refuses to run nested), so the reference stays valid.
        RunTask(front);
        work_queue_.drop_front();
        return true;
      } else {
        // Waits for DoIdleWork at depth 1.
        deferred_non_nestable_queue_.push(work_queue_.pop());
      }
    }
  }
}

bool MessageLoop::DoDelayedWork(int64_t* next_delayed_work_time) {
  if (!nestable_tasks_allowed_ || delayed_work_queue_.empty()) {
    // 0 tells the pump there is no timed wake-up. Resetting recent_time_ makes the next check read
    // the clock.
    recent_time_ = 0;
    *next_delayed_work_time = 0;
    return false;
  }
  int64_t deadline = delayed_work_queue_.top().deadline;
  // recent_time_ caches the last clock reading: a deadline of 100 with a cached 150 is due without
  // calling Now.
  if (deadline > recent_time_) {
    recent_time_ = TimeTicks::Now();
    if (deadline > recent_time_) {
      *next_delayed_work_time = deadline;
      return false;
    }
  }
  // The const_cast moves out of top(). The pop follows at once, so the heap never compares the
  // moved-from task.
  PendingTask task = std::move(const_cast<PendingTask&>(delayed_work_queue_.top()));
  delayed_work_queue_.pop();
  if (!delayed_work_queue_.empty()) *next_delayed_work_time = delayed_work_queue_.top().deadline;
  // In a nested run, a due non-nestable task is deferred and counts as no work.
  return DeferOrRunPendingTask(std::move(task));
}

bool MessageLoop::DoIdleWork() {
  // Deferred tasks run one per call and only at the outermost depth.
  if (run_state_->run_depth == 1 && !deferred_non_nestable_queue_.empty()) {
    PendingTask task = deferred_non_nestable_queue_.pop();
    RunTask(task);
    return true;
  }
  // A quit takes effect only here: DoWork and DoDelayedWork found nothing, and no deferred task is
  // left.
  if (run_state_->quit_received) pump_->Quit();
  return false;
}

bool MessageLoop::DeletePendingTasks() {
  while (!work_queue_.empty()) {
    PendingTask task = work_queue_.pop();
    // Immediate tasks die as they are popped. Delayed ones join the heap and are destroyed with it
    // below.
    if (task.deadline) AddToDelayedWorkQueue(std::move(task));
  }
  while (!deferred_non_nestable_queue_.empty()) deferred_non_nestable_queue_.pop();
  bool had_delayed = !delayed_work_queue_.empty();
  while (!delayed_work_queue_.empty()) {
    // Each task is destroyed before the next pop, so anything its destructor posts goes to the
    // incoming queue.
    PendingTask task = std::move(const_cast<PendingTask&>(delayed_work_queue_.top()));
    delayed_work_queue_.pop();
  }
  return had_delayed;
}

}  // namespace nbase
