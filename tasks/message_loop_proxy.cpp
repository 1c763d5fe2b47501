#include "tasks/message_loop_proxy.h"

#include "tasks/message_loop.h"

namespace nbase {

std::shared_ptr<MessageLoopProxy> MessageLoopProxy::Create(MessageLoop* target) {
  return std::shared_ptr<MessageLoopProxy>(new MessageLoopProxy(target, target->incoming_), Deleter());
}

bool MessageLoopProxy::PostTask(Closure task) { return PostTaskHelper(std::move(task), TimeDelta(), true); }

bool MessageLoopProxy::PostDelayedTask(Closure task, TimeDelta delay) {
  return PostTaskHelper(std::move(task), delay, true);
}

bool MessageLoopProxy::PostNonNestableTask(Closure task) {
  return PostTaskHelper(std::move(task), TimeDelta(), false);
}

bool MessageLoopProxy::PostNonNestableDelayedTask(Closure task, TimeDelta delay) {
  return PostTaskHelper(std::move(task), delay, false);
}

bool MessageLoopProxy::PostTaskHelper(Closure&& task, TimeDelta delay, bool nestable) {
  // A zero delay posts an immediate task. A refused task dies here, with the call.
  return incoming_->Post(std::move(task), delay, delay != TimeDelta(), nestable);
}

bool MessageLoopProxy::BelongsToCurrentThread() {
  MessageLoop* target = target_.load();
  return target && target == MessageLoop::current();
}

void MessageLoopProxy::WillDestroyCurrentMessageLoop() { target_.store(nullptr); }

void MessageLoopProxy::OnDestruct() {
  MessageLoop* target = target_.load();
  if (!target || target == MessageLoop::current()) {
    delete this;
    return;
  }
  // The task owns the proxy: running it, or destroying it unrun in the loop's
  // teardown, deletes the proxy on the loop's thread; it never leaks. When the loop
  // has closed its queue meanwhile, the refused task dies here and takes the proxy
  // with it. Kept until the post has returned: it may hold the last reference.
  std::shared_ptr<MessageLoopProxy> owner(this, [](MessageLoopProxy* p) { delete p; });
  Closure delete_task = [owner = std::move(owner)] {};
  incoming_->Post(Closure(delete_task), TimeDelta(), false, false);
}

}  // namespace nbase
