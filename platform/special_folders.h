#pragma once

#include <string>
#include <vector>

// The special folders the program uses, as this system keeps them.
namespace platform {

enum class SpecialFolder {
  kProgramFiles,    // /opt when running as root, else ~/.local/opt
  kRoamingAppData,  // $XDG_DATA_HOME, else ~/.local/share
  kDesktop,         // XDG_DESKTOP_DIR of $XDG_CONFIG_HOME/user-dirs.dirs, else ~/Desktop
};

// The folder's path (which need not exist yet); empty when the home folder is unknown.
std::string SpecialFolderPath(SpecialFolder folder);

// Folders for the downloaded setup when the user's own folders cannot take it,
// in the order to try. Here one folder private to this process: mode 0700, a
// fresh name made with mkdtemp in the user's cache folder ($XDG_CACHE_HOME,
// else ~/.cache), else in the runtime folder ($XDG_RUNTIME_DIR), each used only
// when this user owns it and nobody else may write in it. Each call makes a
// new one (callers ask once); empty when none can be made. Never a folder that
// other users can write in: a predictable name there can be planted.
std::vector<std::string> FallbackDownloadFolders();

// $HOME, else the password database's home of this user; empty when neither is known.
std::string HomeFolder();

}  // namespace platform
