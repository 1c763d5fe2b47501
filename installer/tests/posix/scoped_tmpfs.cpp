/*
 * Mounts a size-limited tmpfs over a folder for the object's life and records why when it cannot.
 * Only root tries the mount.
 */
#include "installer/tests/scoped_tmpfs.h"

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

bool ScopedTmpfs::MountingAllowed() { return geteuid() == 0; }

ScopedTmpfs::ScopedTmpfs(const std::string& folder, const char* size, bool read_only) : folder_(folder) {
  // The folder exists afterwards whether or not a mount follows.
  std::filesystem::create_directories(folder);
  if (!MountingAllowed()) {
    error_ = "mounting takes root";
    return;
  }
  mounted_ = mount("tmpfs", folder.c_str(), "tmpfs", read_only ? MS_RDONLY : 0, (std::string("size=") + size).c_str()) == 0;
  if (!mounted_) error_ = std::strerror(errno);
}

ScopedTmpfs::~ScopedTmpfs() {
  if (mounted_) umount(folder_.c_str());
}
