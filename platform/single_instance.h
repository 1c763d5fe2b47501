#pragma once

#include <string>
#include <string_view>

// One running copy per user: a named lock held until the process ends.
namespace platform {

enum class SingleInstanceResult {
  kAcquired,        // this process now holds the lock
  kAlreadyRunning,  // another process (or an earlier call of this one) holds it
  kFailed,          // the lock cannot be made; callers treat it as kAlreadyRunning
};

// Takes the lock `name`, one per user session. Once acquired it is never
// released: the system drops it when the process ends, however it ends. Programs
// started later do not inherit it. Each system holds it its own way: on Linux an
// flock on "<name>.lock" in a folder only this user owns and may write
// ($XDG_RUNTIME_DIR, else $XDG_CACHE_HOME or ~/.cache, else a 0700 folder
// "/tmp/<name>-<uid>" of this user's), never through a lock file that is not this
// user's own; on Windows a named mutex in the session's namespace.
SingleInstanceResult AcquireSingleInstanceLock(std::string_view name);

// What the lock of `name` is called by the system: the lock file's path on
// Linux (empty when no folder of this user's own can hold it), the mutex's name
// on Windows.
std::string SingleInstanceLockPath(std::string_view name);

}  // namespace platform
