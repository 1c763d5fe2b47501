// Every way out of the installer: the close button's decision, the exit box
// after a failed setup run, the exit-retention page and the end of the process.

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
#define LUMORA_LEAK_CHECK_AT_EXIT 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LUMORA_LEAK_CHECK_AT_EXIT 1
#endif
#endif
#if LUMORA_LEAK_CHECK_AT_EXIT
#include <sanitizer/lsan_interface.h>
#endif

#include "installer/exit_reasons.h"
#include "installer/installed_state.h"
#include "installer/main_window.h"
#include "installer/msg_box.h"
#include "installer/product_names.h"
#include "installer/shell/registry_strings.h"
#include "installer/shell/registry_write_retry.h"
#include "platform/diagnostics_log.h"
#include "platform/display/display_ids.h"
#include "platform/display/native_window.h"
#include "platform/utf.h"
#include "reporting/report_event.h"
#include "tasks/thread_id.h"
#include "tasks/thread_manager.h"
#include "tasks/waitable_event.h"
#include "ui/controls/button.h"
#include "ui/controls/check_box.h"
#include "ui/controls/rich_edit.h"

namespace {

// How long a quit waits for the reports and registry writes still queued.
constexpr int kQuitGraceMs = 2000;

// Waits, up to `timeout_ms`, for the reports queued so far and the registry
// writes waiting for a locked store. The http thread sends the reports one
// after another in the order they were queued: once a marker posted behind
// them runs, they are all done. False when something was still waiting.
bool WaitForQueuedWork(int timeout_ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  auto done = std::make_shared<nbase::WaitableEvent>();
  if (nbase::ThreadManager::PostTask(nbase::kThreadHttp, [done] { done->Signal(); }) &&
      !done->TimedWait(timeout_ms)) {
    return false;
  }
  while (!PendingRegistryWrites().empty()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// Ends the process without running destructors: other threads may still be
// inside a transfer or a setup wait. Builds with the leak checker check for
// leaks first, as a normal return would.
[[noreturn]] void EndProcessNow(int code) {
#if LUMORA_LEAK_CHECK_AT_EXIT
  __lsan_do_leak_check();
#endif
  std::_Exit(code);
}

std::u16string ReasonBoxName(int number) { return u"checkbox_" + platform::Utf8ToUtf16(std::to_string(number)); }

}  // namespace

void CMainWindow::OnCloseButton() {
  if (phase_ == kPhaseInstalled) {
    LaunchProduct();
    return;
  }
  if (IsProductInstalled()) {
    if (ReadRegString(kAppInfoKey, u"InstallerPath").empty()) ReportEvent(u"offline", {{u"result", u"success"}});
    ReportEvent(u"OnClick", {{u"btn_exit", phase_ == kPhaseDownloadFailed ? u"Failed 已安装" : u"Start 已安装"}});
    Close(1);
    return;
  }
  if (phase_ == kPhaseInstallFailed) {
    const std::u16string content =
        u"建议尽快下载完整安装包安装 \"" + std::u16string(kProductDisplayName) + u"\" 确定退出吗？";
    ShowMsgBox(GetHWND(), ToWeakCallback(MsgBoxCallback([this](MsgBoxRet answer) { OnExitBoxAnswer(answer); })),
               {content, u"提示", u"已经安装", u"下载完整安装包"});
    return;
  }
  ShowExitPage();
}

void CMainWindow::OnExitBoxAnswer(MsgBoxRet answer) {
  platform::LogDiagnostic("exit box answer ", answer == kMsgBoxYes  ? "installed"
                                              : answer == kMsgBoxNo ? "download-offline"
                                                                    : "dismissed");
  if (answer == kMsgBoxDismissed) return;  // no choice made: the failure page stays
  if (answer == kMsgBoxYes) {
    ReportEvent(u"OnClick", {{u"btn_exit", u"Failed 未安装"}});
    Close(1);
    return;
  }
  OpenOfflinePage();
}

void CMainWindow::ShowExitPage() {
  // The exit page is laid out for the window's standard height.
  if (customize_expanded_) ToggleCustomizeBar();
  ShowTallBand(false);
  ShowPage(exit_page_);
  if (close_button_) close_button_->SetFadeVisible(false);
  SetPhase(kPhaseExitPage);
  ReportEvent(u"OnClick", {{u"ClickSrc", u"ReInstall"}});
}

bool CMainWindow::OnExitReasonChanged(const ui::EventArgs*) {
  bool enabled = false;
  for (int i = 1; i <= kExitReasonCount && !enabled; ++i)
    if (auto* box = dynamic_cast<ui::CheckBox*>(FindControl(ReasonBoxName(i)))) enabled = box->IsSelected();
  if (!enabled)
    if (auto* feedback = dynamic_cast<ui::RichEdit*>(FindControl(u"edit_feedback")))
      enabled = !feedback->GetText().empty();
  if (ui::Control* quit = FindControl(u"btn_quitStart")) quit->SetEnabled(enabled);
  return true;
}

void CMainWindow::QuitWithReasons() {
  std::u16string feedback;
  if (auto* edit = dynamic_cast<ui::RichEdit*>(FindControl(u"edit_feedback"))) feedback = edit->GetText();
  ExitReasonBoxes boxes{};
  for (int i = 1; i <= kExitReasonCount; ++i)
    if (auto* box = dynamic_cast<ui::CheckBox*>(FindControl(ReasonBoxName(i)))) boxes[i - 1] = box->IsSelected();
  ReportEvent(u"OnClick", {{u"btn_exit", ExitReasonReportText(feedback, boxes)}});
  Close(1);
}

ui::LResult CMainWindow::OnClose(uint32_t, ui::WParam, ui::LParam, bool* handled) {
  *handled = true;
  // The user sees the installer gone at once; the reports the last clicks
  // queued (the exit page's reasons above all) get a short, bounded time to
  // go out before the process ends.
  platform::ShowWindow(GetHWND(), platform::kSwHide);
  platform::FlushDisplay();
  if (!WaitForQueuedWork(kQuitGraceMs)) {
    platform::LogDiagnostic("window close: queued reports or registry writes not done in time");
    for (const std::string& value : PendingRegistryWrites())
      platform::LogDiagnostic("registry: not written: ", value, " (store still locked at exit)");
  }
  platform::LogDiagnostic("window close: process ends, exit code 0");
  // Running jobs end with the process; a setup already started runs on as a
  // process of its own.
  EndProcessNow(0);
}
