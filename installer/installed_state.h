#pragma once

#include <cstdint>

// Whether the product is already installed on this machine. UI thread.

// The view flag for the 64-bit view of the machine hive.
inline constexpr uint32_t kKeyWow64_64Key = 0x100;

// HasRegisteredInstall, else the uninstall entries in the default, then the
// 64-bit view.
bool IsProductInstalled();
// "InstallerPath" of the user's application key names a folder holding "lumora.exe".
bool HasRegisteredInstall();
// A subkey of the machine's Uninstall key whose "DisplayName" contains the
// product's display name (exactly, letter case included).
bool FindUninstallEntry(uint32_t view_flag);
