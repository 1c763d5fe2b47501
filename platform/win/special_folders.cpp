#include "platform/special_folders.h"

#include <windows.h>
#include <shlobj.h>

#include <mutex>
#include <random>

#include "platform/diagnostics_log.h"
#include "platform/file_system.h"
#include "platform/win/wide_text.h"

namespace platform {

namespace {

std::string ShellFolder(int id) {
  wchar_t path[MAX_PATH] = {};
  if (FAILED(SHGetFolderPathW(nullptr, id, nullptr, SHGFP_TYPE_CURRENT, path))) return {};
  return win::Narrow(path);
}

// A fresh folder of this process's own inside "<drive>:\Temp": made new (never one
// that was there before, which another user could have planted), so it carries
// the parent's inherited rights with this user as its creator and owner.
std::string MakePrivateDownloadFolder(const std::string& parent) {
  if (!IsFolder(parent) && !CreateFolderTree(parent)) return {};
  std::random_device random;
  for (int attempt = 0; attempt < 16; ++attempt) {
    const std::string folder = JoinPath(parent, "zorvlumora-download-" + std::to_string(random()));
    if (CreateDirectoryW(win::Wide(folder).c_str(), nullptr)) return folder;
    if (GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  LogDiagnostic("private download folder not made in ", parent, ": error ", GetLastError());
  return {};
}

}  // namespace

std::vector<std::string> FallbackDownloadFolders() {
  static std::once_flag once;
  static std::vector<std::string>* folders = nullptr;
  std::call_once(once, [] {
    folders = new std::vector<std::string>();
    for (const char* parent : {"d:\\Temp", "c:\\Temp"}) {
      std::string folder = MakePrivateDownloadFolder(parent);
      if (!folder.empty()) folders->push_back(std::move(folder));
    }
  });
  return *folders;
}

std::string HomeFolder() { return ShellFolder(CSIDL_PROFILE); }

std::string SpecialFolderPath(SpecialFolder folder) {
  switch (folder) {
    case SpecialFolder::kProgramFiles:
      return ShellFolder(CSIDL_PROGRAM_FILES);
    case SpecialFolder::kRoamingAppData:
      return ShellFolder(CSIDL_APPDATA);
    case SpecialFolder::kDesktop:
      return ShellFolder(CSIDL_DESKTOPDIRECTORY);
  }
  return {};
}

}  // namespace platform
