#include "installer/install_job.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>

#include "installer/shell/misc_thread.h"
#include "tasks/support_weak_callback.h"
#include "tasks/waitable_event.h"

namespace {

class InstallJobTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui_.StartWithLoop(nbase::MessageLoop::kDefaultMessageLoop);
    misc_.StartWithLoop(nbase::MessageLoop::kDefaultMessageLoop);
  }
  void TearDown() override {
    misc_.Stop();
    ui_.Stop();
  }
  // Runs `task` on the thread and waits until it has run.
  static bool RunOn(int thread, std::function<void()> task) {
    auto done = std::make_shared<nbase::WaitableEvent>();
    nbase::ThreadManager::PostTask(thread, [task, done] {
      task();
      done->Signal();
    });
    return done->TimedWait(10000);
  }

  MiscThread ui_{"MainThread", nbase::kThreadUI};
  MiscThread misc_{"Global Misc Thread", nbase::kThreadGlobalMisc};
};

struct Owner : public nbase::SupportWeakCallback {};

// The work runs on the misc thread; its result reaches the owner's thread as
// a value.
TEST_F(InstallJobTest, ResultIsHandedBackToTheUiThreadAsAValue) {
  auto owner = std::make_unique<Owner>();
  nbase::WaitableEvent delivered;
  std::atomic<int> work_thread{-1}, deliver_thread{-1};
  std::string result;
  RunJobAndReply(
      owner->GetWeakFlag(),
      [&work_thread] {
        work_thread = nbase::ThreadManager::QueryThreadId();
        return std::string("outcome");
      },
      [&](const std::string& value) {
        deliver_thread = nbase::ThreadManager::QueryThreadId();
        result = value;
        delivered.Signal();
      });
  ASSERT_TRUE(delivered.TimedWait(10000));
  EXPECT_EQ(work_thread, nbase::kThreadGlobalMisc);
  EXPECT_EQ(deliver_thread, nbase::kThreadUI);
  EXPECT_EQ(result, "outcome");
  ASSERT_TRUE(RunOn(nbase::kThreadUI, [&owner] { owner.reset(); }));
}

// An owner that is gone by the time the work ends gets nothing.
TEST_F(InstallJobTest, NoResultReachesAnOwnerThatIsGone) {
  auto owner = std::make_unique<Owner>();
  nbase::WaitableEvent working, release;
  std::atomic<bool> delivered{false};
  RunJobAndReply(
      owner->GetWeakFlag(),
      [&] {
        working.Signal();
        release.TimedWait(10000);
        return 1;
      },
      [&delivered](int) { delivered = true; });
  ASSERT_TRUE(working.TimedWait(10000));
  ASSERT_TRUE(RunOn(nbase::kThreadUI, [&owner] { owner.reset(); }));
  release.Signal();
  // The job has posted its reply once a later misc task runs; the reply has
  // been handled once a later UI task runs.
  ASSERT_TRUE(RunOn(nbase::kThreadGlobalMisc, [] {}));
  ASSERT_TRUE(RunOn(nbase::kThreadUI, [] {}));
  EXPECT_FALSE(delivered);
}

}  // namespace
