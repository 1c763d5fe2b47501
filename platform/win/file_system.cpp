#include "platform/file_system.h"

#include <windows.h>

#include <map>
#include <mutex>

#include "platform/file_path.h"
#include "platform/win/wide_text.h"

namespace platform {

namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

template <typename Text>
Text Join(const Text& folder, const Text& name) {
  if (folder.empty()) return name;
  auto separator = [](auto c) { return c == '\\' || c == '/'; };
  Text joined = folder;
  while (joined.size() > 1 && separator(joined.back())) joined.pop_back();
  size_t skip = 0;
  while (skip < name.size() && separator(name[skip])) ++skip;
  if (!separator(joined.back())) joined += '\\';
  return joined + name.substr(skip);
}

}  // namespace

std::optional<PathAttributes> GetPathAttributes(const std::string& path) {
  if (path.empty()) return std::nullopt;
  const DWORD bits = GetFileAttributesW(win::Wide(path).c_str());
  if (bits == INVALID_FILE_ATTRIBUTES) return std::nullopt;
  PathAttributes attributes;
  attributes.is_folder = (bits & FILE_ATTRIBUTE_DIRECTORY) != 0;
  attributes.read_only = (bits & FILE_ATTRIBUTE_READONLY) != 0;
  attributes.hidden = (bits & FILE_ATTRIBUTE_HIDDEN) != 0;
  return attributes;
}

bool CreateFolderTree(const std::string& path) {
  if (path.empty()) return false;
  if (IsFolder(path)) return true;
  const std::wstring wide = win::Wide(path);
  // Make each level from the top; "C:" and "\\server\share" are not levels to make.
  for (size_t at = 0; at <= wide.size(); ++at) {
    if (at < wide.size() && !IsSeparator(wide[at])) continue;
    std::wstring level = wide.substr(0, at);
    if (level.empty() || IsSeparator(level.back()) || level.back() == L':') continue;
    if (!CreateDirectoryW(level.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS &&
        GetLastError() != ERROR_ACCESS_DENIED) {
      return false;
    }
  }
  return IsFolder(path);
}

std::FILE* OpenFile(const std::string& utf8_path, const char* mode) {
  return _wfopen(win::Wide(utf8_path).c_str(), win::Wide(mode).c_str());
}

std::string JoinPath(const std::string& folder, const std::string& name) { return Join(folder, name); }

std::u16string JoinPath(const std::u16string& folder, const std::u16string& name) { return Join(folder, name); }

bool ClaimFolderForThisProcess(const std::string& folder) {
  // The folder stays open without sharing for the life of the process: another
  // copy's open (its claim) fails, and nobody can delete or rename it meanwhile,
  // so a name held here is always the folder first claimed. Files inside it are
  // not affected.
  static std::mutex lock;
  static auto* held = new std::map<std::wstring, HANDLE>();
  std::lock_guard<std::mutex> hold(lock);
  wchar_t full[MAX_PATH * 4];
  const DWORD length = GetFullPathNameW(win::Wide(folder).c_str(), MAX_PATH * 4, full, nullptr);
  if (length == 0 || length >= MAX_PATH * 4) return false;
  std::wstring key(full, length);
  while (key.size() > 3 && IsSeparator(key.back())) key.pop_back();
  CharUpperBuffW(key.data(), static_cast<DWORD>(key.size()));  // the system's names ignore case
  if (held->count(key) != 0) return true;
  HANDLE handle = CreateFileW(full, FILE_LIST_DIRECTORY, 0, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                              nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle, &info) || !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    CloseHandle(handle);
    return false;
  }
  held->emplace(std::move(key), handle);  // kept open until the process ends
  return true;
}

std::optional<uint64_t> FreeDiskSpace(const std::string& path) {
  ULARGE_INTEGER available;
  if (path.empty() || !GetDiskFreeSpaceExW(win::Wide(path).c_str(), &available, nullptr, nullptr)) {
    return std::nullopt;
  }
  return available.QuadPart;
}

}  // namespace platform
