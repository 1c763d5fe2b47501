#include "installer/failure_reasons.h"

#include <cerrno>

#include "installer/download_worker.h"
#include "installer/install_job_client.h"
#include "platform/process.h"
#include "platform/system_messages.h"
#include "platform/url_download.h"
#include "platform/utf.h"

std::u16string GetSystemErrorText(int32_t code) {
  if (code == kESetupFileRejected) {
    return u"The server sent a file that is not the setup program.";
  }
  if (code == kESetupSignatureRejected) {
    return u"The downloaded setup is not signed by the publisher, so it was not run.";
  }
  std::string text = platform::SystemMessageText(code);
  std::erase_if(text, [](char c) { return c == '\r' || c == '\n'; });
  return platform::Utf8ToUtf16(text);
}

std::u16string DownloadFailureReason(const DownloadOutcome& outcome) {
  if (outcome.result_code == platform::kEFileTooLarge) {
    return u"The server sent more than 403.5 MiB; the download was stopped and removed.";
  }
  std::u16string text = GetSystemErrorText(outcome.result_code);
  if (outcome.result_code == platform::kEDiskFull && outcome.folder_error != 0) {
    text += u" No download folder has 403.5 MiB free.";
  }
  return text;
}

std::u16string SetupFailureReason(const platform::ProcessEnd& end) {
  std::string text;
  if (!end.Started()) {
    switch (end.code) {
      case ENOENT: text = "The downloaded setup file is missing."; break;
      case EACCES: text = "The setup file may not be run."; break;
      case ENOEXEC:
        text = "No program to run Windows setups is installed (wine, or LUMORA_PE_RUNNER).";
        break;
      default: text = "The setup could not be started: " + platform::ProcessEndText(end); break;
    }
  } else if (end.kind == platform::ProcessEnd::Kind::kExited) {
    text = "The setup ended with error code " + std::to_string(end.code) + ".";
  } else if (end.kind == platform::ProcessEnd::Kind::kEnded) {
    text = "The setup was ended by " + platform::ProcessEndText(end) + ".";
  } else {
    text = "The setup's exit status could not be read.";
  }
  return platform::Utf8ToUtf16(text);
}
