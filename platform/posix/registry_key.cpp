/*
 * Opens, reads and edits registry keys stored in one file per hive through RegistryStore. A
 * RegistryKey records its hive, file and backslash-joined path. Each operation constructs a new
 * RegistryStore for that file. A key becomes valid only when Open, Create or OpenSubkey confirms
 * its path in the store. Methods on an invalid key return kNotFound without touching any file.
 */
#include "platform/registry_key.h"

#include <cstdlib>
#include <optional>

#include "platform/diagnostics_log.h"
#include "platform/file_system.h"
#include "platform/posix/registry_store.h"
#include "platform/special_folders.h"

namespace platform {

namespace {

RegistryKey Invalid(RegStatus* out, RegStatus status) {
  // The status pointer is optional. The key returned is default-constructed.
  if (out != nullptr) *out = status;
  return RegistryKey();
}

}  // namespace

std::string RegistryHiveFile(RegistryHive hive) {
  if (hive == RegistryHive::kLocalMachine) {
    const char* file = getenv("LUMORA_MACHINE_HIVE");
    // Used when LUMORA_MACHINE_HIVE is unset or empty.
    return file != nullptr && file[0] != '\0' ? file : "/var/lib/lumora/machine-registry.db";
  }
  // XDG: a relative $XDG_CONFIG_HOME is invalid and ignored.
  const char* config = getenv("XDG_CONFIG_HOME");
  std::string home = HomeFolder();
  // Either source of a folder is enough. Only when both are missing is an empty file name
  // returned.
  if ((config == nullptr || config[0] != '/') && home.empty()) {
    LogDiagnostic("registry: no home folder and no XDG_CONFIG_HOME: this user's values cannot be kept");
    return {};
  }
  // For example, with XDG_CONFIG_HOME unset and home "/home/user", the file is
  // "/home/user/.config/lumora/registry.db".
  std::string folder = config != nullptr && config[0] == '/' ? std::string(config) : home + "/.config";
  // The user's values are never kept where another user could read, replace or
  // plant them: an existing folder of the store's path must be this user's own.
  for (const std::string& level : {folder, folder + "/lumora"}) {
    // A level that does not exist yet has no attributes and passes. Only an existing level with
    // others_may_write set, which includes a level owned by another user, ends the search.
    if (std::optional<PathAttributes> attributes = GetPathAttributes(level);
        attributes && attributes->others_may_write) {
      LogDiagnostic("registry: ", level, " is open to other users: this user's values are not kept there");
      return {};
    }
  }
  return folder + "/lumora/registry.db";
}

RegistryKey RegistryKey::Open(RegistryHive hive, std::string_view path, RegStatus* status) {
  std::string file = RegistryHiveFile(hive);
  // Open only checks that the key exists and never creates it; Create below does.
  RegStatus result = RegistryStore(file).KeyExists(path);
  if (result != RegStatus::kOk) return Invalid(status, result);
  if (status != nullptr) *status = result;
  return RegistryKey(hive, std::move(file), std::string(path));
}

RegistryKey RegistryKey::Create(RegistryHive hive, std::string_view path, RegStatus* status) {
  std::string file = RegistryHiveFile(hive);
  RegStatus result = RegistryStore(file).CreateKey(path);
  if (result != RegStatus::kOk) return Invalid(status, result);
  if (status != nullptr) *status = result;
  return RegistryKey(hive, std::move(file), std::string(path));
}

RegStatus RegistryKey::ReadString(std::string_view name, std::string* value) const {
  return valid_ ? RegistryStore(location_).ReadString(path_, name, value) : RegStatus::kNotFound;
}

RegStatus RegistryKey::WriteString(std::string_view name, std::string_view value) {
  return valid_ ? RegistryStore(location_).WriteString(path_, name, value) : RegStatus::kNotFound;
}

RegStatus RegistryKey::DeleteValue(std::string_view name) {
  return valid_ ? RegistryStore(location_).DeleteValue(path_, name) : RegStatus::kNotFound;
}

RegStatus RegistryKey::SubkeyNames(std::vector<std::string>* names) const {
  // The list is cleared even for an invalid key, so callers never see stale names.
  names->clear();
  return valid_ ? RegistryStore(location_).SubkeyNames(path_, names) : RegStatus::kNotFound;
}

RegStatus RegistryKey::Values(std::vector<std::pair<std::string, std::string>>* values) const {
  values->clear();
  return valid_ ? RegistryStore(location_).Values(path_, values) : RegStatus::kNotFound;
}

RegistryKey RegistryKey::OpenSubkey(std::string_view name, RegStatus* status) const {
  if (!valid_) return Invalid(status, RegStatus::kNotFound);
  // For example, path "Software\App" and name "Settings" give "Software\App\Settings".
  std::string path = path_ + "\\" + std::string(name);
  RegStatus result = RegistryStore(location_).KeyExists(path);
  if (result != RegStatus::kOk) return Invalid(status, result);
  if (status != nullptr) *status = result;
  return RegistryKey(hive_, location_, std::move(path));
}

RegStatus DeleteRegistryKey(RegistryHive hive, std::string_view path) {
  // Resolves the hive file again on each call, with no key object needed.
  return RegistryStore(RegistryHiveFile(hive)).DeleteKey(path);
}

RegStatus WriteRegistryString(RegistryHive hive, std::string_view path, std::string_view name,
                              std::string_view value) {
  // Unlike RegistryKey::WriteString, this creates the key if it is missing.
  return RegistryStore(RegistryHiveFile(hive)).WriteString(path, name, value, /*create_key=*/true);
}

}  // namespace platform

