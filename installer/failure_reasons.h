#pragma once

#include <cstdint>
#include <string>

#include "installer/install_job_client.h"
#include "ui/resources/language_file.h"

// The system's text for a result code, without line breaks: the download's
// HRESULTs, errno values, and the installer's own kESetupFileRejected and
// kESetupSignatureRejected. Empty when there is none.
std::u16string GetSystemErrorText(int32_t code);

// What went wrong, twice: in the user's words, as a string of the skin
// package's language file (the window speaks its language), and in English for
// the diagnostics log. A setup exit status is never read as an errno value: it
// says how the setup ended (exit code, signal) or why it could not start
// (missing file, no runner for Windows programs).
struct FailureReason {
  std::u16string text_id;     // the language string with the user's words
  std::u16string argument;    // put where the text says "{0}" (a code), or empty
  std::u16string diagnostic;  // English, with the system's own details
};

FailureReason DescribeDownloadFailure(const DownloadOutcome& outcome);
FailureReason DescribeSetupFailure(const platform::ProcessEnd& end);

// The user's words for the failure page's line "失败原因：" + text + "(下载)" /
// "(安装)", from the language strings; the English text when the language file
// lacks the string.
std::u16string FailureReasonText(const FailureReason& reason, const ui::StringTable& strings);

// The English texts alone (logs, tests).
std::u16string DownloadFailureReason(const DownloadOutcome& outcome);
std::u16string SetupFailureReason(const platform::ProcessEnd& end);
