#include "tools/test-server/client/server_process.h"

#include <windows.h>

#include <random>
#include <string>

#include "tools/test-server/client/test_server.h"

namespace fs = std::filesystem;

// Wine maps the host's root to drive Z: and starts a Linux program named by
// such a path as a host process of its own (outside wine's process list, so it
// cannot be waited for: the script reports through files).
namespace test_server_process {

fs::path NewFolder() {
  std::random_device random;
  return fs::path(L"Z:\\tmp") / ("lumora-server-" + std::to_string(random()));
}

std::string ServerPath(const fs::path& path) {
  std::wstring text = path.wstring();
  if (text.size() >= 2 && (text[0] == L'Z' || text[0] == L'z') && text[1] == L':') text.erase(0, 2);
  for (wchar_t& c : text) {
    if (c == L'\\') c = L'/';
  }
  const std::u8string utf8 = fs::path(text).u8string();
  return std::string(reinterpret_cast<const char*>(utf8.data()), utf8.size());
}

bool RunShellScript(const fs::path& script) {
  std::wstring command = L"Z:\\bin\\sh " + fs::path(ServerPath(script)).wstring();
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    return false;
  }
  if (process.hProcess != nullptr) CloseHandle(process.hProcess);
  if (process.hThread != nullptr) CloseHandle(process.hThread);
  return true;
}

bool Alive(long pid) {
  std::string stat = ReadFileText("Z:\\proc\\" + std::to_string(pid) + "\\stat");
  size_t paren = stat.rfind(')');
  return paren != std::string::npos && paren + 2 < stat.size() && stat[paren + 2] != 'Z';
}

}  // namespace test_server_process
