/*
 * Finds the per-user folders on POSIX from $HOME, or from the user's passwd entry, and from the
 * absolute-path XDG variables. The desktop comes from the XDG_DESKTOP_DIR line of user-dirs.dirs.
 * The program folder is /opt for root and ~/.local/opt for anyone else. A private temporary
 * download folder is made under the cache folder or the runtime folder.
 */
#include "platform/special_folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>

#include "platform/diagnostics_log.h"
#include "platform/file_system.h"

namespace platform {

namespace {

// An XDG variable counts only when it holds an absolute path.
std::string XdgFolder(const char* variable, const std::string& fallback) {
  // An unset, empty or relative value falls back.
  const char* value = getenv(variable);
  if (value != nullptr && value[0] == '/') return value;
  return fallback;
}

// The desktop entry of user-dirs.dirs: XDG_DESKTOP_DIR="$HOME/Desktop".
std::string DesktopFromUserDirs(const std::string& home) {
  std::string config = XdgFolder("XDG_CONFIG_HOME", home + "/.config");
  std::ifstream in(config + "/user-dirs.dirs");
  std::string line;
  while (std::getline(in, line)) {
    const std::string key = "XDG_DESKTOP_DIR=\"";
    // The line must begin with the key and end with a quote; XDG_DESKTOP_DIR="$HOME/Desktop" gives
    // the value $HOME/Desktop, which turns into home + "/Desktop".
    if (line.rfind(key, 0) != 0 || line.size() < key.size() + 1 || line.back() != '"') continue;
    std::string value = line.substr(key.size(), line.size() - key.size() - 1);
    std::string path;
    if (value.rfind("$HOME", 0) == 0) {
      path = home + value.substr(5);
    } else if (!value.empty() && value[0] == '/') {
      path = value;
    } else {
      continue;  // the format allows only these two forms
    }
    std::string unescaped;
    for (size_t i = 0; i < path.size(); ++i) {
      // A backslash keeps the next character literally; a lone backslash at the end is kept as it
      // is.
      if (path[i] == '\\' && i + 1 < path.size()) ++i;
      unescaped += path[i];
    }
    return unescaped;
  }
  // Used when the file is missing or has no usable line.
  return home + "/Desktop";
}

// A parent for a private folder: this user's own, nobody else may write in it.
bool IsOwnPrivateParent(const std::string& folder) {
  std::optional<PathAttributes> attributes = GetPathAttributes(folder);
  return attributes && attributes->is_folder && !attributes->others_may_write;
}

// Tries the cache folder first, then the runtime folder; the first private parent where mkdtemp
// succeeds wins, and an empty string means none did.
std::string MakePrivateDownloadFolder() {
  std::vector<std::string> parents;
  if (std::string home = HomeFolder(); !home.empty()) {
    std::string cache = XdgFolder("XDG_CACHE_HOME", home + "/.cache");
    // The cache folder may not exist yet; made private, as the XDG rules ask.
    if (!IsFolder(cache)) mkdir(cache.c_str(), 0700);
    parents.push_back(cache);
  }
  if (const char* runtime = getenv("XDG_RUNTIME_DIR"); runtime != nullptr && runtime[0] == '/') {
    parents.push_back(runtime);
  }
  for (const std::string& parent : parents) {
    if (!IsOwnPrivateParent(parent)) {
      LogDiagnostic("private download folder not made in ", parent, ": another user may write there");
      continue;
    }
    std::string pattern = JoinPath(parent, "zorvlumora-download-XXXXXX");
    // mkdtemp replaces the XXXXXX in the buffer itself, so the pattern becomes the folder's path.
    if (mkdtemp(pattern.data()) != nullptr) return pattern;  // mkdtemp makes it 0700
    LogDiagnostic("private download folder not made in ", parent, ": errno ", errno);
  }
  return {};
}

}  // namespace

std::vector<std::string> FallbackDownloadFolders() {
  std::string folder = MakePrivateDownloadFolder();
  if (folder.empty()) return {};
  return {folder};
}

std::string HomeFolder() {
  // The passwd entry for the real user id is used only when $HOME is missing or not absolute.
  if (const char* home = getenv("HOME"); home != nullptr && home[0] == '/') return home;
  passwd entry;
  passwd* found = nullptr;
  // If the entry does not fit in this buffer, the lookup fails and the result is empty.
  char buffer[4096];
  if (getpwuid_r(getuid(), &entry, buffer, sizeof(buffer), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr) {
    return found->pw_dir;
  }
  return {};
}

std::string SpecialFolderPath(SpecialFolder folder) {
  // Only the effective root user gets the system-wide folder; this check comes before $HOME is
  // read.
  if (folder == SpecialFolder::kProgramFiles && geteuid() == 0) return "/opt";
  std::string home = HomeFolder();
  if (home.empty()) return {};
  switch (folder) {
    case SpecialFolder::kProgramFiles:
      return home + "/.local/opt";
    case SpecialFolder::kRoamingAppData:
      return XdgFolder("XDG_DATA_HOME", home + "/.local/share");
    case SpecialFolder::kDesktop:
      return DesktopFromUserDirs(home);
  }
  // Reached for a value outside the enum's listed cases.
  return {};
}

}  // namespace platform
