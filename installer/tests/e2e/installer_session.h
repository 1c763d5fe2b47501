#pragma once

// GoogleTest before Xlib: Xlib defines None and Bool as macros.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "installer/tests/e2e/program_start.h"
#include "platform/geometry.h"
#include "ui/core/headless_window.h"

// The real installer program end to end: a private X server at a chosen
// density, the local test server (with faults when asked), throw-away XDG
// folders and registry stores, the stand-in setup run through
// setup-runner.sh, and the program driven by XTest input at the places its
// controls have in the embedded skin's layout. The program and how it starts
// are the build's choice (program_start.h): the Linux program, or the Windows
// one under wine with the Windows stand-in setup. What a user and the servers see
// is read back: the screen, the diagnostics log, the registry store, the
// files, the reports the test server received and the exit code.
namespace installer_e2e {

struct Report {
  std::string event_id;
  std::string data;  // the data object as compact JSON with sorted keys
  bool valid = true;
};

class InstallerSession : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts the X server for the density (Xft.dpi), once per test.
  void StartDisplay(int dpi);
  // Starts the test server with its arguments (faults, setup exit code...).
  void StartServer(const std::vector<std::string>& args = {});
  // Starts the installer with the extra environment, once the display and the
  // server run; waits until its window is up.
  void StartInstaller(const std::vector<std::string>& extra_env = {}, const std::vector<std::string>& args = {});

  // At 96 dpi, against a server started with `server_args`: clicks `button`
  // on the welcome page and waits for `page` (false after the bound).
  bool ClickUntilPage(const std::vector<std::string>& server_args, const std::string& button, const std::string& page);

  // Waits until the diagnostics log has a line containing `text` (after the
  // `from`th such line); false after the bound.
  bool WaitForLog(const std::string& text, int timeout_ms = 20000, int occurrence = 1);
  int CountLog(const std::string& text) const;
  std::string LogText() const;

  // Shows a control in the harness's copy of the layout, for what the window
  // shows without logging it. The page and the custom-install bar follow the
  // installer's own log lines ("page NAME", "customize bar open|closed delta=N").
  void SetVisible(const std::string& name, bool visible);
  // A control's rectangle on the screen, as the skin lays it out for the page
  // the installer logged last.
  platform::Rect ScreenRect(const std::string& name);
  // How much taller than the skin's size the window is now: the sum of the
  // custom-install bar's logged changes.
  int ExtraHeight() const;

  // Real input through XTest.
  void Click(const std::string& control);
  void ClickAt(int x, int y);
  void Key(const std::string& keysym_name, const std::vector<std::string>& modifiers = {});
  void Type(const std::string& ascii);

  // The main window's rectangle on the screen, shadow included.
  platform::Rect WindowRect();
  // Viewable top-level windows as the X server has them, bottom to top.
  std::vector<platform::Rect> TopLevelWindows();
  // The message box's answer buttons ("btn_yes", "btn_no") on the screen: the
  // box is the topmost window of its width; its buttons keep their places
  // from its bottom right corner. Empty when no box is shown.
  platform::Rect MsgBoxButton(const std::string& name);
  // The texts the box's buttons will carry (their widths follow the texts).
  void SetMsgBoxButtons(const std::string& yes, const std::string& no);
  // Waits until a window of the message box's width is shown and a new box
  // has been laid out (so it takes clicks), or until no such window is shown.
  bool WaitForMsgBox(bool shown, int timeout_ms = 30000);
  // Writes the window's rectangle of the screen as PNG to
  // $LUMORA_SCREENSHOT_DIR/<name>.png when that variable is set.
  void Screenshot(const std::string& name);
  // Counts screen pixels of the window matching a predicate of (r, g, b).
  uint32_t ScreenPixel(int x, int y);

  // Waits for the installer to end; its exit code, or -1 on time-out / signal.
  int WaitExit(int timeout_ms = 30000);
  bool Running();

  std::vector<Report> Reports() const;
  // Waits until the test server has received `count` reports of that id.
  bool WaitForReport(const std::string& event_id, size_t count = 1);
  std::vector<std::string> ReportIds() const;
  // Requests the server answered for a source ("package", "cdn", "offline", ...).
  int RequestCount(const std::string& source) const;
  std::string RegistryValue(const std::string& name) const;
  // A host path as the program under test sees it (and writes it to the registry).
  std::string ProgramPath(const std::string& host_path) const { return program_.ProgramPath(host_path); }
  std::string OpenedTargets() const;

  std::filesystem::path dir_;
  std::filesystem::path log_path_;
  std::filesystem::path server_log_;
  std::map<std::string, std::string> server_env_;
  std::string install_root_;  // the program-files folder the installer defaults to
  std::string product_process_;  // the name the installer knows the running product by
  int dpi_ = 96;
  int scale_ = 100;
  const ProgramStart program_{LUMORA_INSTALLER, LUMORA_E2E_WINE_RUN};

 private:
  void BuildLayout();
  // Brings the layout's page and bar to what the installer logged last.
  void FollowLog();
  void ShowPage(const std::string& page);
  // "startup window L,T,R,B": the main window's first place, shadow included.
  platform::Rect StartupWindowRect() const;
  // The shadow's margin, equal on every side: the logged window less the skin's size.
  int ShadowMargin() const;
  platform::Rect ClientOrigin();

  pid_t xvfb_pid_ = -1;
  pid_t server_pid_ = -1;
  pid_t installer_pid_ = -1;
  int installer_status_ = -1;
  std::string display_name_;
  ::Display* display_ = nullptr;
  std::unique_ptr<ui::HeadlessWindow> layout_;
  std::unique_ptr<ui::HeadlessWindow> msgbox_layout_;
  ui::UiSize client_size_;  // the main window's "size" in its skin, scaled
  ui::UiSize msgbox_size_;  // the same of the message box
  std::string shown_page_ = "welcompage";
  int boxes_laid_out_ = 0;  // message boxes waited for so far
};

}  // namespace installer_e2e
