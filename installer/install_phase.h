#pragma once

#include <cstdint>

// Where the main window stands in the install flow; each phase shows one page.
enum InstallPhase : int32_t {
  kPhaseWelcome = 0,         // nothing started: welcome page
  kPhaseDownloading = 1,     // the setup file is being downloaded: install page
  kPhaseInstalling = 2,      // the setup run is under way: install page
  kPhaseInstalled = 3,       // the setup ended with exit code 0: installed page
  kPhaseDownloadFailed = 4,  // failure page
  kPhaseProductRunning = 5,  // the running-product question is open: install page
  kPhaseInstallFailed = 6,   // the setup ended with another code: failure page
  kPhaseExitPage = 7,        // the exit-retention page
};

// The phase's name for the diagnostics log ("downloading", ...).
const char* InstallPhaseName(InstallPhase phase);
