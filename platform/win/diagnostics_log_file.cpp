#include "platform/diagnostics_log_file.h"

#include <windows.h>

#include <cstdio>

namespace platform::log_file {

namespace {

// The open file; a function's own variable, so the log opened before main
// finds it ready whatever order the files' start-up runs in.
HANDLE& LogFile() {
  static HANDLE file = INVALID_HANDLE_VALUE;  // guarded by the log's lock
  return file;
}

// The variable as the system keeps it (UTF-16), so a path with any characters works.
std::wstring LogFileVariable() {
  wchar_t buffer[MAX_PATH * 2];
  const DWORD length = GetEnvironmentVariableW(L"LUMORA_LOG", buffer, MAX_PATH * 2);
  return length > 0 && length < MAX_PATH * 2 ? std::wstring(buffer, length) : std::wstring();
}

}  // namespace

bool Reopen() {
  HANDLE& log_file = LogFile();
  if (log_file != INVALID_HANDLE_VALUE) CloseHandle(log_file);
  log_file = INVALID_HANDLE_VALUE;
  const std::wstring file = LogFileVariable();
  if (!file.empty()) {
    // Append-only access: every write lands at the end, also with other processes writing.
    log_file = CreateFileW(file.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  return log_file != INVALID_HANDLE_VALUE;
}

void Append(std::string_view text) {
  if (LogFile() == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(LogFile(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

std::string TimeStamp() {
  SYSTEMTIME now;
  GetSystemTime(&now);
  char text[40];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u.%03u", now.wYear, now.wMonth, now.wDay, now.wHour,
                now.wMinute, now.wSecond, now.wMilliseconds);
  return text;
}

std::string ProcessAndThread() {
  return std::to_string(GetCurrentProcessId()) + '/' + std::to_string(GetCurrentThreadId());
}

}  // namespace platform::log_file
