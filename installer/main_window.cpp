/*
 * Builds and drives the main window's install flow on the UI thread. OnSkinLoaded looks up the
 * pages and controls by their skin names and wires the clicks, the check boxes and the feedback
 * box to OnClick, OnAgreementChanged and OnExitReasonChanged, and OnClick then dispatches by the
 * sender's name. StartInstall and RestartInstall switch to the install page, set the downloading
 * phase and hand the download job to StartDownload. A repeating tick then advances the progress
 * through UpdateProgress while phase_ allows it. A control pointer stays null when the skin lacks
 * that control, so every use checks it first.
 */
#include "installer/main_window.h"

#include <string>

#include "installer/bs_callback_impl.h"
#include "installer/command_line_args.h"
#include "installer/download_worker.h"
#include "installer/install_progress.h"
#include "installer/msg_box.h"
#include "installer/product_names.h"
#include "installer/setup_worker.h"
#include "installer/shell/server_addresses.h"
#include "installer/shell/shell_utils.h"
#include "platform/clock.h"
#include "platform/diagnostics_log.h"
#include "platform/display/folder_chooser.h"
#include "platform/display/message_box.h"
#include "platform/display/native_window.h"
#include "platform/file_system.h"
#include "platform/shell_open.h"
#include "platform/utf.h"
#include "reporting/report_event.h"
#include "tasks/thread_id.h"
#include "tasks/thread_manager.h"
#include "ui/controls/button.h"
#include "ui/controls/check_box.h"
#include "ui/controls/label.h"
#include "ui/controls/progress.h"
#include "ui/controls/rich_edit.h"
#include "ui/resources/global_resources.h"

namespace {

constexpr char16_t kRetentionMessage[] = u"恳请给个机会，体验图片功能";
constexpr char kFolderDialogTitle[] = "请选择安装路径";
constexpr int kCustomizeBarHeight = 48;  // the bar's height in "basic.xml"
constexpr int kProgressTickMs = 200;

// The slow-download hint's clock, shared by every download of the process.
SlowDownloadWatch& SlowDownload() {
  // A function-local static is created on first use and kept for the process, so a retried
  // download reuses the same watch, which UpdateProgress restarts at each download's start value.
  static SlowDownloadWatch watch;
  return watch;
}

void SetVisible(ui::Control* control, bool visible) {
  if (control) control->SetFadeVisible(visible);
}

}  // namespace

CMainWindow::CMainWindow() {
  // Load reads the parsed command line into the inherited configuration. A false result is only
  // logged, so the window still opens, with DownloadFolderError recorded.
  if (!Load(CommandLineArgs::Instance()))
    platform::LogDiagnostic("configuration: no usable download folder, error=", DownloadFolderError);
}

CMainWindow::~CMainWindow() = default;

std::u16string CMainWindow::WindowClassName() const { return u"MainWindow"; }
std::u16string CMainWindow::SkinFolder() { return u"basic"; }
std::u16string CMainWindow::SkinFile() { return u"basic.xml"; }

void CMainWindow::OnSkinLoaded() {
  ShowTallBand(true);

  welcome_page_ = FindControl(u"welcompage");
  exit_page_ = FindControl(u"ExitStartpage");
  install_page_ = FindControl(u"installpage");
  installed_page_ = FindControl(u"installedpage");
  failure_page_ = FindControl(u"installfaildpage");
  customize_bar_ = FindControl(u"customizebar");
  // dynamic_cast leaves the pointer null when the control is missing or of another type; every
  // later use checks for that.
  progress_bar_ = dynamic_cast<ui::Progress*>(FindControl(u"progress_install"));
  progress_text_ = dynamic_cast<ui::Label*>(FindControl(u"progress_install_value"));
  failure_reason_ = dynamic_cast<ui::Label*>(FindControl(u"download_failed_msg"));
  slow_download_hint_ = FindControl(u"downloadAlert");

  // Wrapped with ToWeakCallback, which ties each handler to this window's weak flag, the same flag
  // JobWeakFlag hands to the jobs.
  const ui::EventCallback on_click = ToWeakCallback(ui::EventCallback([this](ui::EventArgs* e) { return OnClick(e); }));
  const ui::EventCallback on_reason =
      ToWeakCallback(ui::EventCallback([this](ui::EventArgs* e) { return OnExitReasonChanged(e); }));
  const auto attach = [this](std::u16string_view name, ui::EventType type, const ui::EventCallback& callback) {
    if (ui::Control* control = FindControl(name)) control->AttachEvent(type, callback);
  };
  for (const char16_t* name :
       {u"btn_useragreement", u"btn_customize", u"btn_changeinstallpath", u"btn_startapp", u"btn_reinstall",
        u"btn_redownload", u"btn_downloadOfflinePackage", u"btn_continueInstall", u"btn_quitStart"})
    attach(name, ui::EventType::kClick, on_click);

  const char16_t* kReasonBoxes[] = {u"checkbox_1", u"checkbox_2", u"checkbox_3", u"checkbox_4", u"checkbox_5"};
  // Both unselect and select rerun OnExitReasonChanged, which enables the quit button while any
  // reason box is ticked or the feedback text is not empty.
  for (const char16_t* name : kReasonBoxes) attach(name, ui::EventType::kUnSelect, on_reason);
  for (const char16_t* name : kReasonBoxes) attach(name, ui::EventType::kSelect, on_reason);
  attach(u"edit_feedback", ui::EventType::kTextChange, on_reason);

  expand_button_ = dynamic_cast<ui::Button*>(FindControl(u"btn_expand"));
  attach(u"btn_expand", ui::EventType::kClick, on_click);
  close_button_ = dynamic_cast<ui::Button*>(FindControl(u"btn_exit"));
  attach(u"btn_exit", ui::EventType::kClick, on_click);
  start_button_ = dynamic_cast<ui::Button*>(FindControl(u"btn_startinstall"));
  attach(u"btn_startinstall", ui::EventType::kClick, on_click);
  // Kept only so it can be hidden: its click is already wired in the list above, and the result
  // handlers hide it after a failure once reinstall_count_ is above zero.
  reinstall_button_ = dynamic_cast<ui::Button*>(FindControl(u"btn_reinstall"));

  install_folder_box_ = dynamic_cast<ui::RichEdit*>(FindControl(u"edit_installdir"));
  // The field starts with the folder the configuration loaded; ChooseInstallFolder and
  // StartInstall may replace it later.
  if (install_folder_box_) install_folder_box_->SetText(InstallFolder);

  const ui::EventCallback on_agreement =
      ToWeakCallback(ui::EventCallback([this](ui::EventArgs* e) { return OnAgreementChanged(e); }));
  attach(u"checkbox_agreement", ui::EventType::kSelect, on_agreement);
  attach(u"checkbox_agreement", ui::EventType::kUnSelect, on_agreement);

  for (const char16_t* name : {u"appnameLable_install", u"appnameLable_welcom"})
    if (auto* label = dynamic_cast<ui::Label*>(FindControl(name))) label->SetText(kProductDisplayName);
  if (auto* label = dynamic_cast<ui::Label*>(FindControl(u"askuserStayMsg"))) label->SetText(kRetentionMessage);

  platform::LogDiagnostic("window skin loaded install_folder=", platform::Utf16ToUtf8(InstallFolder),
                          " channel=", platform::Utf16ToUtf8(Channel));
  platform::LogDiagnostic("page welcompage");
}

bool CMainWindow::OnClick(const ui::EventArgs* event) {
  // A missing event or sender yields an empty name, which matches no branch; the handler still
  // reports the event as handled.
  const std::u16string name = event && event->sender ? event->sender->GetName() : std::u16string();
  platform::LogDiagnostic("click ", platform::Utf16ToUtf8(name));
  if (name == u"btn_useragreement") {
    OpenUrl(platform::Utf8ToUtf16(WebServerAddress() + "/privacy/p1.html"));
  } else if (name == u"btn_customize" || name == u"btn_expand") {
    ToggleCustomizeBar();
  } else if (name == u"btn_continueInstall" || name == u"btn_startinstall") {
    StartInstall();
  } else if (name == u"btn_changeinstallpath") {
    ChooseInstallFolder();
  } else if (name == u"btn_startapp") {
    LaunchProduct();
  } else if (name == u"btn_quitStart") {
    QuitWithReasons();
  } else if (name == u"btn_reinstall") {
    RestartInstall();
    // Counted after RestartInstall returns. The first failure still offers the button; after one
    // reinstall, a later download or setup failure hides it.
    ++reinstall_count_;
  } else if (name == u"btn_exit") {
    OnCloseButton();
  } else if (name == u"btn_redownload" || name == u"btn_downloadOfflinePackage") {
    OpenOfflinePage();
  }
  return true;
}

bool CMainWindow::OnAgreementChanged(const ui::EventArgs* event) {
  const auto* box = event ? dynamic_cast<const ui::CheckBox*>(event->sender) : nullptr;
  if (start_button_ && box) start_button_->SetEnabled(box->IsSelected());
  return true;
}

void CMainWindow::ToggleCustomizeBar() {
  const ui::DpiScaler& dpi = ui::GlobalResources::Instance().Dpi();
  const int scale = dpi.Aware() ? dpi.Scale() : 100;
  // The bar's skin height is scaled by the DPI percentage, which is 100 when the window is not DPI
  // aware: at 150 percent, 150 * 48 / 100 gives 72 pixels.
  int delta = scale * kCustomizeBarHeight / 100;
  if (customize_expanded_) {
    SetVisible(customize_bar_, false);
    if (expand_button_) expand_button_->SetBkImage(u"icon_down.png");
    // Closing negates the same amount, so opening and then closing the bar at an unchanged DPI
    // returns the window to its original height.
    delta = -delta;
  } else {
    SetVisible(customize_bar_, true);
    if (expand_button_) expand_button_->SetBkImage(u"icon_up.png");
  }
  customize_expanded_ = !customize_expanded_;

  // The window grows by the bar's height when it opens and shrinks back when it closes.
  platform::Rect rect;
  if (platform::GetWindowRect(GetHWND(), &rect)) {
    rect.bottom += delta;
    platform::MoveWindow(GetHWND(), rect);
  }
  platform::LogDiagnostic("customize bar ", customize_expanded_ ? "open" : "closed", " delta=", delta);
}

void CMainWindow::ChooseInstallFolder() {
  const std::string start = platform::Utf16ToUtf8(GetShellFolderPath(platform::SpecialFolder::kProgramFiles));
  const platform::FolderChoice choice = platform::ChooseFolder(GetHWND(), kFolderDialogTitle, start);
  platform::LogDiagnostic("folder choice ", choice.status, " ", choice.path);
  // The "unavailable" status makes the read-only field editable as a fallback; StartInstall then
  // takes whatever text was typed.
  if (choice.status == "unavailable" && install_folder_box_) {
    // No chooser on this desktop: the folder is typed into the field instead.
    install_folder_box_->SetReadOnly(false);
    install_folder_box_->SetToolTipTextId(u"STRID_FOLDER_TYPE_HINT");
    install_folder_box_->SetFocus();
    ShowMsgBox(GetHWND(), MsgBoxCallback([](MsgBoxRet) {}),
               {MsgBoxText::Id(u"STRID_FOLDER_TYPE_HINT"), u"提示", MsgBoxText::Id(u"STRING_OK"), u""});
    return;
  }
  if (!choice.chosen || choice.path.empty()) return;
  if (!IsValidUtf8(choice.path)) {
    // Its name would change on the way to the setup and the registry: the
    // product would land in another folder than the one chosen.
    platform::LogDiagnostic("folder choice refused: not valid UTF-8: ", EscapeInvalidUtf8(choice.path));
    platform::MessageBox(GetHWND(),
                         "所选文件夹“" + EscapeInvalidUtf8(choice.path) +
                             "”的名称含有无法识别的文字（不是有效的 UTF-8），不能作为安装路径。请另选一个文件夹。",
                         "提示", platform::kMbOk | platform::kMbIconError);
    return;
  }
  // The chosen folder is treated as a parent: the product's own subfolder name is appended, and
  // the field shows the full result.
  InstallFolder = platform::Utf8ToUtf16(choice.path) + kProductSubFolder;
  if (install_folder_box_) install_folder_box_->SetText(InstallFolder);
}

bool CMainWindow::StartInstall() {
  // A folder typed by the user (when the desktop had no chooser).
  if (install_folder_box_ && !install_folder_box_->IsReadOnly() && !install_folder_box_->GetText().empty()) {
    InstallFolder = install_folder_box_->GetText();
  }
  ShowTallBand(true);
  if (customize_expanded_) ToggleCustomizeBar();
  SetVisible(close_button_, false);
  ShowPage(install_page_);
  SetPhase(kPhaseDownloading);
  UpdateProgress(kDownloadStartTenths);
  StartDownload();
  // Only the first install starts the tick; RestartInstall relies on the series already running,
  // since each call would add another one.
  StartProgressTick();
  ReportEvent(u"OnClick", {{u"ClickSrc", u"Install"}});
  return true;
}

bool CMainWindow::RestartInstall() {
  ShowTallBand(true);
  SetVisible(close_button_, false);
  ShowPage(install_page_);
  SetPhase(kPhaseDownloading);
  UpdateProgress(kDownloadStartTenths);
  StartDownload();
  ReportEvent(u"OnClick", {{u"ClickSrc", u"ReInstall"}});
  return true;
}

// Every call starts one more series; the series lives as long as the window.
void CMainWindow::StartProgressTick() {
  const nbase::Closure tick = [this] {
    // Each repetition posts a further weak task to the UI thread, where UpdateProgress(0) advances
    // the progress by one tick.
    nbase::ThreadManager::PostTask(nbase::kThreadUI, ToWeakCallback(nbase::Closure([this] { UpdateProgress(0); })));
  };
  nbase::ThreadManager::PostRepeatedTask(nbase::kThreadUI, ToWeakCallback(tick),
                                         nbase::TimeDelta::FromMilliseconds(kProgressTickMs), -1);
}

void CMainWindow::UpdateProgress(int value) {
  // When PhaseMovesProgress is false for the current phase, both ticks and set values are ignored.
  if (!PhaseMovesProgress(phase_)) return;
  if (value == 0) {
    // During the download, a tick may show the slow-download hint once the shared watch says so.
    // ProgressAfterTick then computes the next value from the current tenths, the phase and the
    // download's own progress.
    if (phase_ == kPhaseDownloading && SlowDownload().ShouldShowHint(platform::TickCount())) ShowSlowDownloadHint();
    progress_tenths_ = ProgressAfterTick(progress_tenths_, phase_, DownloadProgress());
  } else {
    // The download start value restarts the slow-download watch, so each download, first or
    // retried, is timed from its own start.
    if (value == kDownloadStartTenths) SlowDownload().Start(platform::TickCount());
    progress_tenths_ = value;
  }
  if (progress_bar_) {
    // The bar gets progress_tenths_ / 10, rounded down: 455 shows as 45, and 1000 as 100.
    progress_bar_->SetValue(progress_tenths_ / 10);
    progress_bar_->Repaint();
  }
  if (progress_text_) progress_text_->SetText(ProgressText(progress_tenths_));
}

void CMainWindow::ShowSlowDownloadHint() {
  SetVisible(slow_download_hint_, true);
  platform::LogDiagnostic("slow download hint shown");
}

std::shared_ptr<nbase::WeakFlag> CMainWindow::JobWeakFlag() { return GetWeakFlag(); }

// Hands the window to the free StartDownload both as its configuration and as the client that
// receives the result through OnDownloadFinished.
void CMainWindow::StartDownload() { ::StartDownload(*this, this); }

void CMainWindow::StartSetup() { ::StartSetup(*this, this); }

void CMainWindow::LaunchProduct() {
  const std::string path = platform::JoinPath(platform::Utf16ToUtf8(InstallFolder), kProductExecutable);
  const bool started = platform::ShellOpen(path);
  platform::LogDiagnostic("launch product ", path, started ? " started" : " not started");
  // The window closes whether or not the launch worked; OnClose then ends the process.
  Close(1);
}

void CMainWindow::OpenOfflinePage() {
  ReportEvent(u"OnClick", {{u"ClickSrc", u"DownloadOffline"}});
  OpenUrl(platform::Utf8ToUtf16(OfflineServerAddress() + "/offline/photo.html"));
}

void CMainWindow::SetPhase(InstallPhase phase) {
  phase_ = phase;
  platform::LogDiagnostic("phase ", InstallPhaseName(phase));
}

void CMainWindow::ShowPage(ui::Control* page) {
  // Hides every page but the target first. A null target leaves all pages hidden and logs nothing.
  for (ui::Control* each : {welcome_page_, install_page_, installed_page_, failure_page_, exit_page_})
    if (each != page) SetVisible(each, false);
  SetVisible(page, true);
  if (page) platform::LogDiagnostic("page ", platform::Utf16ToUtf8(page->GetName()));
}

void CMainWindow::ShowTallBand(bool tall) {
  SetVisible(FindControl(u"bkimage1"), !tall);
  SetVisible(FindControl(u"bkimage2"), tall);
}

void CMainWindow::BringToFront() { platform::SetForegroundWindow(GetHWND()); }
