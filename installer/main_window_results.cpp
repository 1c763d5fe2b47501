// The main window's side of the download and setup results: the running-product
// question, the installed page and the failure pages.

#include <string>

#include "installer/failure_reasons.h"
#include "installer/install_progress.h"
#include "installer/main_window.h"
#include "installer/msg_box.h"
#include "installer/product_names.h"
#include "installer/product_process_name.h"
#include "installer/setup_worker.h"
#include "installer/shell/registry_strings.h"
#include "platform/diagnostics_log.h"
#include "platform/process.h"
#include "platform/utf.h"
#include "reporting/report_event.h"
#include "ui/controls/button.h"
#include "ui/controls/label.h"
#include "ui/resources/global_resources.h"

namespace {

// "失败原因：" + what went wrong + the suffix naming the step.
std::u16string FailureReasonLine(const std::u16string& reason, const char16_t* suffix) {
  // The pieces are joined as given, with no separator: a reason R and the suffix "(下载)" give
  // "失败原因：R(下载)".
  return u"失败原因：" + reason + suffix;
}

}  // namespace

void CMainWindow::OnDownloadFinished(const DownloadOutcome& outcome) {
  platform::LogDiagnostic("download finished result=", outcome.Result(),
                          " file=", platform::Utf16ToUtf8(outcome.setup_file_path));
  // An accepted download moves progress to the download-done value and goes straight to the
  // running-product check, which leads to the setup run.
  if (outcome.accepted) {
    UpdateProgress(kDownloadDoneTenths);
    CheckProductRunning();
    return;
  }
  const std::u16string error_text = u"Download Faild :" + outcome.error_text;
  SetPhase(kPhaseDownloadFailed);
  // After at least one reinstall the reinstall button is hidden, so a repeated failure leaves only
  // the other ways out.
  if (reinstall_count_ > 0 && reinstall_button_) reinstall_button_->SetFadeVisible(false);
  const FailureReason reason = DescribeDownloadFailure(outcome);
  platform::LogDiagnostic("download failure: ", platform::Utf16ToUtf8(reason.diagnostic));
  ShowDownloadFailure(FailureReasonText(reason, ui::GlobalResources::Instance().Strings()), error_text);
}

void CMainWindow::OnSetupFinished(const SetupOutcome& outcome) {
  platform::LogDiagnostic("setup finished: ", platform::ProcessEndText(outcome.end));
  // The installed phase is set before the page shows, which makes the close button launch the
  // product instead of asking.
  if (outcome.end.Succeeded()) {
    SetPhase(kPhaseInstalled);
    ShowInstallSuccess();
    return;
  }
  // The report carries the setup's end number in decimal: an end number of 5 gives "Install Faild
  // errorCode:5".
  const std::u16string error_text =
      u"Install Faild errorCode:" + platform::Utf8ToUtf16(std::to_string(outcome.end.number));
  SetPhase(kPhaseInstallFailed);
  if (reinstall_count_ > 0 && reinstall_button_) reinstall_button_->SetFadeVisible(false);
  const FailureReason reason = DescribeSetupFailure(outcome.end);
  platform::LogDiagnostic("setup failure: ", platform::Utf16ToUtf8(reason.diagnostic));
  ShowSetupFailure(FailureReasonText(reason, ui::GlobalResources::Instance().Strings()), error_text);
}

void CMainWindow::CheckProductRunning() {
  // No matching process means there is nothing to close, so the setup starts at once. Otherwise
  // the phase records the wait and the question is asked.
  if (platform::FindProcessesByName(ProductProcessName()).empty()) {
    SetPhase(kPhaseInstalling);
    StartSetup();
    return;
  }
  SetPhase(kPhaseProductRunning);
  const std::u16string content = u"应用程序 \"" + std::u16string(kProductDisplayName) + u"\" 正在运行，是否强制关闭？";
  ShowMsgBox(GetHWND(), ToWeakCallback(MsgBoxCallback([this](MsgBoxRet answer) { OnProductRunningAnswer(answer); })),
             {content, u"提示", u"重试", u"强制关闭"});
}

void CMainWindow::OnProductRunningAnswer(MsgBoxRet answer) {
  if (answer != kMsgBoxNo) {
    // Only the explicit "强制关闭" ends the user's programs. Dismissing the
    // question (its close button, a close request) counts as "重试": the
    // install stays where it was and asks again while the product runs.
    platform::LogDiagnostic("product running answer ", answer == kMsgBoxYes ? "retry" : "dismissed");
    CheckProductRunning();
    return;
  }
  platform::LogDiagnostic("product running answer force-close");
  // The closing is handed off with this window as the client.
  StartClosingProduct(ProductProcessName(), this);
}

void CMainWindow::OnProductClosed(int still_running) {
  // Processes still running after the close attempt are only logged; the setup starts regardless.
  if (still_running > 0) platform::LogDiagnostic("product processes did not end in time: ", still_running);
  SetPhase(kPhaseInstalling);
  StartSetup();
}

void CMainWindow::ShowInstallSuccess() {
  // 1000 tenths is the full value, which shows as 100 on the bar.
  UpdateProgress(1000);
  ShowPage(installed_page_);
  if (close_button_) close_button_->SetFadeVisible(true);
  // Written only on success. When the product is installed but InstallerPath is empty under this
  // key, OnCloseButton reports an offline install.
  WriteRegString(kAppInfoKey, u"InstallerChannel", Channel);
  WriteRegString(kAppInfoKey, u"InstallerPath", InstallFolder);
  ReportEvent(u"InstallResultReport", {{u"result", u"success"}});
  BringToFront();
}

void CMainWindow::ShowDownloadFailure(const std::u16string& reason, const std::u16string& error_text) {
  ShowFailurePage(FailureReasonLine(reason, u"(下载)"));
  ReportEvent(u"InstallResultReport", {{u"result", u"faild"}, {u"errorMsg", error_text}});
  BringToFront();
}

void CMainWindow::ShowSetupFailure(const std::u16string& reason, const std::u16string& error_text) {
  ShowFailurePage(FailureReasonLine(reason, u"(安装)"));
  ReportEvent(u"InstallResultReport", {{u"result", u"faild"}, {u"errorMsg", error_text}});
  BringToFront();
}

void CMainWindow::ShowFailurePage(const std::u16string& reason_line) {
  ShowPage(failure_page_);
  // The close button, hidden while installing, comes back so the user can leave from the failure
  // page.
  if (close_button_) close_button_->SetFadeVisible(true);
  if (failure_reason_) failure_reason_->SetText(reason_line);
  platform::LogDiagnostic("failure reason ", platform::Utf16ToUtf8(reason_line));
}
