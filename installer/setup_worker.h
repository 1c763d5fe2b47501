#pragma once

#include <string>
#include <vector>

#include "installer/install_job_client.h"
#include "installer/installer_config.h"

// How long force-closing waits for the product's processes to be gone.
inline constexpr int kProductCloseWaitMs = 5000;

// Starts the setup job with a copy of the setup file path and the install
// folder; its outcome comes back through client->OnSetupFinished on kThreadUI.
void StartSetup(const InstallerConfig& config, InstallJobClient* client);

// The setup job, on the calling thread: runs the setup file hidden with
// SetupArguments and waits, up to three runs until one exits with 0; then the
// "InstallTimeCost" report.
SetupOutcome RunSetupJob(const std::u16string& setup_file_path, const std::u16string& install_folder);

// The setup's arguments: silent, and the install folder as one argument
// whatever it holds.
std::vector<std::string> SetupArguments(const std::u16string& install_folder);

// Ends the current user's processes running `process_name` on kThreadGlobalMisc,
// waiting up to kProductCloseWaitMs; client->OnProductClosed follows on kThreadUI.
void StartClosingProduct(const std::string& process_name, InstallJobClient* client);
