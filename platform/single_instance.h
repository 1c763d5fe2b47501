#pragma once

#include <string>
#include <string_view>

// One running copy per user: a named lock held until the process ends.
namespace platform {

enum class SingleInstanceResult {
  kAcquired,        // this process now holds the lock
  kAlreadyRunning,  // another process (or an earlier call of this one) holds it
  kFailed,          // the lock file cannot be made; callers treat it as kAlreadyRunning
};

// Takes the lock `name`: an flock on "<name>.lock" in a folder only this user
// owns and may write ($XDG_RUNTIME_DIR, else the cache folder $XDG_CACHE_HOME or
// ~/.cache, else a 0700 folder "/tmp/<name>-<uid>" of this user's); a lock file
// that is not this user's own is never used. Once acquired it is never released:
// the system drops it when the process ends, however it ends (also by
// SIGKILL). Programs started later do not inherit it.
SingleInstanceResult AcquireSingleInstanceLock(std::string_view name);

// The lock file that AcquireSingleInstanceLock uses for `name`; empty when no
// folder of this user's own can hold it.
std::string SingleInstanceLockPath(std::string_view name);

}  // namespace platform
