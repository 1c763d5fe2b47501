// Every way out of the installer: the close button's decision, the exit box
// after a failed setup run, the exit-retention page and the end of the process.

#include <cstdlib>
#include <string>

#include "installer/exit_reasons.h"
#include "installer/installed_state.h"
#include "installer/main_window.h"
#include "installer/msg_box.h"
#include "installer/product_names.h"
#include "installer/shell/registry_strings.h"
#include "platform/diagnostics_log.h"
#include "platform/utf.h"
#include "reporting/report_event.h"
#include "ui/controls/button.h"
#include "ui/controls/check_box.h"
#include "ui/controls/rich_edit.h"

namespace {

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
               content, false, u"提示", false, u"已经安装", false, u"下载完整安装包", false);
    return;
  }
  ShowExitPage();
}

void CMainWindow::OnExitBoxAnswer(MsgBoxRet answer) {
  platform::LogDiagnostic("exit box answer ", answer == kMsgBoxYes ? "installed" : "download-offline");
  if (answer == kMsgBoxYes) {
    ReportEvent(u"OnClick", {{u"btn_exit", u"Failed 未安装"}});
    Close(1);
    return;
  }
  OpenOfflinePage();
}

void CMainWindow::ShowExitPage() {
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
  platform::LogDiagnostic("window close: process ends, exit code 0");
  // Queued reports and running jobs end with the process; a setup already
  // started runs on as a process of its own.
  std::_Exit(0);
}
