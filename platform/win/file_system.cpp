#include "platform/file_system.h"

#include <windows.h>

#include "platform/win/wide_text.h"

namespace platform {

namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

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

bool PathExists(const std::string& path) { return GetPathAttributes(path).has_value(); }

bool IsFolder(const std::string& path) {
  auto attributes = GetPathAttributes(path);
  return attributes && attributes->is_folder;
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

std::optional<uint64_t> FreeDiskSpace(const std::string& path) {
  ULARGE_INTEGER available;
  if (path.empty() || !GetDiskFreeSpaceExW(win::Wide(path).c_str(), &available, nullptr, nullptr)) {
    return std::nullopt;
  }
  return available.QuadPart;
}

}  // namespace platform
