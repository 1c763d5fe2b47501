#pragma once

#include <string>

// A tmpfs mounted on `folder` for the life of the object (Linux, as root only);
// mounted() is false where mounting is not allowed, and the test then skips its case.
class ScopedTmpfs {
 public:
  ScopedTmpfs(const std::string& folder, const char* size, bool read_only = false);
  ~ScopedTmpfs();
  ScopedTmpfs(const ScopedTmpfs&) = delete;
  ScopedTmpfs& operator=(const ScopedTmpfs&) = delete;
  bool mounted() const { return mounted_; }
  // Whether this process may mount one at all (root on Linux; never on Windows).
  static bool MountingAllowed();
  // Why it is not mounted (empty when it is).
  const std::string& error() const { return error_; }

 private:
  std::string folder_;
  bool mounted_ = false;
  std::string error_;
};

// Mounting takes root on Linux: elsewhere the test is skipped, saying so; as
// root (how CI runs) a mount that fails fails the test instead of skipping it unseen.
#define SKIP_OR_FAIL_UNLESS_MOUNTED(tmpfs)                                                       \
  do {                                                                                         \
    if (!(tmpfs).mounted()) {                                                                  \
      if (!ScopedTmpfs::MountingAllowed()) {                                                   \
        GTEST_SKIP() << "needs a file system of its own: " << (tmpfs).error();                 \
      }                                                                                        \
      FAIL() << "mounting a file system of its own failed as root: " << (tmpfs).error();       \
    }                                                                                          \
  } while (false)
