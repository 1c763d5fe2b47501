#include "platform/single_instance.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/tests/test_support.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

class SingleInstanceTest : public ::testing::Test {
 protected:
  SingleInstanceTest() : runtime_env_("XDG_RUNTIME_DIR", dir_.path().string()) {}
  std::vector<std::string> Env() const { return {"XDG_RUNTIME_DIR=" + dir_.path().string()}; }
  test::RunResult TryInChild(const std::string& name) {
    return test::RunHelper(test::HelperPath(), {"lock", name}, Env());
  }

  test::TempDir dir_;
  test::ScopedEnv runtime_env_;
};

// The lock lives in a folder only this user owns and may write: the runtime
// folder, else the cache folder; never in one other users may write in.
TEST_F(SingleInstanceTest, LockFileLocation) {
  const fs::path cache = dir_.path() / "cache";
  test::ScopedEnv cache_env("XDG_CACHE_HOME", cache.string());
  EXPECT_EQ(SingleInstanceLockPath("zorvLumoraInstaller"), (dir_.path() / "zorvLumoraInstaller.lock").string());
  {
    test::ScopedEnv no_runtime("XDG_RUNTIME_DIR", "");
    EXPECT_EQ(SingleInstanceLockPath("a/b"), (cache / "a_b.lock").string());
    EXPECT_EQ(fs::status(cache).permissions(), fs::perms::owner_all) << "made private";
  }
  fs::path shared = dir_.path() / "shared";
  fs::create_directories(shared);
  fs::permissions(shared, fs::perms::all);
  test::ScopedEnv shared_runtime("XDG_RUNTIME_DIR", shared.string());
  EXPECT_EQ(SingleInstanceLockPath("a/b"), (cache / "a_b.lock").string());
}

// Another user who takes the old shared lock file first (and holds it) no
// longer makes this user's copy look like it is running; a lock file of
// someone else's in the lock's place is never used.
TEST_F(SingleInstanceTest, OtherUsersCannotHoldTheLock) {
  const std::string name = "lumora-test-foreign";
  test::ScopedEnv no_runtime("XDG_RUNTIME_DIR", "");
  test::ScopedEnv cache_env("XDG_CACHE_HOME", (dir_.path() / "cache").string());
  const std::string shared_lock = "/tmp/" + name + "-" + std::to_string(geteuid()) + ".lock";
  int planted = open(shared_lock.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW, 0644);
  ASSERT_GE(planted, 0);
  ASSERT_EQ(flock(planted, LOCK_EX | LOCK_NB), 0);
  EXPECT_EQ(AcquireSingleInstanceLock(name), SingleInstanceResult::kAcquired);
  close(planted);
  unlink(shared_lock.c_str());

  if (geteuid() != 0) {
    std::printf("[  NOTE    ] a lock file owned by another user needs root to make: left out\n");
    return;
  }
  const std::string other = "lumora-test-owned";
  const fs::path lock = dir_.path() / (other + ".lock");
  std::ofstream(lock) << "";
  ASSERT_EQ(chown(lock.c_str(), 65534, 65534), 0);
  test::ScopedEnv runtime("XDG_RUNTIME_DIR", dir_.path().string());
  EXPECT_EQ(AcquireSingleInstanceLock(other), SingleInstanceResult::kFailed);
}

// This process holds the lock; other processes are refused until it is gone.
TEST_F(SingleInstanceTest, HeldForTheLifeOfTheProcess) {
  const std::string name = "lumora-test-held";
  EXPECT_EQ(TryInChild(name).out, "acquired\n");  // free again once that child ended
  ASSERT_EQ(AcquireSingleInstanceLock(name), SingleInstanceResult::kAcquired);
  EXPECT_EQ(AcquireSingleInstanceLock(name), SingleInstanceResult::kAlreadyRunning);
  test::RunResult second = TryInChild(name);
  EXPECT_EQ(second.code, 1);
  EXPECT_EQ(second.out, "running\n");
}

// A holder killed with SIGKILL frees the lock with it.
TEST_F(SingleInstanceTest, FreedWhenTheHolderIsKilled) {
  const std::string name = "lumora-test-killed";
  auto marker = dir_.path() / "holder-ready";
  int holder = test::StartChild(test::HelperPath(), {"lock", name, marker.string()}, Env());
  ASSERT_GT(holder, 0);
  ASSERT_TRUE(test::WaitForFile(marker));
  EXPECT_EQ(TryInChild(name).out, "running\n");
  EXPECT_EQ(AcquireSingleInstanceLock(name), SingleInstanceResult::kAlreadyRunning);

  kill(holder, SIGKILL);
  EXPECT_EQ(test::WaitChild(holder), 128 + SIGKILL);
  EXPECT_EQ(TryInChild(name).out, "acquired\n");
  EXPECT_EQ(AcquireSingleInstanceLock(name), SingleInstanceResult::kAcquired);
}

TEST_F(SingleInstanceTest, UnusableLockFileFails) {
  fs::create_directory(dir_.path() / "lumora-test-failed.lock");  // no file can be made there
  EXPECT_EQ(AcquireSingleInstanceLock("lumora-test-failed"), SingleInstanceResult::kFailed);
}

}  // namespace
}  // namespace platform
