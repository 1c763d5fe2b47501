#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/registry_status.h"

// Keys of the two registry hives the program uses. Names compare without regard
// to case; values are strings.
//
// On Linux each hive is an SQLite store (platform/posix/registry_store.h says how
// names compare and how writes behave):
//   current user:  $XDG_CONFIG_HOME/lumora/registry.db (~/.config/lumora/registry.db)
//   local machine: $LUMORA_MACHINE_HIVE when set, else /var/lib/lumora/machine-registry.db
// The desktop system keeps a 32-bit and a 64-bit view of the machine hive; there
// one store serves both views, so a key opened in either view is the same key.
//
// On Windows they are the system's HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE, seen
// through the 32-bit view (as the 32-bit program the installer ships as sees them,
// also when it is built for 64 bits).
namespace platform {

enum class RegistryHive { kCurrentUser, kLocalMachine };

// Where the hive is kept: on Linux its store file, read from the environment at
// every call, empty (every call on the hive then fails with kStoreFailed) when the
// user hive has no place of this user's own: no home folder and no
// $XDG_CONFIG_HOME, or a folder of its path that other users may write in. On
// Windows the hive's name ("HKEY_CURRENT_USER").
std::string RegistryHiveFile(RegistryHive hive);

// A handle to a key: cheap to copy, resolved by path at every call, so a key
// deleted meanwhile answers kNotFound.
class RegistryKey {
 public:
  RegistryKey() = default;

  // The key when it exists; an invalid handle otherwise (`status` says why).
  static RegistryKey Open(RegistryHive hive, std::string_view path, RegStatus* status = nullptr);
  // The key, created together with its missing parents when needed.
  static RegistryKey Create(RegistryHive hive, std::string_view path, RegStatus* status = nullptr);

  bool IsValid() const { return valid_; }
  const std::string& path() const { return path_; }

  // An invalid handle answers kNotFound.
  RegStatus ReadString(std::string_view name, std::string* value) const;
  RegStatus WriteString(std::string_view name, std::string_view value);
  RegStatus DeleteValue(std::string_view name);
  RegStatus SubkeyNames(std::vector<std::string>* names) const;
  RegStatus Values(std::vector<std::pair<std::string, std::string>>* values) const;
  RegistryKey OpenSubkey(std::string_view name, RegStatus* status = nullptr) const;

 private:
  RegistryKey(RegistryHive hive, std::string location, std::string path)
      : hive_(hive), location_(std::move(location)), path_(std::move(path)), valid_(true) {}

  RegistryHive hive_ = RegistryHive::kCurrentUser;
  std::string location_;  // RegistryHiveFile(hive_) when the key was opened
  std::string path_;
  bool valid_ = false;
};

// How long registry calls made on the calling thread wait for another process's
// lock on the hive before failing with kBusy: ten seconds unless the thread sets
// its own limit. A thread that must stay responsive (the UI thread) sets a short
// one. (The Windows registry never holds a caller up this way; there the limit is
// kept and has no effect.)
void SetRegistryLockWaitForThisThread(int milliseconds);
int RegistryLockWaitForThisThread();

// Deletes the key with its subkeys and values.
RegStatus DeleteRegistryKey(RegistryHive hive, std::string_view path);

// Sets a string value, creating the key and its missing parents when needed, as
// one write (a crash leaves neither a key without its value nor half a value).
RegStatus WriteRegistryString(RegistryHive hive, std::string_view path, std::string_view name,
                              std::string_view value);

}  // namespace platform
