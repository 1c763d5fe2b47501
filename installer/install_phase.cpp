/*
 * Maps each install phase to its lowercase log name; a value outside the enumeration, such as one
 * cast from an integer, falls through to "unknown".
 */
#include "installer/install_phase.h"

const char* InstallPhaseName(InstallPhase phase) {
  switch (phase) {
    case kPhaseWelcome: return "welcome";
    case kPhaseDownloading: return "downloading";
    case kPhaseInstalling: return "installing";
    case kPhaseInstalled: return "installed";
    case kPhaseDownloadFailed: return "download-failed";
    case kPhaseProductRunning: return "product-running";
    case kPhaseInstallFailed: return "install-failed";
    case kPhaseExitPage: return "exit-page";
  }
  return "unknown";
}
