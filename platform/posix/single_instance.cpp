#include "platform/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>

#include "platform/diagnostics_log.h"
#include "platform/file_system.h"
#include "platform/special_folders.h"

namespace platform {

namespace {

// A folder for the lock: this user's own, nobody else may write in it. A lock
// in a folder others can write in can be taken first, or planted, by them.
bool IsPrivateFolder(const std::string& folder) {
  std::optional<PathAttributes> attributes = GetPathAttributes(folder);
  return attributes && attributes->is_folder && !attributes->others_may_write;
}

// The last resort without a runtime or cache folder: "/tmp/<name>-<uid>", made
// 0700 by this user. Not a link, and nobody else's.
bool MakePrivateTmpFolder(const std::string& folder) {
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st;
  return lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
         (st.st_mode & 077) == 0;
}

}  // namespace

std::string SingleInstanceLockPath(std::string_view name) {
  std::string safe(name);
  for (char& c : safe) {
    if (c == '/') c = '_';
  }
  const std::string file = safe + ".lock";
  if (const char* runtime = getenv("XDG_RUNTIME_DIR"); runtime != nullptr && runtime[0] == '/') {
    if (IsPrivateFolder(runtime)) return JoinPath(runtime, file);
    LogDiagnostic("single instance: ", runtime, " is not this user's own: not used for the lock");
  }
  if (std::string home = HomeFolder(); !home.empty()) {
    const char* cache_variable = getenv("XDG_CACHE_HOME");
    std::string cache = cache_variable != nullptr && cache_variable[0] == '/' ? cache_variable : home + "/.cache";
    if (!IsFolder(cache)) mkdir(cache.c_str(), 0700);
    if (IsPrivateFolder(cache)) return JoinPath(cache, file);
  }
  std::string folder = "/tmp/" + safe + "-" + std::to_string(geteuid());
  if (MakePrivateTmpFolder(folder)) return JoinPath(folder, file);
  LogDiagnostic("single instance: no folder of this user's own for the lock");
  return {};
}

SingleInstanceResult AcquireSingleInstanceLock(std::string_view name) {
  std::string path = SingleInstanceLockPath(name);
  if (path.empty()) return SingleInstanceResult::kFailed;
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return SingleInstanceResult::kFailed;
  // Only a lock file of this user's counts: someone else's could be held by them forever.
  struct stat st;
  if (fstat(fd, &st) != 0 || st.st_uid != geteuid() || !S_ISREG(st.st_mode)) {
    LogDiagnostic("single instance: ", path, " is not this user's own file: not used");
    close(fd);
    return SingleInstanceResult::kFailed;
  }
  int rc;
  do {
    rc = flock(fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    bool busy = errno == EWOULDBLOCK;
    close(fd);
    return busy ? SingleInstanceResult::kAlreadyRunning : SingleInstanceResult::kFailed;
  }
  // The descriptor stays open, and so the lock held, for the life of the process.
  return SingleInstanceResult::kAcquired;
}

}  // namespace platform
