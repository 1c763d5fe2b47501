/*
 * Decides whether the product is installed by checking the user's application key for an install
 * folder holding the product executable, then scanning the machine's uninstall entries for the
 * product's display name. Each check returns false on a registry or file failure rather than
 * reporting an error.
 */
#include "installer/installed_state.h"

#include <string>
#include <vector>

#include "installer/product_names.h"
#include "installer/shell/registry_strings.h"
#include "platform/diagnostics_log.h"
#include "platform/file_system.h"
#include "platform/registry_key.h"
#include "platform/utf.h"

namespace {
constexpr char kUninstallKey[] = "SoftWare\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
}

bool IsProductInstalled() {
  // Short-circuits: the uninstall scan runs only when no registered install is found, and the
  // 64-bit scan only when the default one found nothing.
  return HasRegisteredInstall() || FindUninstallEntry(0) || FindUninstallEntry(kKeyWow64_64Key);
}

bool HasRegisteredInstall() {
  std::u16string folder = ReadRegString(kAppInfoKey, u"InstallerPath");
  if (folder.empty()) return false;
  return platform::PathExists(platform::JoinPath(platform::Utf16ToUtf8(folder), kProductExecutable));
}

// Both views are one store here; the flag only says which view the desktop system would read.
bool FindUninstallEntry(uint32_t /*view_flag*/) {
  platform::RegistryKey uninstall =
      platform::RegistryKey::Open(platform::RegistryHive::kLocalMachine, kUninstallKey);
  if (!uninstall.IsValid()) return false;
  std::vector<std::string> names;
  if (uninstall.SubkeyNames(&names) != platform::RegStatus::kOk) return false;
  const std::string product = platform::Utf16ToUtf8(kProductDisplayName);
  for (const std::string& name : names) {
    std::string display_name;
    platform::RegistryKey entry = uninstall.OpenSubkey(name);
    bool found = entry.ReadString("DisplayName", &display_name) == platform::RegStatus::kOk &&
                 display_name.find(product) != std::string::npos;
    // Every entry scanned is logged, matched or not, before the match ends the scan.
    platform::LogDiagnostic("uninstall entry ", name, " display name=", display_name);
    if (found) return true;
  }
  return false;
}
