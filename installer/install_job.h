#pragma once

#include <memory>
#include <utility>

#include "tasks/thread_id.h"
#include "tasks/thread_manager.h"
#include "tasks/weak_callback.h"

// Runs `work` on kThreadGlobalMisc and hands its result, as a value, to
// `deliver` on kThreadUI, unless `owner` has expired by then (its result is
// then dropped). `work` sees only what it captured: copies of the data it
// needs, never the object the flag guards, so the owner's fields are never
// shared with the worker. `deliver` may use the owner: it runs on the owner's
// thread after the flag was checked there.
template <typename Work, typename Deliver>
void RunJobAndReply(const std::shared_ptr<nbase::WeakFlag>& owner, Work work, Deliver deliver) {
  std::weak_ptr<nbase::WeakFlag> flag = owner;
  nbase::ThreadManager::PostTask(nbase::kThreadGlobalMisc, [flag, work = std::move(work),
                                                           deliver = std::move(deliver)]() mutable {
    if (flag.expired()) return;  // nobody is left to take the result
    auto result = work();
    nbase::ThreadManager::PostTask(
        nbase::kThreadUI, nbase::WeakCallback<nbase::Closure>(
                              flag, [deliver, result = std::move(result)] { deliver(result); }));
  });
}
