#pragma once

#include <cstdint>
#include <string>

#include "installer/install_job_client.h"

// The system's text for a result code, without line breaks: the download's
// HRESULTs, errno values, and the installer's own kESetupFileRejected and
// kESetupSignatureRejected. Empty when there is none.
std::u16string GetSystemErrorText(int32_t code);

// What went wrong in words a user understands, for the failure page's line
// "失败原因：" + reason + "(下载)" / "(安装)". A setup exit status is never read
// as an errno value: it says how the setup ended (exit code, signal) or why it
// could not start (missing file, no runner for Windows programs).
std::u16string DownloadFailureReason(const DownloadOutcome& outcome);
std::u16string SetupFailureReason(const platform::ProcessEnd& end);
