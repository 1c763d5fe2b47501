/*
 * Reads, sets and removes environment variables by UTF-8 name, passing UTF-16 to the system, and
 * gives the program's arguments from the system's command line. Names that are empty or hold '='
 * are refused before any system call. Setting and unsetting go through SetBoth, which updates both
 * the system's block and the C runtime's copy.
 */
#include "platform/environment.h"

#include <windows.h>

#include <shellapi.h>

#include <cstdlib>

#include "platform/win/wide_text.h"

namespace platform {

namespace {

bool ValidName(const std::string& name) { return !name.empty() && name.find('=') == std::string::npos; }

// The C runtime keeps its own copy of the environment for getenv; both are kept in step.
bool SetBoth(const std::wstring& name, const wchar_t* value) {
  if (!SetEnvironmentVariableW(name.c_str(), value)) return false;
  return _wputenv_s(name.c_str(), value != nullptr ? value : L"") == 0;
}

}  // namespace

std::optional<std::string> EnvironmentValue(const std::string& name) {
  if (!ValidName(name)) return std::nullopt;
  const std::wstring wide = win::Wide(name);
  std::wstring value(256, L'\0');
  // When the value does not fit, the call returns the size it needs including the terminator and
  // the buffer grows to that; a 300-character value returns 301, then fits on the second try.
  for (int attempt = 0; attempt < 4; ++attempt) {
    SetLastError(ERROR_SUCCESS);
    const DWORD length = GetEnvironmentVariableW(wide.c_str(), value.data(), static_cast<DWORD>(value.size()));
    // A length of zero is either a missing variable or one set to an empty value, told apart by
    // the last error.
    if (length == 0) {
      if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
      return std::string();
    }
    if (length < value.size()) return win::Narrow(std::wstring_view(value.data(), length));
    value.resize(length);
  }
  // Reached only when none of the four attempts fits.
  return std::nullopt;
}

bool SetEnvironmentValue(const std::string& name, const std::string& value) {
  return ValidName(name) && SetBoth(win::Wide(name), win::Wide(value).c_str());
}

bool UnsetEnvironmentValue(const std::string& name) {
  return ValidName(name) && SetBoth(win::Wide(name), nullptr);
}

// Both parameters are ignored: the wide command line keeps characters the narrow arguments could
// lose, and entry 0, the program itself, is skipped.
std::vector<std::string> ProgramArguments(int, char**) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  if (wide == nullptr) return arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(win::Narrow(wide[i]));
  LocalFree(wide);
  return arguments;
}

}  // namespace platform
