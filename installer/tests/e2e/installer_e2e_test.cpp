// The installer program end to end under a private X server, against the local
// test server and the stand-in setup, driven by XTest clicks and keys only.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "installer/tests/e2e/installer_session.h"

namespace installer_e2e {
namespace {

namespace fs = std::filesystem;

using InstallerTest = InstallerSession;

constexpr char kChannel[] = "zorv_e2e_channel";

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The data of the reports with the event id, in arrival order.
std::vector<std::string> DataOf(const std::vector<Report>& reports, const std::string& event_id) {
  std::vector<std::string> out;
  for (const Report& r : reports)
    if (r.event_id == event_id) out.push_back(r.data);
  return out;
}

TEST_F(InstallerTest, InstallsTheProductAndStartsIt) {
  StartDisplay(96);
  StartServer();
  StartInstaller({}, {std::string("channel:") + kChannel});

  Click("btn_startinstall");
  ASSERT_TRUE(WaitForLog("page installpage")) << LogText();
  ASSERT_TRUE(WaitForLog("page installedpage", 30000)) << LogText();
  ASSERT_TRUE(WaitForReport("InstallResultReport"));

  const std::string folder = install_root_ + "/zorv/lumora";
  EXPECT_EQ(RegistryValue("InstallerPath"), ProgramPath(folder));
  EXPECT_EQ(RegistryValue("InstallerChannel"), kChannel);
  EXPECT_TRUE(fs::is_regular_file(folder + "/lumora.exe"));
  const fs::path setup = dir_ / "data/zorv/lumora/Files/zorvlumoraInstaller.exe";
  EXPECT_GE(fs::file_size(setup), 10u * 1024 * 1024);
  // The setup ran once, hidden, with the folder last on its command line.
  EXPECT_TRUE(Contains(LogText(), setup.string() + " /S /D=" + folder)) << LogText();
  EXPECT_EQ(RequestCount("package"), 1);
  EXPECT_EQ(RequestCount("cdn"), 0);

  const std::vector<Report> reports = Reports();
  std::vector<std::string> ids;
  for (const Report& r : reports) {
    EXPECT_TRUE(r.valid) << r.data;
    ids.push_back(r.event_id);
  }
  EXPECT_EQ(ids, (std::vector<std::string>{"AppStart", "OnClick", "DownloadTimeCost", "InstallTimeCost",
                                           "InstallResultReport"}));
  EXPECT_EQ(DataOf(reports, "OnClick"), std::vector<std::string>{R"({"ClickSrc":"Install"})"});
  EXPECT_EQ(DataOf(reports, "InstallResultReport"), std::vector<std::string>{R"({"result":"success"})"});

  Click("btn_startapp");
  EXPECT_EQ(WaitExit(), 0);
  EXPECT_EQ(OpenedTargets(), folder + "/lumora.exe\n");
}

TEST_F(InstallerTest, SecondMirrorServesWhenTheFirstFails) {
  ASSERT_TRUE(ClickUntilPage({"--fault", "package=500"}, "btn_startinstall", "installedpage")) << LogText();
  EXPECT_EQ(RequestCount("package"), 1);
  EXPECT_EQ(RequestCount("cdn"), 1);
  EXPECT_EQ(RegistryValue("InstallerPath"), ProgramPath(install_root_ + "/zorv/lumora"));
}

// Every attempt fails: the failure page offers a reinstall; after one
// reinstall a second failure hides that button, so a click there does nothing.
TEST_F(InstallerTest, FailedDownloadOffersOneReinstall) {
  ASSERT_TRUE(ClickUntilPage({"--fault", "package=500", "--fault", "cdn=500"}, "btn_startinstall", "installfaildpage"))
      << LogText();
  EXPECT_TRUE(Contains(LogText(), "failure reason 失败原因：")) << LogText();
  EXPECT_TRUE(Contains(LogText(), "(下载)"));
  EXPECT_EQ(RequestCount("package") + RequestCount("cdn"), 6);

  Click("btn_reinstall");
  ASSERT_TRUE(WaitForLog("page installfaildpage", 30000, 2)) << LogText();
  EXPECT_EQ(RequestCount("package") + RequestCount("cdn"), 12);
  Click("btn_reinstall");
  usleep(300000);
  EXPECT_EQ(CountLog("click btn_reinstall"), 1);

  ASSERT_TRUE(WaitForReport("InstallResultReport", 2));
  const std::vector<Report> reports = Reports();
  const std::vector<std::string> results = DataOf(reports, "InstallResultReport");
  ASSERT_EQ(results.size(), 2u);
  EXPECT_TRUE(Contains(results[0], R"("errorMsg":"Download Faild :)")) << results[0];
  EXPECT_TRUE(Contains(results[0], R"("result":"faild")"));
  EXPECT_EQ(DataOf(reports, "OnClick"),
            (std::vector<std::string>{R"({"ClickSrc":"Install"})", R"({"ClickSrc":"ReInstall"})"}));
  EXPECT_TRUE(RegistryValue("InstallerPath").empty());

  // The offline package: reported, then the page is opened.
  Click("btn_redownload");
  ASSERT_TRUE(WaitForReport("OnClick", 3));
  EXPECT_TRUE(Contains(OpenedTargets(), server_env_["LUMORA_OFFLINE_SERVER"] + "/offline/photo.html"));
}

// The setup fails three times; closing then asks with the exit box. "下载完整安装包"
// opens the offline page and stays; "已经安装" reports and ends the process.
TEST_F(InstallerTest, FailedSetupAsksBeforeLeaving) {
  ASSERT_TRUE(ClickUntilPage({"--setup-exit", "1"}, "btn_startinstall", "installfaildpage")) << LogText();
  EXPECT_EQ(CountLog(" /S /D="), 3) << LogText();
  ASSERT_TRUE(WaitForReport("InstallResultReport"));
  const std::vector<Report> reports = Reports();
  EXPECT_TRUE(Contains(DataOf(reports, "InstallTimeCost").at(0), R"("ret":"1","retryTime":"3")"));
  EXPECT_EQ(DataOf(reports, "InstallResultReport").at(0),
            R"({"errorMsg":"Install Faild errorCode:1","result":"faild"})");

  SetMsgBoxButtons("已经安装", "下载完整安装包");
  Click("btn_exit");
  ASSERT_TRUE(WaitForMsgBox(true)) << LogText();
  const platform::Rect no = MsgBoxButton("btn_no");
  ClickAt((no.left + no.right) / 2, (no.top + no.bottom) / 2);
  ASSERT_TRUE(WaitForMsgBox(false));
  ASSERT_TRUE(WaitForLog("exit box answer download-offline")) << LogText();
  ASSERT_TRUE(WaitForReport("OnClick", 2));
  EXPECT_TRUE(Running());
  EXPECT_TRUE(Contains(OpenedTargets(), "/offline/photo.html"));

  Click("btn_exit");
  ASSERT_TRUE(WaitForMsgBox(true));
  const platform::Rect yes = MsgBoxButton("btn_yes");
  ClickAt((yes.left + yes.right) / 2, (yes.top + yes.bottom) / 2);
  EXPECT_EQ(WaitExit(), 0);
  EXPECT_EQ(DataOf(Reports(), "OnClick").back(), R"({"btn_exit":"Failed 未安装"})");
}

// The exit page: quitting needs a reason; the report carries the feedback on
// one line, quotes turned into U+201D, then the ticked boxes' words in order.
TEST_F(InstallerTest, ExitPageQuitsOnlyWithAReason) {
  ASSERT_TRUE(ClickUntilPage({}, "btn_exit", "ExitStartpage")) << LogText();

  Click("btn_quitStart");  // disabled: no click
  Click("checkbox_3");
  Click("checkbox_3");  // unticked again: disabled again
  Click("btn_quitStart");
  Click("edit_feedback");
  Type("x");
  Key("BackSpace");  // a cleared feedback box disables it again
  Click("btn_quitStart");
  EXPECT_EQ(CountLog("click btn_quitStart"), 0);

  Click("checkbox_5");
  Click("checkbox_1");
  Click("edit_feedback");
  Type("so \"slow\"\n\nok");
  Click("btn_quitStart");
  EXPECT_EQ(WaitExit(), 0);
  ASSERT_TRUE(WaitForReport("OnClick", 2));
  EXPECT_EQ(
      DataOf(Reports(), "OnClick"),
      (std::vector<std::string>{R"({"ClickSrc":"ReInstall"})", R"({"btn_exit":"Start so ”slow”ok 已安装无理由"})"}));
}

TEST_F(InstallerTest, ExitPageContinuesTheInstall) {
  ASSERT_TRUE(ClickUntilPage({}, "btn_exit", "ExitStartpage")) << LogText();
  Click("btn_continueInstall");
  ASSERT_TRUE(WaitForLog("page installpage")) << LogText();
  ASSERT_TRUE(WaitForLog("page installedpage", 30000)) << LogText();
}

// The product runs when the download ends: "重试" asks again while it runs,
// "强制关闭" ends it and the setup goes on.
TEST_F(InstallerTest, RunningProductIsClosedOnRequest) {
  StartDisplay(96);
  StartServer();
  StartInstaller();
  // The product runs only from here on, under this test's own product name.
  fs::copy_file("/bin/sleep", dir_ / product_process_);
  const std::string product = (dir_ / product_process_).string();
  char* argv[] = {const_cast<char*>(product.c_str()), const_cast<char*>("30"), nullptr};
  pid_t pid = -1;
  ASSERT_EQ(posix_spawn(&pid, product.c_str(), nullptr, nullptr, argv, nullptr), 0);
  const std::unique_ptr<pid_t, void (*)(pid_t*)> reap(&pid, [](pid_t* p) {
    if (*p <= 0) return;
    kill(*p, SIGKILL);
    waitpid(*p, nullptr, 0);
  });
  Click("btn_startinstall");
  ASSERT_TRUE(WaitForLog("phase product-running", 30000)) << LogText();
  SetMsgBoxButtons("重试", "强制关闭");
  ASSERT_TRUE(WaitForMsgBox(true));
  platform::Rect retry = MsgBoxButton("btn_yes");
  ClickAt((retry.left + retry.right) / 2, (retry.top + retry.bottom) / 2);
  ASSERT_TRUE(WaitForLog("phase product-running", 10000, 2)) << LogText();
  ASSERT_TRUE(WaitForMsgBox(true));
  const platform::Rect force = MsgBoxButton("btn_no");
  ClickAt((force.left + force.right) / 2, (force.top + force.bottom) / 2);
  ASSERT_TRUE(WaitForLog("page installedpage", 30000)) << LogText();
  // Ended by the installer, not by the scope guard.
  int status = 0;
  EXPECT_EQ(waitpid(pid, &status, WNOHANG), pid);
  EXPECT_TRUE(WIFSIGNALED(status));
  pid = -1;
}

// Alt+F4 during the download ends the process at once with code 0: no
// retention page and no further report.
TEST_F(InstallerTest, AltF4DuringTheDownloadEndsAtOnce) {
  StartDisplay(96);
  StartServer({"--fault", "package=slow", "--slow-rate", "200000"});
  StartInstaller();
  Click("btn_startinstall");
  ASSERT_TRUE(WaitForLog("page installpage")) << LogText();
  ASSERT_TRUE(WaitForReport("OnClick"));
  Key("F4", {"Alt_L"});
  EXPECT_EQ(WaitExit(), 0);
  EXPECT_EQ(CountLog("page ExitStartpage"), 0);
  usleep(300000);
  EXPECT_EQ(ReportIds(), (std::vector<std::string>{"AppStart", "OnClick"}));
}

// The custom-install bar grows the window by its scaled height and shrinks it
// back when the install starts; the chosen folder becomes the install folder.
class CustomizeBarTest : public InstallerSession, public ::testing::WithParamInterface<int> {};

TEST_P(CustomizeBarTest, ChangesTheFolderAndTheWindowHeight) {
  StartDisplay(GetParam());
  StartServer();
  StartInstaller();
  const int before = WindowRect().bottom - WindowRect().top;
  auto server_height = [this] {
    for (const platform::Rect& r : TopLevelWindows())
      if (r.right - r.left == WindowRect().right - WindowRect().left) return r.bottom - r.top;
    return 0;
  };
  EXPECT_EQ(server_height(), before);
  // The window's height as the X server has it once it became `expected`
  // (or the last one seen after a bound that a loaded machine needs).
  auto settled_height = [&](int expected) {
    usleep(300000);  // the relayout after the resize
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int height = server_height();
    while (height != expected && std::chrono::steady_clock::now() < deadline) {
      usleep(20000);
      height = server_height();
    }
    return height;
  };

  Click("btn_customize");
  ASSERT_TRUE(WaitForLog("customize bar open")) << LogText();
  // The bar's height in the skin, scaled: what the window must have grown by.
  const int bar_height = ScreenRect("customizebar").bottom - ScreenRect("customizebar").top;
  EXPECT_GT(bar_height, 0);
  EXPECT_EQ(ExtraHeight(), bar_height) << LogText();
  EXPECT_EQ(settled_height(before + bar_height), before + bar_height);

  Click("btn_changeinstallpath");
  const std::string chosen = (dir_ / "chosen").string();
  ASSERT_TRUE(WaitForLog("folder choice chosen " + chosen)) << LogText();

  Click("btn_startinstall");
  ASSERT_TRUE(WaitForLog("page installpage")) << LogText();
  EXPECT_EQ(ExtraHeight(), 0) << LogText();
  EXPECT_EQ(settled_height(before), before);
  ASSERT_TRUE(WaitForLog("page installedpage", 30000)) << LogText();
  EXPECT_EQ(RegistryValue("InstallerPath"), ProgramPath(chosen + "/zorv/lumora"));
  EXPECT_TRUE(fs::is_regular_file(chosen + "/zorv/lumora/lumora.exe"));
}

// The exit page opens at the window's standard height also when the bar was open.
TEST_P(CustomizeBarTest, ExitPageOpensAtTheStandardHeight) {
  StartDisplay(GetParam());
  StartServer();
  StartInstaller();
  Click("btn_customize");
  ASSERT_TRUE(WaitForLog("customize bar open")) << LogText();
  EXPECT_GT(ExtraHeight(), 0) << LogText();
  Click("btn_exit");
  ASSERT_TRUE(WaitForLog("page ExitStartpage")) << LogText();
  EXPECT_TRUE(WaitForLog("customize bar closed")) << LogText();
  EXPECT_EQ(ExtraHeight(), 0) << LogText();
}

INSTANTIATE_TEST_SUITE_P(Scale, CustomizeBarTest, ::testing::Values(96, 120),
                         [](const auto& info) { return "Dpi" + std::to_string(info.param); });

// Every page at the three densities, for docs/screenshots
// (LUMORA_SCREENSHOT_DIR=docs/screenshots); the walk itself checks the pages.
class PagesTest : public InstallerSession, public ::testing::WithParamInterface<int> {
 protected:
  void Shot(const std::string& page) {
    usleep(350000);  // the last repaint and a button's hot fade
    Screenshot(page + "-" + std::to_string(scale_));
  }
};

TEST_P(PagesTest, WelcomeCustomizeExitInstallInstalled) {
  StartDisplay(GetParam());
  StartServer({"--fault", "package=500", "--fault", "cdn=slow", "--slow-rate", "900000"});
  StartInstaller();
  Shot("welcome");
  Click("btn_customize");
  ASSERT_TRUE(WaitForLog("customize bar open")) << LogText();
  Shot("customize");
  Click("btn_customize");
  ASSERT_TRUE(WaitForLog("customize bar closed")) << LogText();

  Click("btn_exit");
  ASSERT_TRUE(WaitForLog("page ExitStartpage")) << LogText();
  Click("checkbox_2");
  Click("checkbox_4");
  Click("edit_feedback");
  Type("Too slow");
  Shot("exit");

  Click("btn_continueInstall");
  ASSERT_TRUE(WaitForLog("page installpage")) << LogText();
  ASSERT_TRUE(WaitForLog("slow download hint shown", 20000)) << LogText();
  SetVisible("downloadAlert", true);
  Shot("install");
  ASSERT_TRUE(WaitForLog("page installedpage", 60000)) << LogText();
  Shot("installed");
}

TEST_P(PagesTest, FailureAndExitBox) {
  StartDisplay(GetParam());
  StartServer({"--setup-exit", "1"});
  StartInstaller();
  Click("btn_startinstall");
  ASSERT_TRUE(WaitForLog("page installfaildpage", 30000)) << LogText();
  Shot("failure");
  SetMsgBoxButtons("已经安装", "下载完整安装包");
  Click("btn_exit");
  ASSERT_TRUE(WaitForMsgBox(true)) << LogText();
  Shot("exit-box");
}

INSTANTIATE_TEST_SUITE_P(Scale, PagesTest, ::testing::Values(96, 120, 144),
                         [](const auto& info) { return "Dpi" + std::to_string(info.param); });

}  // namespace
}  // namespace installer_e2e
