// The installer end to end where a careless environment or an impatient user
// used to hurt it: a locked registry store, a dismissed question, a double
// click during the closing fade, a slow statistics server at quit.

#include <filesystem>
#include <string>

#include "installer/tests/e2e/installer_session.h"
#include "test_support/scoped_child.h"

namespace installer_e2e {
namespace {

namespace fs = std::filesystem;

using InstallerHardeningTest = InstallerSession;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Another process holds the user's registry store under an exclusive lock for
// the whole run. The window still comes up, the install completes, the click
// on "立即体验" is handled at once, and the log names the values not written.
TEST_F(InstallerHardeningTest, LockedRegistryStoreNeverFreezesTheWindow) {
  StartDisplay(96);
  StartServer();
  test_support::StoreLockHolder locker(dir_ / "config/lumora/registry.db");
  ASSERT_TRUE(locker.held());

  StartInstaller();
  Click("btn_startinstall");
  ASSERT_TRUE(WaitForLog("page installedpage", 60000)) << LogText();
  EXPECT_TRUE(WaitForLog("AppInfo\\InstallerPath to be written later")) << LogText();
  Click("btn_startapp");
  // A window that waited on the store (ten seconds per call) could not end
  // this soon; the lock outlives the bound by far.
  EXPECT_EQ(WaitExit(8000), 0) << LogText();
  EXPECT_TRUE(locker.Alive());
  EXPECT_EQ(OpenedTargets(), install_root_ + "/zorv/lumora/lumora.exe\n");
  EXPECT_TRUE(Contains(LogText(), "registry: not written: Software\\zorv\\lumora\\AppInfo\\InstallerPath"))
      << LogText();
  EXPECT_TRUE(Contains(LogText(), "registry: not written: Software\\zorv\\lumora\\AppInfo\\InstallerChannel"));
}

// Dismissing the running-product question (Alt+F4 on the box) never ends the
// product: the install stays where it was and asks again; once the user has
// closed the product, "重试" goes on.
TEST_F(InstallerHardeningTest, DismissingTheRunningProductQuestionKeepsTheProduct) {
  StartDisplay(96);
  StartServer();
  StartInstaller();
  // The product runs under this test's own product name.
  fs::copy_file("/bin/sleep", dir_ / product_process_);
  test_support::ScopedChild product({(dir_ / product_process_).string(), "60"});
  ASSERT_GT(product.pid(), 0);
  Click("btn_startinstall");
  ASSERT_TRUE(WaitForLog("phase product-running", 30000)) << LogText();
  SetMsgBoxButtons("重试", "强制关闭");
  ASSERT_TRUE(WaitForMsgBox(true));
  Key("F4", {"Alt_L"});
  ASSERT_TRUE(WaitForLog("product running answer dismissed")) << LogText();
  ASSERT_TRUE(WaitForLog("phase product-running", 10000, 2)) << LogText();
  ASSERT_TRUE(WaitForMsgBox(true));
  EXPECT_TRUE(product.Alive()) << "dismissing the question ended the product";
  EXPECT_EQ(CountLog("phase installing"), 0);

  product.Kill();
  const platform::Rect retry = MsgBoxButton("btn_yes");
  ClickAt((retry.left + retry.right) / 2, (retry.top + retry.bottom) / 2);
  ASSERT_TRUE(WaitForLog("page installedpage", 30000)) << LogText();
}

// A second click on "立即体验" during the closing fade does nothing: the
// product starts once.
TEST_F(InstallerHardeningTest, SecondClickDuringTheFadeStartsNothing) {
  ASSERT_TRUE(ClickUntilPage({}, "btn_startinstall", "installedpage")) << LogText();
  Click("btn_startapp");
  Click("btn_startapp");  // within the 300 ms fade
  EXPECT_EQ(WaitExit(), 0);
  EXPECT_EQ(CountLog("launch product "), 1) << LogText();
  EXPECT_EQ(OpenedTargets(), install_root_ + "/zorv/lumora/lumora.exe\n");
}

// With a statistics server that answers each report late, the reasons given
// on the exit page still arrive: the quit waits a short while for the queue.
TEST_F(InstallerHardeningTest, QuitGivesQueuedReportsTimeToGoOut) {
  ASSERT_TRUE(ClickUntilPage({"--fault", "writelog=lateanswer", "--answer-delay", "1"}, "btn_exit", "ExitStartpage"))
      << LogText();
  Click("checkbox_2");
  Click("btn_quitStart");
  EXPECT_EQ(WaitExit(), 0);
  ASSERT_TRUE(WaitForReport("OnClick", 2)) << LogText();
  EXPECT_TRUE(Contains(Reports().back().data, "btn_exit")) << Reports().back().data;
}

}  // namespace
}  // namespace installer_e2e
