/*
 * Turns a system error code into its US English message text on one line, or into an empty string
 * when the system has no text for it.
 */
#include "platform/system_error_text.h"

#include <windows.h>

#include "platform/win/wide_text.h"

namespace platform {

std::string SystemErrorText(int32_t code) {
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(code), MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
      reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  if (length == 0 || text == nullptr) return {};
  std::wstring line;
  for (DWORD i = 0; i < length; ++i) {
    // Line breaks are dropped, and trailing spaces are trimmed below, so the message can sit
    // inline in a log.
    if (text[i] != L'\r' && text[i] != L'\n') line += text[i];
  }
  LocalFree(text);
  while (!line.empty() && line.back() == L' ') line.pop_back();
  return win::Narrow(line);
}

}  // namespace platform
