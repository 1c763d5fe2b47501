#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Starting programs, waiting for them, and finding and ending running ones.
namespace platform {

// How a started (or not started) program run ended.
struct ProcessEnd {
  enum class Kind {
    kNotStarted,  // `code`: the system's error number for why it could not start
    kExited,      // `code`: the exit code the program gave
    kEnded,       // ended from outside or by a fault; `code`: the system's number for the cause
    kUnknown,     // started, but how it ended could not be read
  };
  Kind kind = Kind::kUnknown;
  int32_t code = 0;
  // The end as one number, as the system's own shell would show it; reports
  // and logs carry it.
  int32_t number = 0;

  bool Started() const { return kind != Kind::kNotStarted; }
  bool Succeeded() const { return kind == Kind::kExited && code == 0; }
};

// The system's words for how the run ended, in English (for logs and as the
// detail of a failure reason): "exit code 3", "signal 9 (Killed)", "No such
// file or directory" and so on.
std::string ProcessEndText(const ProcessEnd& end);

// Starts `program` with no window of its own, hands it `arguments` each as
// one argument exactly as given (nothing is split, joined or interpreted by a
// shell), and waits without a time limit for it to end.
//
// `program` is one path, whatever characters it holds; a name without a
// folder is looked up in the program search path. On a system that cannot
// run Windows programs itself, such a program file runs through the runner
// named by $LUMORA_PE_RUNNER, else `wine` from the search path. The child inherits no open files of the caller
// beyond the standard three. Start failures come back as kNotStarted: a
// missing file, one that may not be run, a Windows program with no runner, an
// empty program. Where the system hands a program one command line instead
// of separate arguments, the backend quotes each argument so that the
// program's standard splitter gives it back unchanged, except a last argument
// beginning with "/D=": setup programs read that one unquoted, up to the end
// of their command line.
ProcessEnd RunProgramAndWait(const std::string& program, const std::vector<std::string>& arguments);

// Process ids of the current user's running processes whose program base name
// (the part of their first argument after the last '/' or '\') is exactly
// `name`. Other users' processes are never counted.
std::vector<int> FindProcessesByName(std::string_view name);

// Ends every process of the current user that runs the program `name` (at
// once; their unsaved work is lost) and waits up to `wait_ms` for them to be
// gone. Returns how many are still there. Other users' processes are never
// touched, even with the rights to end them.
int EndProcessesByName(std::string_view name, int wait_ms);

// Ends the process at once; false when it is gone or not the current user's.
bool TerminateProcessById(int pid);

// The full path of the running program; empty when it cannot be read.
std::string ExecutablePath();

// `name` looked up in $PATH (an executable file) when it holds no '/', else
// `name` itself when it is an existing regular file; empty otherwise.
std::string FindProgram(std::string_view name);

// Whether the file starts with "MZ" (a Windows program).
bool IsWindowsProgram(const std::string& path);

// The runner for Windows programs: $LUMORA_PE_RUNNER, else `wine` when
// installed; empty when there is none.
std::string WindowsProgramRunner();

}  // namespace platform
