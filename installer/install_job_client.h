#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/process.h"
#include "tasks/weak_flag.h"

// What a download job brought: a value the job fills on its own thread and
// hands over whole to the UI thread.
struct DownloadOutcome {
  bool accepted = false;  // a setup file was accepted at setup_file_path
  std::u16string setup_file_path;
  // The last attempt's description ("URLDownloadToFile hr = ... size ...
  // windows pop time = ...") and its code: the transfer's HRESULT, or
  // kESetupFileRejected when the transfer succeeded but the file was no setup
  // program, or the configuration's download folder error when nothing could
  // be tried.
  std::u16string error_text;
  int32_t result_code = 0;
  // The configuration's download folder error the job started with.
  int32_t folder_error = 0;

  // 0 when accepted, 1 when every attempt failed (the report's "ret").
  int Result() const { return accepted ? 0 : 1; }
};

// What a setup job brought: how its last run ended.
struct SetupOutcome {
  platform::ProcessEnd end;
  int failed_runs = 0;
};

// The side that starts the download, setup and product-closing jobs and
// receives their results (the main window). A job takes a copy of everything
// it needs when it is started on the UI thread, works on kThreadGlobalMisc
// without touching its client, then posts its outcome to kThreadUI as a weak
// callback of JobWeakFlag(): the client is only ever used on the UI thread,
// and not at all once the flag has expired.
class InstallJobClient {
 public:
  virtual ~InstallJobClient() = default;

  // The flag whose owner's death drops the jobs' results.
  virtual std::shared_ptr<nbase::WeakFlag> JobWeakFlag() = 0;
  virtual void OnDownloadFinished(const DownloadOutcome& outcome) = 0;
  virtual void OnSetupFinished(const SetupOutcome& outcome) = 0;
  // The product's processes were ended; `still_running` of them did not go in time.
  virtual void OnProductClosed(int still_running) = 0;
};
