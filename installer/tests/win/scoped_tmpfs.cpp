#include "installer/tests/scoped_tmpfs.h"

// Windows has no file system a test can mount for itself: the cases that need
// one are skipped there, saying so.
bool ScopedTmpfs::MountingAllowed() { return false; }

ScopedTmpfs::ScopedTmpfs(const std::string& folder, const char*, bool) : folder_(folder) {
  error_ = "this system cannot mount one for a test";
}

ScopedTmpfs::~ScopedTmpfs() = default;
