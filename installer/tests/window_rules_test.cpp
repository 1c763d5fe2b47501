// The main window's arithmetic and texts that do not need a window: the
// progress display, the exit page's report text and the theme choice.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "installer/exit_reasons.h"
#include "installer/install_progress.h"
#include "installer/product_process_name.h"
#include "installer/theme_folder.h"
#include "platform/utf.h"
#include "test_support/scoped_env.h"

namespace {

std::string Utf8(const std::u16string& text) { return platform::Utf16ToUtf8(text); }

// From a finished download the installing ticks climb by 0.3 % up to 95.0 %,
// then by 0.2 %, and stop at 99.9 % after 41 ticks.
TEST(InstallProgressTest, InstallingTicksCreepToTheCeiling) {
  int tenths = kDownloadDoneTenths;
  std::vector<int> seen;
  for (int tick = 0; tick < 60; ++tick) {
    tenths = ProgressAfterTick(tenths, kPhaseInstalling, 0);
    seen.push_back(tenths);
  }
  EXPECT_EQ(seen[0], 903);
  EXPECT_EQ(seen[16], 951);
  EXPECT_EQ(seen[17], 953);
  EXPECT_EQ(seen[40], 999);
  EXPECT_EQ(seen[39], 997);
  EXPECT_EQ(seen.back(), 999);
}

TEST(InstallProgressTest, DownloadingFollowsTheTransferUpToNinetyPercent) {
  EXPECT_EQ(ProgressAfterTick(10, kPhaseDownloading, 0), 10);
  EXPECT_EQ(ProgressAfterTick(10, kPhaseDownloading, 456), 456);
  EXPECT_EQ(ProgressAfterTick(10, kPhaseDownloading, 950), 900);
  // A source whose file is rejected after it arrived whole: the next source
  // starts its transfer from zero, the display stays where it was.
  int tenths = 10;
  for (int transfer : {300, 900, 0, 120, 899, 900}) {
    const int next = ProgressAfterTick(tenths, kPhaseDownloading, transfer);
    EXPECT_GE(next, tenths) << transfer;
    tenths = next;
  }
  EXPECT_EQ(tenths, 900);
  // The exit page keeps creeping like the installing phase.
  EXPECT_EQ(ProgressAfterTick(960, kPhaseExitPage, 0), 962);
  for (InstallPhase phase : {kPhaseWelcome, kPhaseInstalled, kPhaseDownloadFailed, kPhaseProductRunning,
                             kPhaseInstallFailed})
    EXPECT_FALSE(PhaseMovesProgress(phase)) << phase;
}

TEST(InstallProgressTest, TextSwitchesFormatAboveNinetyPercent) {
  const std::pair<int, const char*> cases[] = {
      {10, "正在下载，请不要关闭：1.0%"},
      {900, "正在下载，请不要关闭：90.0%"},
      {903, "下载完成，正在安装，请不要关闭：90.3%"},
      {999, "下载完成，正在安装，请不要关闭：99.9%"},
      {1000, "下载完成，正在安装，请不要关闭：100.0%"},
  };
  for (const auto& [tenths, text] : cases) EXPECT_EQ(Utf8(ProgressText(tenths)), text) << tenths;
}

TEST(InstallProgressTest, SlowDownloadHintComesOnceAfterTenSeconds) {
  SlowDownloadWatch watch;
  watch.Start(0xFFFFF000u);  // the 32-bit tick wraps during this download
  EXPECT_FALSE(watch.ShouldShowHint(0xFFFFF000u + 5000));
  EXPECT_FALSE(watch.ShouldShowHint(0xFFFFF000u + kSlowDownloadMs));
  EXPECT_TRUE(watch.ShouldShowHint(0xFFFFF000u + kSlowDownloadMs + 1));
  EXPECT_FALSE(watch.ShouldShowHint(0xFFFFF000u + 60000));
  watch.Start(100);
  EXPECT_TRUE(watch.ShouldShowHint(100 + 20000));
}

TEST(ExitReasonsTest, ReportTextJoinsFeedbackAndWords) {
  struct Case {
    std::u16string feedback;
    ExitReasonBoxes boxes;
    const char* expected;
  };
  const Case cases[] = {
      {u"太慢", {true, false, true, false, false}, "Start 太慢 已安装下载错"},
      {u"", {false, false, false, false, true}, "Start  无理由"},
      {u"", {true, true, true, true, true}, "Start  已安装曾安装下载错不喜欢无理由"},
      {u"line1\r\n\r\nline2\n", {}, "Start line1line2 "},
      {u"say \"no\"", {}, "Start say ”no” "},
      // Escaped so the record stays valid JSON and reads back as typed.
      {u"C:\\dir\ttab", {}, "Start C:\\\\dir\\u0009tab "},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8(ExitReasonReportText(c.feedback, c.boxes)), c.expected) << c.expected;
}

TEST(UiStartupTest, ThemeFolderFollowsTheDensity) {
  const std::pair<int, const char16_t*> cases[] = {
      {72, u"themes\\default"},        {96, u"themes\\default"},        {100, u"themes\\default"},
      {101, u"themes\\default-hdpi"},  {120, u"themes\\default-hdpi"},  {131, u"themes\\default-hdpi"},
      {132, u"themes\\default-xhdpi"}, {144, u"themes\\default-xhdpi"}, {192, u"themes\\default-xhdpi"},
  };
  for (const auto& [dpi, folder] : cases) EXPECT_EQ(ThemeFolderForDensity(dpi), folder) << dpi;
}

// Tests name the product's process for their own run; a value that is no
// plain file name must not widen what the installer counts and ends.
TEST(ProductProcessNameTest, TakesAPlainFileNameFromTheEnvironment) {
  {
    test_support::ScopedEnv unset("LUMORA_PRODUCT_PROCESS");
    EXPECT_EQ(ProductProcessName(), "lumora.exe");
  }
  const std::pair<std::string, std::string> cases[] = {
      {"lumora-test-4711.exe", "lumora-test-4711.exe"},
      {"", "lumora.exe"},
      {"/usr/bin/lumora.exe", "lumora.exe"},
      {"..", "lumora.exe"},
      {"a\\b", "lumora.exe"},
      {"tab\tname", "lumora.exe"},
      {std::string(255, 'x'), std::string(255, 'x')},
      {std::string(256, 'x'), "lumora.exe"},
  };
  for (const auto& [value, expected] : cases) {
    test_support::ScopedEnv env("LUMORA_PRODUCT_PROCESS", value);
    EXPECT_EQ(ProductProcessName(), expected) << value;
  }
}

}  // namespace
