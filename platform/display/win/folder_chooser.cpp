/*
 * Lets the user pick a folder, either through a chooser program named by an environment variable
 * or through the system's folder dialog. ChooseFolder picks the route. RunChooserProgram starts
 * the program with zenity-style arguments, drains its standard output through a pipe while a
 * ModalWait keeps stepping, and takes the first line. The dialog route runs ShowFolderDialog
 * inside a SystemModal scope. Both routes end in Answer, which accepts only an existing directory
 * named by a drive or share path and turns anything else into a cancelled choice.
 */
#include "platform/display/folder_chooser.h"

#include "platform/display/win/win_api.h"

#include <string>
#include <vector>

#include "platform/display/modal_wait.h"
#include "platform/display/win/folder_dialog.h"
#include "platform/win/quoted_argument.h"
#include "platform/display/win/system_modal.h"
#include "platform/display/win/win_display.h"
#include "platform/environment.h"
#include "platform/win/wide_text.h"

namespace platform {
namespace {

// What a chooser program may print before its answer is cut short.
constexpr size_t kMaxOutput = 64 * 1024;

FolderChoice Cancelled() { return {false, {}, "cancelled"}; }

// An existing folder named by an absolute path (a drive's or a share's).
FolderChoice Answer(const std::wstring& folder) {
  // "C:\Data" or "C:/Data" counts as a drive path; "C:" alone fails the size check and "Data\x"
  // fails both tests, so it is cancelled.
  const bool drive = folder.size() >= 3 && folder[1] == L':' && (folder[2] == L'\\' || folder[2] == L'/');
  // True only when the path starts with two backslashes.
  const bool share = folder.rfind(L"\\\\", 0) == 0;
  const DWORD attributes = ::GetFileAttributesW(folder.c_str());
  if ((!drive && !share) || attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return Cancelled();
  }
  return {true, win::Narrow(folder), "chosen"};
}

// A chooser program called like zenity (for tests, and for systems whose
// chooser is a program of its own): its first output line (UTF-8) is the folder.
FolderChoice RunChooserProgram(const std::wstring& program, WindowHandle owner, const std::string& title,
                               const std::string& start_folder) {
  const DWORD attributes = ::GetFileAttributesW(program.c_str());
  // A missing program, or a directory in its place, is reported as "unavailable" rather than
  // "cancelled", so callers can tell the two apart.
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return {false, {}, "unavailable"};
  }
  std::wstring command = win::QuotedArgument(program);
  for (const std::string& argument :
       {std::string("--file-selection"), std::string("--directory"), "--title=" + title, "--filename=" + start_folder + "\\"}) {
    command += L" " + win::QuotedArgument(win::Wide(argument));
  }
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  if (!::CreatePipe(&read_end, &write_end, &inherit, 0)) return Cancelled();
  ::SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = write_end;
  PROCESS_INFORMATION process{};
  const bool started = ::CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                                        nullptr, nullptr, &startup, &process) != FALSE;
  ::CloseHandle(write_end);
  if (!started) {
    ::CloseHandle(read_end);
    return Cancelled();
  }
  ::CloseHandle(process.hThread);

  ModalWait wait(owner);
  std::string output;
  bool quit = false;
  // Reads only as much as PeekNamedPipe reports available, so ReadFile never blocks the polling
  // loop. Past kMaxOutput the data is still read but dropped; since the bound is checked before
  // each append, output can exceed it by up to one buffer.
  const auto take_output = [&] {
    DWORD available = 0;
    while (::PeekNamedPipe(read_end, nullptr, 0, nullptr, &available, nullptr) && available > 0) {
      char buffer[4096];
      DWORD n = 0;
      if (!::ReadFile(read_end, buffer, sizeof buffer, &n, nullptr) || n == 0) break;
      if (output.size() < kMaxOutput) output.append(buffer, n);
    }
  };
  // Polls with a zero wait: each turn drains the pipe, then lets the ModalWait take one step.
  while (::WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT) {
    take_output();
    // When Step returns false, the child is terminated and the choice counts as cancelled.
    if (!wait.Step()) {
      quit = true;
      ::TerminateProcess(process.hProcess, 1);
      break;
    }
  }
  // A last drain collects what the child wrote just before it exited.
  take_output();
  // Starts at 1, so a failed GetExitCodeProcess counts as failure.
  DWORD status = 1;
  ::GetExitCodeProcess(process.hProcess, &status);
  ::CloseHandle(process.hProcess);
  ::CloseHandle(read_end);
  if (quit || status != 0) return Cancelled();
  // "C:\Data\r\n" gives "C:\Data". With no line break, find_first_of returns npos and substr takes
  // the whole output.
  const size_t end = output.find_first_of("\r\n");
  return Answer(win::Wide(output.substr(0, end)));
}

}  // namespace

// The program named by $LUMORA_FOLDER_CHOOSER when set, else the system's folder dialog.
FolderChoice ChooseFolder(WindowHandle owner, const std::string& title, const std::string& start_folder) {
  // When the variable is set, the system dialog is never shown.
  if (const auto forced = EnvironmentValue("LUMORA_FOLDER_CHOOSER")) {
    return RunChooserProgram(win::Wide(*forced), owner, title, start_folder);
  }
  // A null owner shows the dialog without an owner window.
  const HWND owner_hwnd = owner ? WinDisplay::ForCurrentThread()->HwndOf(owner) : nullptr;
  std::wstring folder;
  FolderDialogResult result;
  {
    SystemModal modal;
    result = ShowFolderDialog(owner_hwnd, win::Wide(title), win::Wide(start_folder), &folder);
    // If the SystemModal scope reports a quit, the dialog's answer is dropped.
    if (modal.quit()) return Cancelled();
  }
  // Kept apart from cancelled, so callers can tell that no dialog could be shown.
  if (result == FolderDialogResult::kUnavailable) return {false, {}, "unavailable"};
  return result == FolderDialogResult::kChosen ? Answer(folder) : Cancelled();
}

}  // namespace platform
