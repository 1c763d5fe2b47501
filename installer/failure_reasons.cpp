/*
 * Turns download and setup outcomes into FailureReason values: a language string id with an
 * optional code argument for the user, plus an English diagnostic. DownloadReasonKind picks the id
 * from the download's result code, DescribeDownloadFailure adds the diagnostic, and
 * DescribeSetupFailure reads how the setup process ended. FailureReasonText later resolves the id
 * against the skin's string table.
 */
#include "installer/failure_reasons.h"

#include <cerrno>
#include <cstdio>

#include "installer/download_worker.h"
#include "platform/process.h"
#include "platform/system_messages.h"
#include "platform/url_download.h"
#include "platform/utf.h"

namespace {

// Formats the code as eight upper-case hex digits, e.g. -1 becomes 0xFFFFFFFF; the unsigned cast
// keeps negative codes from printing a sign.
std::u16string HexCode(int32_t code) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(code));
  return platform::Utf8ToUtf16(text);
}

std::u16string DecimalCode(int32_t code) { return platform::Utf8ToUtf16(std::to_string(code)); }

// The language string for a download code: what the user can do about it
// depends on where it failed (network, server, disk), not on the exact code.
FailureReason DownloadReasonKind(int32_t code) {
  switch (code) {
    case kESetupFileRejected: return {u"STRID_FAIL_DOWNLOAD_REJECTED", u"", u""};
    case kESetupSignatureRejected: return {u"STRID_FAIL_SETUP_UNSIGNED", u"", u""};
    case platform::kEFileTooLarge: return {u"STRID_FAIL_DOWNLOAD_TOO_LARGE", u"", u""};
    case platform::kEDiskFull: return {u"STRID_FAIL_DISK_FULL", u"", u""};
    case platform::kEAccessDenied:
    case platform::kEPathNotFound:
    case platform::kEWriteProtect:
    case platform::kEWriteFault: return {u"STRID_FAIL_DOWNLOAD_FOLDER", u"", u""};
    case platform::kInetECannotConnect:
    case platform::kInetEResourceNotFound:
    case platform::kInetEConnectionTimeout:
    case platform::kInetEDataNotAvailable:
    case platform::kInetETruncated:
    case platform::kInetEDownloadFailure: return {u"STRID_FAIL_NETWORK", u"", u""};
    case platform::kInetESecurityProblem:
    case platform::kInetEInvalidCertificate: return {u"STRID_FAIL_SECURE_CONNECTION", u"", u""};
    default: break;
  }
  // Codes whose high 16 bits match kHttpEStatusBase carry an HTTP status in the low 16 bits, which
  // becomes the argument in decimal, so a low half of 404 gives "404".
  if ((static_cast<uint32_t>(code) & 0xFFFF0000u) == static_cast<uint32_t>(platform::kHttpEStatusBase)) {
    return {u"STRID_FAIL_SERVER", DecimalCode(code & 0xFFFF), u""};
  }
  // Any other code becomes the argument in hex form.
  return {u"STRID_FAIL_DOWNLOAD_OTHER", HexCode(code), u""};
}

}  // namespace

std::u16string GetSystemErrorText(int32_t code) {
  // The installer's own codes get fixed texts and never reach the system lookup.
  if (code == kESetupFileRejected) {
    return u"The server sent a file that is not the setup program.";
  }
  if (code == kESetupSignatureRejected) {
    return u"The downloaded setup is not signed by the publisher, so it was not run.";
  }
  std::string text = platform::SystemMessageText(code);
  // Line breaks are stripped so the diagnostic stays on one log line.
  std::erase_if(text, [](char c) { return c == '\r' || c == '\n'; });
  return platform::Utf8ToUtf16(text);
}

FailureReason DescribeDownloadFailure(const DownloadOutcome& outcome) {
  FailureReason reason = DownloadReasonKind(outcome.result_code);
  // The too-large case returns early so its fixed text is not replaced by the system text.
  if (outcome.result_code == platform::kEFileTooLarge) {
    reason.diagnostic = u"The server sent more than 403.5 MiB; the download was stopped and removed.";
    return reason;
  }
  reason.diagnostic = GetSystemErrorText(outcome.result_code);
  // A full disk together with a recorded folder error means no download folder had room, so the
  // user text switches to the folder-specific string.
  if (outcome.result_code == platform::kEDiskFull && outcome.folder_error != 0) {
    reason.text_id = u"STRID_FAIL_NO_DOWNLOAD_FOLDER";
    reason.diagnostic += u" No download folder has 403.5 MiB free.";
  }
  return reason;
}

FailureReason DescribeSetupFailure(const platform::ProcessEnd& end) {
  FailureReason reason;
  std::string text;
  // A run that never started is told apart by its errno: missing file, no permission, or no runner
  // for a Windows executable; any other errno carries its number as the argument.
  if (!end.Started()) {
    switch (end.code) {
      case ENOENT:
        reason.text_id = u"STRID_FAIL_SETUP_MISSING";
        text = "The downloaded setup file is missing.";
        break;
      case EACCES:
        reason.text_id = u"STRID_FAIL_SETUP_NOT_RUNNABLE";
        text = "The setup file may not be run.";
        break;
      case ENOEXEC:
        reason.text_id = u"STRID_FAIL_SETUP_NO_RUNNER";
        text = "No program to run Windows setups is installed (wine, or LUMORA_PE_RUNNER).";
        break;
      default:
        reason = {u"STRID_FAIL_SETUP_NOT_STARTED", DecimalCode(end.code), u""};
        text = "The setup could not be started: " + platform::ProcessEndText(end);
        break;
    }
  } else if (end.kind == platform::ProcessEnd::Kind::kExited) {
    // A started process that exited reports its exit code, e.g. exit code 3 gives the argument
    // "3".
    reason = {u"STRID_FAIL_SETUP_EXIT", DecimalCode(end.code), u""};
    text = "The setup ended with error code " + std::to_string(end.code) + ".";
  } else if (end.kind == platform::ProcessEnd::Kind::kEnded) {
    reason.text_id = u"STRID_FAIL_SETUP_KILLED";
    text = "The setup was ended by " + platform::ProcessEndText(end) + ".";
  } else {
    reason.text_id = u"STRID_FAIL_SETUP_UNKNOWN";
    text = "The setup's exit status could not be read.";
  }
  reason.diagnostic = platform::Utf8ToUtf16(text);
  return reason;
}

std::u16string FailureReasonText(const FailureReason& reason, const ui::StringTable& strings) {
  auto it = strings.find(reason.text_id);
  if (it == strings.end()) return reason.diagnostic;
  std::u16string text = it->second;
  const size_t at = text.find(u"{0}");
  // Only the first "{0}" is replaced; an empty argument simply removes the placeholder.
  if (at != std::u16string::npos) text.replace(at, 3, reason.argument);
  return text;
}

std::u16string DownloadFailureReason(const DownloadOutcome& outcome) {
  return DescribeDownloadFailure(outcome).diagnostic;
}

std::u16string SetupFailureReason(const platform::ProcessEnd& end) { return DescribeSetupFailure(end).diagnostic; }
