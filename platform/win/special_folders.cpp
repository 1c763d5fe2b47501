#include "platform/special_folders.h"

#include <windows.h>
#include <shlobj.h>

#include "platform/win/wide_text.h"

namespace platform {

namespace {

std::string ShellFolder(int id) {
  wchar_t path[MAX_PATH] = {};
  if (FAILED(SHGetFolderPathW(nullptr, id, nullptr, SHGFP_TYPE_CURRENT, path))) return {};
  return win::Narrow(path);
}

}  // namespace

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
