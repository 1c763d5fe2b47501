/*
 * Keeps registry writes that met a locked store and retries them on the misc thread. Each
 * handed-over value's "key\name" label sits in a shared, mutex-guarded pending list from hand-over
 * until its last Try ends, written or given up.
 */
#include "installer/shell/registry_write_retry.h"

#include <algorithm>
#include <mutex>

#include "platform/diagnostics_log.h"
#include "platform/registry_key.h"
#include "platform/utf.h"
#include "tasks/thread_id.h"
#include "tasks/thread_manager.h"

namespace {

// At most 30 tries one second apart, each waiting up to 250 ms for the lock: about 29 s of delays
// plus up to 7.5 s of lock waits in all.
constexpr int kTries = 30;
constexpr int kRetryDelayMs = 1000;
// Each try waits for the lock this long: the misc thread also runs the
// download and setup jobs, which must not stall behind a locked store.
constexpr int kLockWaitPerTryMs = 250;

struct Write {
  std::string key;
  std::string name;
  std::string text;
  std::string Label() const { return key + "\\" + name; }
};

std::mutex& PendingLock() {
  // Allocated once and never freed, so the lock and the list are never destroyed during static
  // destruction at exit.
  static auto* lock = new std::mutex();
  return *lock;
}

std::vector<std::string>& Pending() {
  static auto* pending = new std::vector<std::string>();
  return *pending;
}

// Removes only the first equal label, so a value handed over twice stays listed until both of its
// jobs end.
void Forget(const std::string& label) {
  std::lock_guard<std::mutex> hold(PendingLock());
  auto& pending = Pending();
  if (auto it = std::find(pending.begin(), pending.end(), label); it != pending.end()) pending.erase(it);
}

void Try(const Write& write, int tries_left) {
  // The lock wait is set per thread, so the misc thread's own wait is restored before anything
  // else runs on it.
  const int saved_wait = platform::RegistryLockWaitForThisThread();
  platform::SetRegistryLockWaitForThisThread(kLockWaitPerTryMs);
  platform::RegStatus status = platform::RegStatus::kOk;
  platform::RegistryKey key = platform::RegistryKey::Create(platform::RegistryHive::kCurrentUser, write.key, &status);
  if (status == platform::RegStatus::kOk) status = key.WriteString(write.name, write.text);
  platform::SetRegistryLockWaitForThisThread(saved_wait);

  // A busy store reposts with one try fewer; the label stays pending only when that post succeeds,
  // otherwise the write is given up below.
  if (status == platform::RegStatus::kBusy && tries_left > 1 &&
      nbase::ThreadManager::PostDelayedTask(nbase::kThreadGlobalMisc, [write, tries_left] { Try(write, tries_left - 1); },
                                            nbase::TimeDelta::FromMilliseconds(kRetryDelayMs))) {
    return;
  }
  Forget(write.Label());
  if (status == platform::RegStatus::kOk) {
    platform::LogDiagnostic("registry: written after the store's lock: ", write.Label());
  } else {
    platform::LogDiagnostic("registry: not written: ", write.Label(), "=", write.text, " (status ",
                            static_cast<int>(status), ")");
  }
}

}  // namespace

void RetryRegistryWriteLater(const std::u16string& key_path, const std::u16string& name,
                             const std::u16string& text) {
  const Write write{platform::Utf16ToUtf8(key_path), platform::Utf16ToUtf8(name), platform::Utf16ToUtf8(text)};
  {
    std::lock_guard<std::mutex> hold(PendingLock());
    Pending().push_back(write.Label());
  }
  platform::LogDiagnostic("registry: store locked, ", write.Label(), " to be written later");
  if (!nbase::ThreadManager::PostTask(nbase::kThreadGlobalMisc, [write] { Try(write, kTries); })) {
    Forget(write.Label());
    platform::LogDiagnostic("registry: not written: ", write.Label(), "=", write.text, " (no worker thread)");
  }
}

std::vector<std::string> PendingRegistryWrites() {
  std::lock_guard<std::mutex> hold(PendingLock());
  return Pending();
}
