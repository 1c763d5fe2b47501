/*
 * Runs the UI thread's start and end. Init first takes the single-instance lock through
 * SingleInstanceCheck, then registers this thread as the UI thread, caps its registry lock wait,
 * starts the misc and http threads, and finally starts the user interface. If the lock or the
 * window fails, it posts a quit so the loop ends. Cleanup tears the interface down and unregisters
 * the thread, and the destructor releases the http thread before the misc thread.
 */
#include "installer/main_thread.h"

#include "installer/product_names.h"
#include "installer/ui_startup.h"
#include "platform/diagnostics_log.h"
#include "platform/display/message_box.h"
#include "platform/messages/window_messages.h"
#include "platform/registry_key.h"
#include "platform/single_instance.h"
#include "platform/utf.h"
#include "tasks/thread_id.h"
#include "tasks/thread_manager.h"

namespace {

constexpr char kInstanceLockName[] = "zorvLumoraInstaller";
// The UI thread never waits on a locked registry store longer than this: a
// read then finds nothing and a write is retried on the misc thread.
constexpr int kUiRegistryLockWaitMs = 100;

}  // namespace

bool SingleInstanceCheck() {
  const std::string name = platform::Utf16ToUtf8(kProductDisplayName);
  const std::string text = name + " 安装程序已经在运行，请关闭后点击\"重试\"继续，或点击\"取消\"退出安装";
  const std::string caption = name + "安装提示";
  // Each Retry tries the lock again, so the prompt repeats for as long as another copy holds it.
  // Any other answer ends the loop with false.
  while (true) {
    // A lock that cannot be made counts as a running copy.
    if (platform::AcquireSingleInstanceLock(kInstanceLockName) == platform::SingleInstanceResult::kAcquired) {
      platform::LogDiagnostic("single instance: acquired");
      return true;
    }
    platform::LogDiagnostic("single instance: another copy runs, asking");
    int answer = platform::MessageBox(0, text, caption, platform::kMbRetryCancel);
    platform::LogDiagnostic("single instance: answer ", answer == platform::kIdRetry ? "retry" : "cancel");
    if (answer != platform::kIdRetry) return false;
  }
}

MainThread::~MainThread() {
  http_thread_.reset();
  misc_thread_.reset();
}

void MainThread::Init() {
  // Returning right after the quit keeps the worker threads and the window from ever starting; the
  // loop still receives the quit and ends.
  if (!SingleInstanceCheck()) {
    platform::PostQuitMessage(0);
    return;
  }
  nbase::ThreadManager::RegisterThread(nbase::kThreadUI);
  platform::SetRegistryLockWaitForThisThread(kUiRegistryLockWaitMs);
  misc_thread_ = std::make_unique<MiscThread>("Global Misc Thread", nbase::kThreadGlobalMisc);
  misc_thread_->StartWithLoop(nbase::MessageLoop::kDefaultMessageLoop);
  http_thread_ = std::make_unique<MiscThread>("http Thread", nbase::kThreadHttp);
  http_thread_->StartWithLoop(nbase::MessageLoop::kDefaultMessageLoop);
  platform::LogDiagnostic("threads started");
  if (!StartUserInterface()) {
    platform::LogDiagnostic("no main window: shutting down");
    platform::PostQuitMessage(0);
  }
}

void MainThread::Cleanup() {
  CleanUpUserInterface();
  nbase::ThreadManager::UnregisterThread();
}
