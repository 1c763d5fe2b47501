#pragma once

#include <string>

class InstallJobClient;

// Posts SetupWorker for `client` to kThreadGlobalMisc, bound to its weak flag.
void StartSetup(InstallJobClient* client);

// The setup job (misc thread): runs '<SetupFilePath> /S /D=<InstallFolder>'
// hidden and waits, up to three runs until one exits with 0; the
// "InstallTimeCost" report; then OnSetupFinished posted to kThreadUI.
void SetupWorker(InstallJobClient* client);

// The setup's command line: the folder runs to the end, unquoted.
std::u16string SetupCommandLine(const std::u16string& setup_file_path, const std::u16string& install_folder);

// How many processes run the program `name` (exact base name, letter case
// included); with `terminate` they are ended as well (failures ignored).
int FindProcessesByName(const std::string& name, bool terminate);
