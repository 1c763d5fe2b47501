#pragma once

#include <cstdint>
#include <string>

#include "installer/install_job_client.h"
#include "installer/installer_config.h"

// The smallest file accepted as the setup program (10 MiB).
inline constexpr int64_t kMinSetupFileSize = 10485760;
// The outcome's result_code when the transfer succeeded but brought no setup program.
inline constexpr int32_t kESetupFileRejected = static_cast<int32_t>(0xA0040001u);
// The outcome's result_code, and the "hr" of its error_text, when the file looked
// like the setup but lacked the pinned publisher's valid signature.
inline constexpr int32_t kESetupSignatureRejected = static_cast<int32_t>(0xA0040002u);

// The second download source: the content delivery server's setup file.
std::u16string CdnSetupUrl();

// Starts the download job with a copy of `config`; its outcome comes back
// through client->OnDownloadFinished on kThreadUI (see install_job_client.h).
void StartDownload(const InstallerConfig& config, InstallJobClient* client);

// The download job, on the calling thread: up to six attempts alternating
// between DownloadPageUrl and the content delivery server, into SetupFilePath,
// then the "DownloadTimeCost" report.
DownloadOutcome RunDownloadJob(const InstallerConfig& config);

// At least kMinSetupFileSize bytes and a first 2048-byte block that starts with "MZ".
bool VerifySetupFile(const std::u16string& path);
