#include "platform/process.h"

#include <windows.h>
#include <tlhelp32.h>

#include "platform/win/wide_text.h"

namespace platform {

namespace {

// Closes a handle with the object.
class Handle {
 public:
  explicit Handle(HANDLE handle = nullptr) : handle_(handle) {}
  ~Handle() {
    if (handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

}  // namespace

int32_t RunProcessAndWait(std::string_view application, std::string_view command_line, bool* started) {
  if (started) *started = false;
  if (application.empty() && command_line.find_first_not_of(" \t") == std::string_view::npos) {
    return ERROR_INVALID_PARAMETER;
  }
  const std::wstring wide_application = win::Wide(application);
  // CreateProcessW may write into the command line, so it gets its own copy.
  std::wstring wide_command_line = win::Wide(command_line);
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_HIDE;
  PROCESS_INFORMATION process{};
  // No handles are inherited: the child gets none of this process's files.
  if (!CreateProcessW(application.empty() ? nullptr : wide_application.c_str(),
                      wide_command_line.empty() ? nullptr : wide_command_line.data(), nullptr, nullptr,
                      FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process)) {
    return static_cast<int32_t>(GetLastError());
  }
  Handle child(process.hProcess);
  Handle thread(process.hThread);
  if (started) *started = true;
  if (WaitForSingleObject(child.get(), INFINITE) != WAIT_OBJECT_0) return kExitCodeUnavailable;
  DWORD exit_code = 0;
  if (!GetExitCodeProcess(child.get(), &exit_code)) return kExitCodeUnavailable;
  return static_cast<int32_t>(exit_code);
}

std::vector<int> FindProcessesByName(std::string_view name) {
  std::vector<int> pids;
  Handle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (snapshot.get() == INVALID_HANDLE_VALUE) return pids;
  const std::wstring wanted = win::Wide(name);
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof(entry);
  for (BOOL more = Process32FirstW(snapshot.get(), &entry); more; more = Process32NextW(snapshot.get(), &entry)) {
    // The system's file names ignore letter case.
    if (CompareStringOrdinal(entry.szExeFile, -1, wanted.c_str(), -1, TRUE) == CSTR_EQUAL) {
      pids.push_back(static_cast<int>(entry.th32ProcessID));
    }
  }
  return pids;
}

bool TerminateProcessById(int pid) {
  if (pid <= 0) return false;
  Handle process(OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(pid)));
  return process.get() != nullptr && TerminateProcess(process.get(), 1) != 0;
}

std::string ExecutablePath() {
  std::wstring buffer(MAX_PATH, L'\0');
  while (buffer.size() <= 32768) {
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return {};
    if (length < buffer.size()) return win::Narrow(std::wstring_view(buffer.data(), length));
    buffer.resize(buffer.size() * 2);
  }
  return {};
}

std::string FindProgram(std::string_view name) {
  if (name.empty()) return {};
  const std::wstring wide = win::Wide(name);
  wchar_t found[MAX_PATH * 4];
  const DWORD length = SearchPathW(nullptr, wide.c_str(), L".exe", MAX_PATH * 4, found, nullptr);
  if (length == 0 || length >= MAX_PATH * 4) return {};
  const DWORD attributes = GetFileAttributesW(found);
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return {};
  return win::Narrow(std::wstring_view(found, length));
}

bool IsWindowsProgram(const std::string& path) {
  Handle file(CreateFileW(win::Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file.get() == INVALID_HANDLE_VALUE) return false;
  char head[2] = {};
  DWORD got = 0;
  return ReadFile(file.get(), head, 2, &got, nullptr) && got == 2 && head[0] == 'M' && head[1] == 'Z';
}

// Windows programs run by themselves here.
std::string WindowsProgramRunner() { return {}; }

}  // namespace platform
