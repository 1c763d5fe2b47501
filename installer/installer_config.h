#pragma once

#include <cstdint>
#include <string>

class CommandLineArgs;

// Free space a download folder's file system must offer (403.5 MiB).
inline constexpr uint64_t kMinDownloadFolderFreeBytes = 423116800;

// Where the installer puts things: computed once on the UI thread when the main
// window is made, read by the download and setup jobs. Paths use "/".
struct InstallerConfig {
  std::u16string DownloadPageUrl;  // first download source
  std::u16string DownloadFolder;   // empty when none is usable
  std::u16string SetupFilePath;    // DownloadFolder joined with "zorvlumoraInstaller.exe"
  // The one text of the folder everywhere: given to the setup, recorded, shown, launched.
  std::u16string InstallFolder;
  std::u16string Channel;
  // 0, or why no download folder could be used (an HRESULT of url_download.h:
  // kEDiskFull when a candidate lacked space, else the first candidate's fault).
  int32_t DownloadFolderError = 0;

  // Fills every member from the program files folder, the "CHANNEL" resource,
  // the command line ("installPath", "channel"), the registry ("_upgrade") and
  // the download folder candidates (roaming data + "/zorv/lumora/Files", the
  // desktop, then the platform's fallback folders), each tried once; a folder
  // another session of this program holds is skipped. False when none is usable.
  bool Load(CommandLineArgs& args);
};

// The install folder a user gave, without blanks (spaces, tabs) at either end:
// the setup's command line cannot carry them, so the folder it installs into
// and the one recorded and launched would differ.
std::u16string InstallFolderText(const std::u16string& given);

// Creates the folder (and its parents) when missing; true when it is a folder
// afterwards that this user may write and no other user may write in, on a
// file system with at least `min_free_bytes` free. `error` (may be null) gets
// the HRESULT of the fault on false.
bool IsDownloadFolderUsable(const std::u16string& folder, int32_t* error = nullptr,
                            uint64_t min_free_bytes = kMinDownloadFolderFreeBytes);
