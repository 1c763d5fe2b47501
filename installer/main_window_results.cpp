// The main window's side of the download and setup results: the running-product
// question, the installed page and the failure pages.

#include <chrono>
#include <string>
#include <thread>

#include "installer/failure_reasons.h"
#include "installer/install_progress.h"
#include "installer/main_window.h"
#include "installer/msg_box.h"
#include "installer/product_names.h"
#include "installer/setup_worker.h"
#include "installer/shell/registry_strings.h"
#include "platform/diagnostics_log.h"
#include "platform/utf.h"
#include "reporting/report_event.h"
#include "ui/controls/button.h"
#include "ui/controls/label.h"

namespace {

// "失败原因：" + what went wrong + the suffix naming the step.
std::u16string FailureReasonLine(const std::u16string& reason, const char16_t* suffix) {
  return u"失败原因：" + reason + suffix;
}

}  // namespace

void CMainWindow::OnDownloadFinished(const std::u16string& setup_file_path, int result) {
  platform::LogDiagnostic("download finished result=", result, " file=", platform::Utf16ToUtf8(setup_file_path));
  if (result == 0) {
    UpdateProgress(kDownloadDoneTenths);
    CheckProductRunning();
    return;
  }
  const std::u16string error_text = u"Download Faild :" + DownloadErrorText;
  SetPhase(kPhaseDownloadFailed);
  if (reinstall_count_ > 0 && reinstall_button_) reinstall_button_->SetFadeVisible(false);
  ShowDownloadFailure(error_text);
}

void CMainWindow::OnSetupFinished(int exit_code) {
  platform::LogDiagnostic("setup finished exit_code=", exit_code);
  if (exit_code == 0) {
    SetPhase(kPhaseInstalled);
    ShowInstallSuccess();
    return;
  }
  const std::u16string error_text = u"Install Faild errorCode:" + platform::Utf8ToUtf16(std::to_string(exit_code));
  SetPhase(kPhaseInstallFailed);
  if (reinstall_count_ > 0 && reinstall_button_) reinstall_button_->SetFadeVisible(false);
  ShowSetupFailure(error_text);
}

void CMainWindow::CheckProductRunning() {
  if (FindProcessesByName(kProductExecutable, false) == 0) {
    SetPhase(kPhaseInstalling);
    StartSetup();
    return;
  }
  SetPhase(kPhaseProductRunning);
  const std::u16string content = u"应用程序 \"" + std::u16string(kProductDisplayName) + u"\" 正在运行，是否强制关闭？";
  ShowMsgBox(GetHWND(), ToWeakCallback(MsgBoxCallback([this](MsgBoxRet answer) { OnProductRunningAnswer(answer); })),
             content, false, u"提示", false, u"重试", false, u"强制关闭", false);
}

void CMainWindow::OnProductRunningAnswer(MsgBoxRet answer) {
  platform::LogDiagnostic("product running answer ", answer == kMsgBoxYes ? "retry" : "force-close");
  if (answer == kMsgBoxYes) {
    CheckProductRunning();
    return;
  }
  FindProcessesByName(kProductExecutable, true);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  SetPhase(kPhaseInstalling);
  StartSetup();
}

void CMainWindow::ShowInstallSuccess() {
  UpdateProgress(1000);
  ShowPage(installed_page_);
  if (close_button_) close_button_->SetFadeVisible(true);
  WriteRegString(kAppInfoKey, u"InstallerChannel", Channel);
  WriteRegString(kAppInfoKey, u"InstallerPath", InstallFolder);
  ReportEvent(u"InstallResultReport", {{u"result", u"success"}});
  BringToFront();
}

void CMainWindow::ShowDownloadFailure(const std::u16string& error_text) {
  ShowFailurePage(FailureReasonLine(DownloadFailureReason(*this), u"(下载)"));
  ReportEvent(u"InstallResultReport", {{u"result", u"faild"}, {u"errorMsg", error_text}});
  BringToFront();
}

void CMainWindow::ShowSetupFailure(const std::u16string& error_text) {
  ShowFailurePage(FailureReasonLine(SetupFailureReason(*this), u"(安装)"));
  ReportEvent(u"InstallResultReport", {{u"result", u"faild"}, {u"errorMsg", error_text}});
  BringToFront();
}

void CMainWindow::ShowFailurePage(const std::u16string& reason_line) {
  ShowPage(failure_page_);
  if (close_button_) close_button_->SetFadeVisible(true);
  if (failure_reason_) failure_reason_->SetText(reason_line);
  platform::LogDiagnostic("failure reason ", platform::Utf16ToUtf8(reason_line));
}
