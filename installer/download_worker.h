#pragma once

#include <cstdint>
#include <string>

class InstallJobClient;

// The smallest file accepted as the setup program (10 MiB).
inline constexpr int64_t kMinSetupFileSize = 10485760;
// DownloadResultCode when the transfer succeeded but brought no setup program.
inline constexpr int32_t kESetupFileRejected = static_cast<int32_t>(0xA0040001u);
// DownloadResultCode, and the "hr" of DownloadErrorText, when the file looked
// like the setup but lacked the pinned publisher's valid signature.
inline constexpr int32_t kESetupSignatureRejected = static_cast<int32_t>(0xA0040002u);

// The second download source: the content delivery server's setup file.
std::u16string CdnSetupUrl();

// Posts DownloadWorker for `client` to kThreadGlobalMisc, bound to its weak flag.
void StartDownload(InstallJobClient* client);

// The download job (misc thread): up to six attempts alternating between
// DownloadPageUrl and the content delivery server, into SetupFilePath; the
// "DownloadTimeCost" report; then OnDownloadFinished posted to kThreadUI.
void DownloadWorker(InstallJobClient* client);

// At least kMinSetupFileSize bytes and a first 2048-byte block that starts with "MZ".
bool VerifySetupFile(const std::u16string& path);
