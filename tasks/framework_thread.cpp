/*
 * Runs a MessageLoop either on a thread that StartWithLoop starts or on the caller's own thread
 * through RunOnCurrentThreadWithLoop. Run builds the loop for loop_type_ and publishes it under
 * loop_lock_. It signals started_ after Init, runs until quit, then calls Cleanup and tears
 * everything down. Stop posts a quit task under the same lock and then calls Close. Run clears
 * message_loop_ under that lock before deleting the loop, so Stop never posts to a loop being
 * destroyed.
 */
#include "tasks/framework_thread.h"

#include "tasks/io_message_loop.h"
#include "tasks/thread_manager.h"
#include "tasks/ui_message_loop.h"
#include "tasks/win_io_message_pump.h"
#include "tasks/win_ui_message_pump.h"

namespace nbase {
namespace {

// Per-thread record: Run creates it on first entry and deletes it at its end. Only this file sets
// it, so GetTlsData returns null on any thread not inside Run.
thread_local ThreadTlsData* tls_data = nullptr;

}  // namespace

FrameworkThread::FrameworkThread(const char* name) : name_(name ? name : "") {}

FrameworkThread::~FrameworkThread() {
  Stop();
  name_.clear();
  factory_.reset();
}

ThreadTlsData* FrameworkThread::GetTlsData() { return tls_data; }

bool FrameworkThread::StartWithLoop(MessageLoop::Type type, Dispatcher* dispatcher) {
  // A loop already exists, so a second start does nothing and reports success.
  if (message_loop()) return true;
  // A body whose loop ended by itself may still be finishing and reads the
  // fields below: join it before they change.
  Close();
  loop_type_ = type;
  dispatcher_ = dispatcher;
  if (!Create()) return false;
  // Blocks until Run has built the loop, published it and finished Init.
  started_.Wait();
  running_ = true;
  return true;
}

void FrameworkThread::RunOnCurrentThreadWithLoop(MessageLoop::Type type, Dispatcher* dispatcher) {
  loop_type_ = type;
  dispatcher_ = dispatcher;
  running_ = true;
  Run();
}

void FrameworkThread::Stop() {
  if (!running_) return;
  {
    std::lock_guard lock(loop_lock_);
    MessageLoop* loop = message_loop();
    // stopping_ keeps repeated Stop calls from posting more than one quit task. The loop pointer
    // is read under loop_lock_, which Run also holds while clearing it.
    if (!stopping_ && loop) {
      stopping_ = true;
      loop->PostNonNestableTask(ToWeakCallback([] {
        // Runs on the loop's thread, so current() is that loop. Being non-nestable, it waits until
        // the run is back at depth 1.
        if (MessageLoop* current = MessageLoop::current()) current->Quit();
      }));
    }
  }
  Close();
  running_ = false;
  stopping_ = false;
}

std::unique_ptr<MessageLoop> FrameworkThread::CreateLoop() {
  switch (loop_type_) {
    case MessageLoop::kCustomMessageLoop:
      // A custom loop without a factory falls through to a default MessageLoop.
      if (factory_) return factory_->CreateMessageLoop();
      break;
    case MessageLoop::kIOMessageLoop: {
      auto loop = std::make_unique<IOMessageLoop>();
      loop->ReplacePump(std::make_shared<WinIOMessagePump>(), MessageLoop::kIOMessageLoop);
      return loop;
    }
    case MessageLoop::kUIMessageLoop: {
      auto loop = std::make_unique<UIMessageLoop>();
      loop->ReplacePump(std::make_shared<WinUIMessagePump>(), MessageLoop::kUIMessageLoop);
      return loop;
    }
    default:
      break;
  }
  return std::make_unique<MessageLoop>();
}

void FrameworkThread::Run() {
  // Kept if the thread already has one.
  if (!tls_data) tls_data = new ThreadTlsData{this, 0, -1};
  thread_id_ = CurrentThreadId();
  std::unique_ptr<MessageLoop> loop = CreateLoop();
  {
    std::lock_guard lock(loop_lock_);
    message_loop_ = loop.get();
  }
  Init();
  started_.Signal();
  loop->RunWithDispatcher(dispatcher_);
  Cleanup();
  // A Cleanup that forgot to unregister must not leave the registry pointing at
  // a loop that is about to be deleted.
  while (tls_data->managed > 0) ThreadManager::UnregisterThread();
  {
    std::lock_guard lock(loop_lock_);
    message_loop_ = nullptr;
  }
  loop.reset();
  // The factory is released only for custom loops, the only kind it builds.
  if (loop_type_ == MessageLoop::kCustomMessageLoop) factory_.reset();
  thread_id_ = 0;
  delete tls_data;
  tls_data = nullptr;
}

}  // namespace nbase
