#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "installer/installer_config.h"
#include "tasks/weak_flag.h"

// The side that starts the download and setup jobs and receives their results
// (the main window). The jobs run on kThreadGlobalMisc: they read the
// configuration, write the result fields, then post the matching On...Finished
// to kThreadUI as a weak callback of JobWeakFlag(). The posting orders the
// writes before the reads, so the fields need no lock; the owner does not change
// the configuration while a job runs.
class InstallJobClient : public InstallerConfig {
 public:
  virtual ~InstallJobClient() = default;

  // The flag whose owner's death drops the jobs and their results.
  virtual std::shared_ptr<nbase::WeakFlag> JobWeakFlag() = 0;
  // result 0: a setup file was accepted at setup_file_path; 1: every attempt failed.
  virtual void OnDownloadFinished(const std::u16string& setup_file_path, int result) = 0;
  virtual void OnSetupFinished(int exit_code) = 0;

  // The download's outcome: the last attempt's description ("URLDownloadToFile
  // hr = ... size ... windows pop time = ...") and its code. The code is the
  // transfer's HRESULT, or kESetupFileRejected when the transfer succeeded but
  // the file was no setup program, or the configuration's DownloadFolderError.
  std::u16string DownloadErrorText;
  int32_t DownloadResultCode = 0;
  // The last setup run: its exit code (or the errno of a failed start), and
  // whether the program started at all.
  int32_t SetupExitCode = 0;
  bool SetupStarted = false;
};
