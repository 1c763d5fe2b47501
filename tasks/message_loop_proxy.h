#pragma once

#include <atomic>
#include <memory>

#include "tasks/closure.h"
#include "tasks/incoming_task_queue.h"
#include "tasks/support_weak_callback.h"
#include "tasks/time_delta.h"

// A shared handle for posting to one MessageLoop from any thread. Once the loop is
// being destroyed every post reports false. The last reference may be dropped on
// any thread; the proxy itself then dies on its loop's thread.
namespace nbase {

class MessageLoop;

class MessageLoopProxy : public SupportWeakCallback {
 public:
  // The shared reference's deleter is the deferred deletion below.
  static std::shared_ptr<MessageLoopProxy> Create(MessageLoop* target);

  MessageLoopProxy(const MessageLoopProxy&) = delete;
  MessageLoopProxy& operator=(const MessageLoopProxy&) = delete;

  // False when the loop is gone (the task is dropped). A zero delay posts an
  // immediate task.
  virtual bool PostTask(Closure task);
  virtual bool PostDelayedTask(Closure task, TimeDelta delay);
  virtual bool PostNonNestableTask(Closure task);
  virtual bool PostNonNestableDelayedTask(Closure task, TimeDelta delay);
  virtual bool BelongsToCurrentThread();
  // Called by the target loop's destructor.
  virtual void WillDestroyCurrentMessageLoop();

 protected:
  MessageLoopProxy(MessageLoop* target, std::shared_ptr<IncomingTaskQueue> incoming)
      : incoming_(std::move(incoming)), target_(target) {}
  ~MessageLoopProxy() override = default;
  // Runs when the last shared reference goes.
  virtual void OnDestruct();

 private:
  bool PostTaskHelper(Closure&& task, TimeDelta delay, bool nestable);

  struct Deleter {
    void operator()(MessageLoopProxy* proxy) const { proxy->OnDestruct(); }
  };

  // The loop's incoming queue: posting takes only its lock, and once the loop
  // closes it every post is refused, so no post can reach a loop being destroyed.
  const std::shared_ptr<IncomingTaskQueue> incoming_;
  // The loop, for BelongsToCurrentThread; null once it is being destroyed.
  std::atomic<MessageLoop*> target_;
};

}  // namespace nbase
