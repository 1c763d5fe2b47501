#include "platform/process.h"

#include <windows.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstdio>

#include "platform/system_error_text.h"
#include "platform/system_messages.h"
#include "platform/win/process_owner.h"
#include "platform/win/quoted_argument.h"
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

// One argument as the program's start-up code splits it back out (the rules of
// SplitArguments in command_line.h): quoted when it is empty or holds a space, a
// tab or a quote; backslashes doubled only where a quote follows them.
void AppendQuoted(std::wstring& line, const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) {
    line += argument;
    return;
  }
  line += win::QuotedArgument(argument);
}

ProcessEnd NotStarted(DWORD error) {
  ProcessEnd end;
  end.kind = ProcessEnd::Kind::kNotStarted;
  end.code = static_cast<int32_t>(error);
  end.number = end.code;
  return end;
}

// Exit codes in the system's range of fault statuses (0xC0000005 for an access
// violation, ...) tell a program that the system ended.
bool IsFaultStatus(DWORD code) { return (code & 0xF0000000u) == 0xC0000000u; }

}  // namespace

std::string ProcessEndText(const ProcessEnd& end) {
  switch (end.kind) {
    case ProcessEnd::Kind::kNotStarted: {
      const std::string text = SystemMessageText(end.code);
      return text.empty() ? "error " + std::to_string(end.code) : text;
    }
    case ProcessEnd::Kind::kExited:
      return "exit code " + std::to_string(end.code);
    case ProcessEnd::Kind::kEnded: {
      char number[16];
      std::snprintf(number, sizeof number, "0x%08X", static_cast<uint32_t>(end.code));
      const std::string text = SystemErrorText(end.code);
      return std::string("status ") + number + (text.empty() ? "" : " (" + text + ")");
    }
    case ProcessEnd::Kind::kUnknown:
      break;
  }
  return "exit status unavailable";
}

ProcessEnd RunProgramAndWait(const std::string& program, const std::vector<std::string>& arguments) {
  if (program.empty()) return NotStarted(ERROR_INVALID_PARAMETER);
  const std::string path = FindProgram(program);
  if (path.empty()) return NotStarted(ERROR_FILE_NOT_FOUND);
  const std::wstring wide_path = win::Wide(path);
  // The application is named by itself, so no part of the line is taken as a program.
  std::wstring command_line;
  AppendQuoted(command_line, wide_path);
  for (size_t i = 0; i < arguments.size(); ++i) {
    command_line += L' ';
    // A setup reads its folder unquoted, from "/D=" to the end of its command
    // line: quotes there would become part of the folder.
    if (i + 1 == arguments.size() && arguments[i].rfind("/D=", 0) == 0) {
      command_line += win::Wide(arguments[i]);
    } else {
      AppendQuoted(command_line, win::Wide(arguments[i]));
    }
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_HIDE;
  PROCESS_INFORMATION process{};
  // No handles are inherited: the child gets none of this process's files.
  if (!CreateProcessW(wide_path.c_str(), command_line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                      nullptr, &startup, &process)) {
    return NotStarted(GetLastError());
  }
  Handle child(process.hProcess);
  Handle thread(process.hThread);
  ProcessEnd end;
  DWORD exit_code = 0;
  if (WaitForSingleObject(child.get(), INFINITE) != WAIT_OBJECT_0 || !GetExitCodeProcess(child.get(), &exit_code)) {
    end.kind = ProcessEnd::Kind::kUnknown;
    end.number = -1;
    return end;
  }
  end.kind = IsFaultStatus(exit_code) ? ProcessEnd::Kind::kEnded : ProcessEnd::Kind::kExited;
  end.code = static_cast<int32_t>(exit_code);
  end.number = end.code;
  return end;
}

int EndProcessesByName(std::string_view name, int wait_ms) {
  std::vector<int> pids = FindProcessesByName(name);
  for (int pid : pids) TerminateProcessById(pid);
  const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(std::max(wait_ms, 0));
  while (true) {
    std::erase_if(pids, [](int pid) {
      Handle process(OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid)));
      return process.get() == nullptr || WaitForSingleObject(process.get(), 0) == WAIT_OBJECT_0;
    });
    if (pids.empty() || GetTickCount64() >= deadline) break;
    Sleep(10);
  }
  return static_cast<int>(pids.size());
}

std::vector<int> FindProcessesByName(std::string_view name) {
  std::vector<int> pids;
  Handle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (snapshot.get() == INVALID_HANDLE_VALUE) return pids;
  const std::wstring wanted = win::Wide(name);
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof(entry);
  for (BOOL more = Process32FirstW(snapshot.get(), &entry); more; more = Process32NextW(snapshot.get(), &entry)) {
    // The system's file names ignore letter case; other users' processes are not counted.
    if (CompareStringOrdinal(entry.szExeFile, -1, wanted.c_str(), -1, TRUE) != CSTR_EQUAL) continue;
    Handle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID));
    if (process.get() != nullptr && win::RunsAsCurrentUser(process.get())) {
      pids.push_back(static_cast<int>(entry.th32ProcessID));
    }
  }
  return pids;
}

bool TerminateProcessById(int pid) {
  if (pid <= 0) return false;
  Handle process(OpenProcess(PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE,
                             static_cast<DWORD>(pid)));
  // Another user's process is left alone even when we hold the rights to end it.
  return process.get() != nullptr && WaitForSingleObject(process.get(), 0) == WAIT_TIMEOUT &&
         win::RunsAsCurrentUser(process.get()) && TerminateProcess(process.get(), 1) != 0;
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
