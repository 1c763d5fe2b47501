#include "platform/file_system.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>

#include "platform/file_path.h"

namespace platform {

std::optional<PathAttributes> GetPathAttributes(const std::string& path) {
  struct stat st;
  if (path.empty() || stat(path.c_str(), &st) != 0) return std::nullopt;
  PathAttributes attributes;
  attributes.is_folder = S_ISDIR(st.st_mode);
  attributes.read_only = access(path.c_str(), W_OK) != 0;
  attributes.others_may_write = st.st_uid != geteuid() || (st.st_mode & S_IWOTH) != 0 ||
                                ((st.st_mode & S_IWGRP) != 0 && st.st_gid != getegid());
  std::string trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  size_t slash = trimmed.find_last_of('/');
  std::string base = slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
  attributes.hidden = base.size() > 1 && base[0] == '.' && base != "..";
  return attributes;
}

bool CreateFolderTree(const std::string& path) {
  if (path.empty()) return false;
  if (IsFolder(path)) return true;
  // Make each level from the top; a level that already is a folder is fine.
  for (size_t at = path.find('/', 1);; at = path.find('/', at + 1)) {
    std::string level = path.substr(0, at);
    if (!level.empty() && level.back() != '/' && mkdir(level.c_str(), 0777) != 0 &&
        errno != EEXIST) {
      return false;
    }
    if (at == std::string::npos) break;
  }
  return IsFolder(path);
}

namespace {

template <typename Text>
Text Join(const Text& folder, const Text& name) {
  if (folder.empty()) return name;
  Text joined = folder;
  while (joined.size() > 1 && joined.back() == '/') joined.pop_back();
  size_t skip = 0;
  while (skip < name.size() && name[skip] == '/') ++skip;
  if (joined.back() != '/') joined += '/';
  return joined + name.substr(skip);
}

}  // namespace

std::string JoinPath(const std::string& folder, const std::string& name) { return Join(folder, name); }

std::u16string JoinPath(const std::u16string& folder, const std::u16string& name) {
  return Join(folder, name);
}

std::FILE* OpenFile(const std::string& utf8_path, const char* mode) {
  return std::fopen(utf8_path.c_str(), mode);  // the system's names are the bytes themselves
}

bool ClaimFolderForThisProcess(const std::string& folder) {
  // A lock belongs to one open of the folder: a second open would contend with
  // this process's own, so each claimed folder is opened once, by its identity.
  static std::mutex lock;
  static auto* held = new std::map<std::pair<dev_t, ino_t>, int>();
  std::lock_guard<std::mutex> hold(lock);
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  if (fstat(fd, &st) != 0) {
    close(fd);
    return false;
  }
  const auto identity = std::make_pair(st.st_dev, st.st_ino);
  if (held->count(identity) != 0) {
    close(fd);
    return true;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return false;
  }
  held->emplace(identity, fd);  // kept open, and so locked, until the process ends
  return true;
}

std::optional<uint64_t> FreeDiskSpace(const std::string& path) {
  struct statvfs info;
  if (path.empty() || statvfs(path.c_str(), &info) != 0) return std::nullopt;
  return static_cast<uint64_t>(info.f_bavail) * static_cast<uint64_t>(info.f_frsize);
}

}  // namespace platform
