#include "platform/diagnostics_log.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

#include "platform/win/wide_text.h"

namespace platform {

namespace detail {
std::atomic<bool> diagnostics_log_on{false};
}

namespace {

std::mutex& LogMutex() {
  static std::mutex mutex;
  return mutex;
}

HANDLE log_file = INVALID_HANDLE_VALUE;  // guarded by LogMutex()

std::string TimeStamp() {
  SYSTEMTIME now;
  GetSystemTime(&now);
  char text[40];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u.%03u", now.wYear, now.wMonth,
                now.wDay, now.wHour, now.wMinute, now.wSecond, now.wMilliseconds);
  return text;
}

// The variable as the system keeps it (UTF-16), so a path with any characters works.
std::wstring LogFileVariable() {
  wchar_t buffer[MAX_PATH * 2];
  const DWORD length = GetEnvironmentVariableW(L"LUMORA_LOG", buffer, MAX_PATH * 2);
  return length > 0 && length < MAX_PATH * 2 ? std::wstring(buffer, length) : std::wstring();
}

// Opens the log before main so that a program need not remember to.
[[maybe_unused]] const bool opened_at_start = [] {
  ReopenDiagnosticsLog();
  return true;
}();

}  // namespace

void ReopenDiagnosticsLog() {
  std::lock_guard<std::mutex> lock(LogMutex());
  if (log_file != INVALID_HANDLE_VALUE) CloseHandle(log_file);
  log_file = INVALID_HANDLE_VALUE;
  const std::wstring file = LogFileVariable();
  if (!file.empty()) {
    // Append-only access: every write lands at the end, also with other processes writing.
    log_file = CreateFileW(file.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  detail::diagnostics_log_on.store(log_file != INVALID_HANDLE_VALUE, std::memory_order_relaxed);
}

void WriteDiagnosticLine(std::string_view line) {
  if (!DiagnosticsLogOn()) return;
  std::string text = TimeStamp();
  text += ' ';
  text += std::to_string(GetCurrentProcessId());
  text += '/';
  text += std::to_string(GetCurrentThreadId());
  text += ' ';
  for (char c : line) text += (c == '\n' || c == '\r') ? ' ' : c;
  text += '\n';
  std::lock_guard<std::mutex> lock(LogMutex());
  if (log_file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(log_file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

}  // namespace platform
