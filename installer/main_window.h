#pragma once

#include <cstdint>
#include <string>

#include "installer/install_job_client.h"
#include "installer/install_phase.h"
#include "installer/installer_config.h"
#include "ui/window/window_impl_base.h"

namespace ui {
class Box;
class Control;
class Progress;
class RichEdit;
struct EventArgs;
template <typename Base>
class ButtonTemplate;
template <typename Base>
class LabelTemplate;
using Button = ButtonTemplate<Control>;
using Label = LabelTemplate<Control>;
}  // namespace ui

enum MsgBoxRet : int32_t;

// The installer's only main window and the owner of the install flow: five
// pages in one client box (welcome, install, installed, failure, exit
// retention), the download and setup jobs posted to the misc thread and their
// results received back on the UI thread, the progress tick, the folder choice
// and every way out of the program. Created once on the heap and never
// deleted: its close handler ends the process. UI thread only: the jobs get
// copies of the configuration and hand their outcomes back as values.
class CMainWindow : public ui::WindowImplBase, public InstallerConfig, public InstallJobClient {
 public:
  CMainWindow();
  ~CMainWindow() override;

  std::u16string WindowClassName() const override;
  void OnSkinLoaded() override;
  // Ends the process at once with exit code 0, whatever sent the close.
  ui::LResult OnClose(uint32_t message, ui::WParam wparam, ui::LParam lparam, bool* handled) override;
  std::u16string SkinFolder() override;
  std::u16string SkinFile() override;

  // Event handlers; each returns true (handled).
  bool OnClick(const ui::EventArgs* event);
  bool OnExitReasonChanged(const ui::EventArgs* event);
  bool OnAgreementChanged(const ui::EventArgs* event);

  void ToggleCustomizeBar();
  bool StartInstall();
  bool RestartInstall();
  void ShowExitPage();
  // 0 is a tick; any other value is set as it is (10 starts a download).
  void UpdateProgress(int value);
  void LaunchProduct();
  void OpenOfflinePage();
  void StartDownload();
  void StartSetup();

  // InstallJobClient: the jobs' results, posted to the UI thread as weak callbacks.
  std::shared_ptr<nbase::WeakFlag> JobWeakFlag() override;
  void OnDownloadFinished(const DownloadOutcome& outcome) override;
  void OnSetupFinished(const SetupOutcome& outcome) override;
  void OnProductClosed(int still_running) override;

  void ShowInstallSuccess();
  void ShowDownloadFailure(const std::u16string& reason, const std::u16string& error_text);
  void ShowSetupFailure(const std::u16string& reason, const std::u16string& error_text);

  // Ways out: the close button, the exit box after a failed setup, the exit page.
  void OnCloseButton();
  void OnExitBoxAnswer(MsgBoxRet answer);
  void QuitWithReasons();

  // The running-product question before the setup run.
  void CheckProductRunning();
  void OnProductRunningAnswer(MsgBoxRet answer);

  InstallPhase Phase() const { return phase_; }

 private:
  void SetPhase(InstallPhase phase);
  // The page shown in the client box; the others are hidden.
  void ShowPage(ui::Control* page);
  // The tall top band (every page but the exit page) or the short one.
  void ShowTallBand(bool tall);
  void ChooseInstallFolder();
  void StartProgressTick();
  // The failure page's reason line: "失败原因：" + system text + suffix.
  void ShowFailurePage(const std::u16string& reason_line);
  void BringToFront();
  void ShowSlowDownloadHint();

  ui::Button* start_button_ = nullptr;
  ui::Button* expand_button_ = nullptr;
  ui::Button* reinstall_button_ = nullptr;
  ui::Control* welcome_page_ = nullptr;
  ui::Control* install_page_ = nullptr;
  ui::Control* installed_page_ = nullptr;
  ui::Control* failure_page_ = nullptr;
  ui::Control* exit_page_ = nullptr;
  ui::Control* slow_download_hint_ = nullptr;
  ui::Control* customize_bar_ = nullptr;
  ui::Progress* progress_bar_ = nullptr;
  ui::Label* progress_text_ = nullptr;
  ui::Label* failure_reason_ = nullptr;
  ui::RichEdit* install_folder_box_ = nullptr;
  ui::Button* close_button_ = nullptr;
  bool customize_expanded_ = false;
  int progress_tenths_ = 0;
  InstallPhase phase_ = kPhaseWelcome;
  int reinstall_count_ = 0;
};
