// The failure page's reason in the window's language, read from the skin
// package's real language files, with the English details kept for the log.
#include "installer/failure_reasons.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <string>

#include "installer/download_worker.h"
#include "platform/process.h"
#include "platform/url_download.h"
#include "platform/utf.h"
#include "ui/resources/language_file.h"

namespace {

// Builds an outcome with only the result code and folder error set. The disk-full cases pass
// kEDiskFull as both values to get the reason that names the space needed; a folder error of 0
// gives the plain disk-full reason.
DownloadOutcome Download(int32_t code, int32_t folder_error = 0) {
  DownloadOutcome outcome;
  outcome.result_code = code;
  outcome.folder_error = folder_error;
  return outcome;
}

// Builds a process end whose code means errno for kNotStarted, the exit code for kExited and the
// signal for kEnded, as the cases below use it.
platform::ProcessEnd End(platform::ProcessEnd::Kind kind, int32_t code) {
  platform::ProcessEnd end;
  end.kind = kind;
  end.code = code;
  return end;
}

using Kind = platform::ProcessEnd::Kind;

// Loads gdstrings.ini for one language folder from the source tree. A failed load is reported
// without stopping the test, so each lookup against the partly filled table then fails with its
// own message.
ui::StringTable Language(const char* folder) {
  ui::StringTable strings;
  EXPECT_TRUE(ui::LoadLanguageFile(std::string(LUMORA_SOURCE_DIR) + "/resources/lang/" + folder + "/gdstrings.ini",
                                   strings));
  return strings;
}

// Each reason is rendered through both real language tables, while its diagnostic stays in English
// whatever the table.
TEST(FailureReasonsTest, ReasonsSpeakTheWindowsLanguageAndKeepEnglishForTheLog) {
  const ui::StringTable chinese = Language("zh_CN");
  const ui::StringTable english = Language("en_US");
  struct Case {
    FailureReason reason;
    const char* chinese;
    const char* english;
    const char* diagnostic;  // a part of the log's text
  };
  // An empty diagnostic in a case matches any log text, since find("") returns 0. EIO shows as
  // error code 5 in the texts. The 0x80004005 value is cast to a negative int32_t, yet the texts
  // still show it in hex.
  const Case cases[] = {
      {DescribeSetupFailure(End(Kind::kNotStarted, ENOEXEC)), "本机缺少运行 Windows 安装程序的组件，无法安装",
       "This computer cannot run Windows setup programs, so it cannot install", "LUMORA_PE_RUNNER"},
      {DescribeSetupFailure(End(Kind::kNotStarted, ENOENT)), "下载的安装文件已丢失，请重新安装", "The downloaded setup file is gone. Please install again",
       "missing"},
      {DescribeSetupFailure(End(Kind::kNotStarted, EIO)), "安装程序无法启动（错误代码 5），请重新安装",
       "The setup could not start (error code 5). Please install again", "could not be started"},
      {DescribeSetupFailure(End(Kind::kExited, 3)), "安装未能完成（错误代码 3），请重新安装",
       "The setup did not finish (error code 3). Please install again", "error code 3"},
      {DescribeSetupFailure(End(Kind::kEnded, SIGKILL)), "安装程序被意外结束，请重新安装",
       "The setup was ended unexpectedly. Please install again", "ended by"},
      {DescribeSetupFailure(End(Kind::kUnknown, 0)), "无法得知安装结果，请重新安装",
       "The result of the setup is unknown. Please install again", "could not be read"},
      {DescribeDownloadFailure(Download(platform::kEDiskFull)), "磁盘空间不足，请清理磁盘后重试",
       "The disk is full. Free some space and try again", ""},
      {DescribeDownloadFailure(Download(platform::kEDiskFull, platform::kEDiskFull)),
       "没有剩余空间达到 403.5 MiB 的下载位置，请清理磁盘后重试",
       "No download location has 403.5 MiB free. Free some space and try again", "403.5 MiB"},
      {DescribeDownloadFailure(Download(platform::kInetECannotConnect)), "网络连接失败，请检查网络后重试",
       "The network connection failed. Check your network and try again", ""},
      {DescribeDownloadFailure(Download(platform::kInetEInvalidCertificate)), "无法建立安全连接，请检查系统时间和网络后重试",
       "No secure connection could be made. Check the system clock and your network and try again", ""},
      {DescribeDownloadFailure(Download(platform::kHttpEStatusBase + 503)), "服务器暂时无法提供安装文件（503），请稍后重试",
       "The server cannot provide the setup right now (503). Please try again later", ""},
      {DescribeDownloadFailure(Download(platform::kEFileTooLarge)), "服务器发来的文件超过 403.5 MiB，下载已停止，请稍后重试",
       "The server sent more than 403.5 MiB, so the download was stopped. Please try again later", "stopped and removed"},
      {DescribeDownloadFailure(Download(kESetupSignatureRejected)), "下载的安装程序没有发布者的签名，为安全起见没有运行，请稍后重试",
       "The downloaded setup is not signed by the publisher, so it was not run. Please try again later", "not signed"},
      {DescribeDownloadFailure(Download(kESetupFileRejected)), "下载到的文件不是安装程序，请稍后重试",
       "The downloaded file is not the setup program. Please try again later", "not the setup program"},
      {DescribeDownloadFailure(Download(platform::kEAccessDenied)), "无法写入下载文件夹，请检查磁盘和权限后重试",
       "The download folder cannot be written. Check the disk and its permissions and try again", ""},
      {DescribeDownloadFailure(Download(static_cast<int32_t>(0x80004005u))), "下载失败（错误代码 0x80004005），请稍后重试",
       "The download failed (error code 0x80004005). Please try again later", ""},
  };
  // SCOPED_TRACE labels each failure with the reason's text_id, so a wrong string names its key.
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.reason.text_id));
    EXPECT_EQ(platform::Utf16ToUtf8(FailureReasonText(c.reason, chinese)), c.chinese);
    EXPECT_EQ(platform::Utf16ToUtf8(FailureReasonText(c.reason, english)), c.english);
    // The log text is printed on failure, because the case holds only a substring of it.
    EXPECT_NE(platform::Utf16ToUtf8(c.reason.diagnostic).find(c.diagnostic), std::string::npos)
        << platform::Utf16ToUtf8(c.reason.diagnostic);
  }
  // A language file without the string still says something.
  EXPECT_EQ(platform::Utf16ToUtf8(FailureReasonText(DescribeSetupFailure(End(Kind::kExited, 3)), {})),
            "The setup ended with error code 3.");
}

}  // namespace
