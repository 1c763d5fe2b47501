#include "platform/shell_open.h"

#include <windows.h>
#include <shellapi.h>

#include <string>

#include "platform/win/wide_text.h"

namespace platform {

bool ShellOpen(std::string_view target) {
  if (target.empty()) return false;
  // A test points $LUMORA_OPEN_COMMAND at a program; it is then the only handler.
  wchar_t handler[MAX_PATH * 2];
  const DWORD length = GetEnvironmentVariableW(L"LUMORA_OPEN_COMMAND", handler, MAX_PATH * 2);
  const std::wstring wide_target = win::Wide(target);
  HINSTANCE result;
  if (length > 0 && length < MAX_PATH * 2) {
    const std::wstring quoted = L"\"" + wide_target + L"\"";
    result = ShellExecuteW(nullptr, L"open", handler, quoted.c_str(), nullptr, SW_SHOWNORMAL);
  } else {
    result = ShellExecuteW(nullptr, L"open", wide_target.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  }
  // Values above 32 mean the handler was started.
  return reinterpret_cast<INT_PTR>(result) > 32;
}

}  // namespace platform
