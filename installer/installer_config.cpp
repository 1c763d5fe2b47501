#include "installer/installer_config.h"

#include <cerrno>
#include <optional>
#include <vector>

#include "installer/command_line_args.h"
#include "installer/shell/app_resources.h"
#include "installer/shell/registry_strings.h"
#include "installer/shell/server_addresses.h"
#include "installer/shell/shell_utils.h"
#include "platform/diagnostics_log.h"
#include "platform/file_system.h"
#include "platform/special_folders.h"
#include "platform/url_download.h"
#include "platform/utf.h"

namespace {

constexpr char16_t kDownloadPagePath[] = u"/caller?c=site&a=downloadPackage&coopcom=zorv";
constexpr char16_t kSetupFileName[] = u"zorvlumoraInstaller.exe";
constexpr char16_t kUpgradeMarker[] = u"_upgrade";

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

}  // namespace

std::u16string InstallFolderText(const std::u16string& given) {
  size_t begin = 0;
  size_t end = given.size();
  while (begin < end && IsBlank(given[begin])) ++begin;
  while (end > begin && IsBlank(given[end - 1])) --end;
  return given.substr(begin, end - begin);
}

bool IsDownloadFolderUsable(const std::u16string& folder, int32_t* error, uint64_t min_free_bytes) {
  std::string path = platform::Utf16ToUtf8(folder);
  int32_t fault = platform::kSOk;
  if (path.empty()) {
    fault = platform::kEPathNotFound;
  } else if (!platform::IsFolder(path) && !platform::CreateFolderTree(path)) {
    fault = errno == EACCES || errno == EROFS ? platform::kEAccessDenied : platform::kEPathNotFound;
  } else if (std::optional<platform::PathAttributes> attributes = platform::GetPathAttributes(path);
             !attributes || !attributes->is_folder) {
    fault = platform::kEPathNotFound;
  } else if (attributes->read_only || attributes->others_may_write) {
    // The setup could not be written there, or another user could plant or
    // swap the file the installer then runs: the next candidate serves better.
    fault = platform::kEAccessDenied;
  } else {
    std::optional<uint64_t> free_bytes = platform::FreeDiskSpace(path);
    if (!free_bytes || *free_bytes < min_free_bytes) fault = platform::kEDiskFull;
  }
  if (error) *error = fault;
  return fault == platform::kSOk;
}

bool InstallerConfig::Load(CommandLineArgs& args) {
  // Install folder: the program files folder's product folder, or the command line.
  InstallFolder = platform::JoinPath(GetShellFolderPath(platform::SpecialFolder::kProgramFiles), u"zorv/lumora");
  if (std::u16string path = InstallFolderText(args.Get(u"installPath")); !path.empty()) InstallFolder = path;

  // Channel: the resource, the command line, and for an upgrade the earlier install's.
  if (!ReadChannelResource(Channel)) Channel = u"default";
  if (const std::u16string& channel = args.Get(u"channel"); !channel.empty()) Channel = channel;
  if (Channel == kUpgradeMarker) {
    std::u16string earlier = ReadRegString(kAppInfoKey, u"InstallerChannel");
    if (!earlier.empty()) Channel = earlier;
  }
  DownloadPageUrl = platform::Utf8ToUtf16(StatsServerAddress()) + kDownloadPagePath + u"&channel=" + Channel;

  // Download folder: the first usable candidate, one round only (never a hang).
  // The user's own folders first; the system's fallbacks only when they fail.
  bool fallbacks_pending = true;
  std::vector<std::u16string> candidates = {
      platform::JoinPath(GetShellFolderPath(platform::SpecialFolder::kRoamingAppData), u"zorv/lumora/Files"),
      GetShellFolderPath(platform::SpecialFolder::kDesktop),
  };
  DownloadFolder.clear();
  SetupFilePath.clear();
  DownloadFolderError = platform::kSOk;
  int32_t first_fault = platform::kSOk;
  bool lacked_space = false;
  for (size_t i = 0; i < candidates.size(); ++i) {
    const std::u16string candidate = candidates[i];
    int32_t fault = platform::kSOk;
    if (IsDownloadFolderUsable(candidate, &fault)) {
      // Another session of this user downloading into the same folder would
      // delete this one's file mid-transfer: such a folder is skipped.
      if (platform::ClaimFolderForThisProcess(platform::Utf16ToUtf8(candidate))) {
        DownloadFolder = candidate;
        SetupFilePath = platform::JoinPath(DownloadFolder, kSetupFileName);
        break;
      }
      fault = platform::kEAccessDenied;
      platform::LogDiagnostic("download folder in use by another session: ", platform::Utf16ToUtf8(candidate));
    }
    platform::LogDiagnostic("download folder skipped: ", platform::Utf16ToUtf8(candidate),
                            " fault=0x", std::hex, static_cast<uint32_t>(fault));
    if (first_fault == platform::kSOk) first_fault = fault;
    lacked_space = lacked_space || fault == platform::kEDiskFull;
    if (i + 1 == candidates.size() && fallbacks_pending) {
      fallbacks_pending = false;
      for (const std::string& folder : platform::FallbackDownloadFolders()) {
        candidates.push_back(platform::Utf8ToUtf16(folder));
      }
    }
  }
  if (DownloadFolder.empty()) DownloadFolderError = lacked_space ? platform::kEDiskFull : first_fault;

  platform::LogDiagnostic("config install folder=", platform::Utf16ToUtf8(InstallFolder),
                          " channel=", platform::Utf16ToUtf8(Channel),
                          " setup path=", platform::Utf16ToUtf8(SetupFilePath),
                          " download page=", platform::Utf16ToUtf8(DownloadPageUrl));
  return DownloadFolderError == platform::kSOk;
}
