#include "installer/ui_startup.h"

#include "installer/main_window.h"
#include "installer/installer_report_identity.h"
#include "installer/product_names.h"
#include "installer/theme_folder.h"
#include "platform/diagnostics_log.h"
#include "platform/display/native_window.h"
#include "platform/embedded_resources.h"
#include "platform/utf.h"
#include "reporting/report_event.h"
#include "ui/builder/skin_builder.h"
#include "ui/resources/global_resources.h"

namespace {

// An overlapped window without the maximise box.
constexpr uint32_t kMainWindowStyle =
    platform::kWsCaption | platform::kWsSysMenu | platform::kWsThickFrame | platform::kWsMinimizeBox;

}  // namespace

bool StartUserInterface() {
  const int dpi = platform::DisplayDpi();
  const std::u16string theme = ThemeFolderForDensity(dpi);

  ui::GlobalResources& resources = ui::GlobalResources::Instance();
  const auto package = platform::FindEmbeddedResource(platform::kThemeResourceType, platform::kThemeResourceId);
  const bool package_open = package && resources.OpenPackage(package->data(), package->size());

  ui::SkinBuilder::InstallGlobalStyleLoader();
  resources.Initialize(u"resources\\", nullptr, theme, u"lang\\zh_CN");
  const ui::DpiScaler& scaler = resources.Dpi();
  const int scale = scaler.Aware() ? scaler.Scale() : 100;
  platform::LogDiagnostic("startup dpi=", dpi, " theme=", platform::Utf16ToUtf8(theme),
                          " skin=", package_open ? "embedded package" : "resources/ on disk", " scale=", scale);

  // Never deleted: its close handler ends the process.
  auto* window = new CMainWindow();
  const ui::WindowHandle handle = window->Create(0, u"MainWindow", kMainWindowStyle, 0, true, {});
  if (!handle) {
    platform::LogDiagnostic("startup main window could not be created");
    return false;
  }
  // The report's identity (the machine id's digest, the stored channel) and the
  // "AppStart" report, whose transfer loads libcurl, wait for the first frame:
  // nothing on screen needs them, and no other report can come before the user
  // has seen the window and clicked in it.
  window->RunAfterFirstFrame([dpi, scale] {
    SetCommonReportFields(InstallerReportIdentity());
    ReportAppStart(dpi, scale);
  });
  window->SetTitle(std::u16string(kProductDisplayName) + u" 安装程序");
  window->CenterWindow();
  window->Show(true, true);
  // Raised in front of the other windows without staying on top.
  platform::SetForegroundWindow(handle);
  platform::Rect rect;
  platform::GetWindowRect(handle, &rect);
  platform::LogDiagnostic("startup window ", rect.left, ",", rect.top, ",", rect.right, ",", rect.bottom);
  return true;
}

void CleanUpUserInterface() {
  ui::GlobalResources& resources = ui::GlobalResources::Instance();
  if (resources.HasPackage()) resources.ClosePackage();
  resources.Reset();
}
