/*
 * Checks that a registry write meeting a locked user store fails fast for the caller, is listed as
 * pending, and lands on the misc thread once the lock is released, with both log lines present.
 */
#include "installer/shell/registry_write_retry.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "installer/shell/misc_thread.h"
#include "installer/shell/registry_strings.h"
#include "platform/registry_key.h"
#include "tasks/thread_id.h"
#include "test_support/scoped_child.h"
#include "test_support/scoped_diagnostics_log.h"
#include "test_support/temp_user_hive.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A thread that may not wait meets a locked store: the write is handed to the
// misc thread, which keeps trying and lands it once the lock is gone.
TEST(RegistryWriteRetryTest, WriteToALockedStoreLandsOnceTheLockGoes) {
  TempUserHive hive;
  test_support::ScopedDiagnosticsLog log(hive.folder() / "diagnostics.log");
  // The retries are posted to kThreadGlobalMisc, so that thread must be running with a loop before
  // the write.
  MiscThread misc("Global Misc Thread", nbase::kThreadGlobalMisc);
  misc.StartWithLoop(nbase::MessageLoop::kDefaultMessageLoop);
  test_support::StoreLockHolder lock(platform::RegistryHiveFile(platform::RegistryHive::kCurrentUser));
  ASSERT_TRUE(lock.held());

  // A 50 ms wait makes WriteRegString give up at once on the busy store, returning 1 and handing
  // the value over.
  platform::SetRegistryLockWaitForThisThread(50);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(WriteRegString(kAppInfoKey, u"InstallerPath", u"/opt/zorv lumora"), 1);
  EXPECT_TRUE(ReadRegString(kAppInfoKey, u"InstallerPath").empty());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << "the caller waited on the lock";
  const std::string label = "Software\\zorv\\lumora\\AppInfo\\InstallerPath";
  // The label joins kAppInfoKey and the value name with a backslash.
  EXPECT_EQ(PendingRegistryWrites(), std::vector<std::string>{label});

  lock.Release();
  // Polls every 20 ms for up to 20 s, well beyond the first one-second retry delay.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!PendingRegistryWrites().empty() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_TRUE(PendingRegistryWrites().empty());
  EXPECT_EQ(ReadRegString(kAppInfoKey, u"InstallerPath"), u"/opt/zorv lumora");
  platform::SetRegistryLockWaitForThisThread(10000);
  // Try logs success only after taking the label off the pending list, so the misc thread is
  // stopped before the log is read.
  misc.Stop();
  const std::string text = ReadAll(hive.folder() / "diagnostics.log");
  EXPECT_NE(text.find("registry: store locked, " + label + " to be written later"), std::string::npos) << text;
  EXPECT_NE(text.find("registry: written after the store's lock: " + label), std::string::npos) << text;
}

}  // namespace
