#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Paths, folders and free space.
namespace platform {

struct PathAttributes {
  bool is_folder = false;
  bool read_only = false;  // this user may not write it
  bool hidden = false;     // its name starts with '.'
  // Another user may create, replace or delete entries in it: it is not this
  // user's own, or it is writable by others (or by a group not this user's own).
  bool others_may_write = false;
};

// Nothing when the path does not exist (a broken link does not exist).
std::optional<PathAttributes> GetPathAttributes(const std::string& path);
bool PathExists(const std::string& path);
bool IsFolder(const std::string& path);

// Creates the folder and every missing parent; true when the folder exists
// afterwards (also when it existed), false when a part is a file or cannot be made.
bool CreateFolderTree(const std::string& path);

// `folder` and `name` joined with this system's separator, exactly one between
// them whatever `folder` ends with; `name` alone when `folder` is empty.
std::string JoinPath(const std::string& folder, const std::string& name);
std::u16string JoinPath(const std::u16string& folder, const std::u16string& name);

// Keeps other running copies of this program from claiming `folder` for as long
// as this process lives (also after it is deleted: a new folder of that name is
// another one). True when this process holds it (again), false when another
// process does or the folder cannot be opened. Two sessions of one user that
// download into one folder would delete each other's file mid-transfer.
bool ClaimFolderForThisProcess(const std::string& folder);

// Bytes this user may still write on the file system holding `path`
// (statvfs: available blocks x fragment size); nothing when `path` cannot be read.
std::optional<uint64_t> FreeDiskSpace(const std::string& path);

}  // namespace platform
