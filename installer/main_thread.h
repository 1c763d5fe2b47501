#pragma once

#include <memory>

#include "installer/shell/misc_thread.h"
#include "tasks/framework_thread.h"

// The UI thread: the process's main thread running a window-message loop. Its
// Init passes the single-instance check, registers the thread, starts the misc
// and http threads and then the user interface; its Cleanup undoes the user
// interface. Destroying it stops the http thread, then the misc thread.
class MainThread : public nbase::FrameworkThread {
 public:
  MainThread() : nbase::FrameworkThread("MainThread") {}
  ~MainThread() override;

 protected:
  void Init() override;
  void Cleanup() override;

 private:
  std::unique_ptr<MiscThread> misc_thread_;
  std::unique_ptr<MiscThread> http_thread_;
};

// Takes the single-instance lock, asking Retry/Cancel while another copy holds
// it. False when the user cancelled (or no prompt could be shown).
bool SingleInstanceCheck();
