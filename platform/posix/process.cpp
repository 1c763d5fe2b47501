/*
 * Runs programs and waits for them, searches PATH, and finds or kills this user's processes by
 * name through /proc. RunProgramAndWait resolves the name with FindProgram. It sends files that
 * begin with "MZ" through a runner taken from LUMORA_PE_RUNNER or wine. Spawn then starts the
 * process with posix_spawn and turns its wait status into a ProcessEnd. EndProcessesByName kills
 * every match and then polls IsGone until all have ended or time runs out.
 */
#include "platform/process.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

extern char** environ;

namespace platform {

namespace {

constexpr int32_t kShellSignalBase = 128;
// The number of a run whose status could not be read.
constexpr int32_t kStatusUnavailable = -10002;

bool IsRunnableFile(const std::string& path) {
  struct stat st;
  // Only the file type is checked here. Execute permission is tested by the callers.
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Both numbers carry the errno value, for example ENOENT for a missing program.
ProcessEnd NotStarted(int error) { return {ProcessEnd::Kind::kNotStarted, error, error}; }

// The owner of a process is the owner of its /proc folder (its effective user).
bool OwnedByCurrentUser(int pid) {
  struct stat st;
  // stat fails once the process's folder is gone, and that counts as not owned.
  return stat(("/proc/" + std::to_string(pid)).c_str(), &st) == 0 && st.st_uid == geteuid();
}

// A process that has ended but is not yet reaped by its parent counts as gone.
bool IsGone(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  // An unreadable stat file means the process has been reaped.
  if (!std::getline(in, text)) return true;
  // The state letter follows ") " after the command name. Searching from the end copes with a name
  // holding ')': in "123 (a) b) Z 1" the last ')' is found and the state is 'Z'.
  size_t close = text.rfind(')');
  return close == std::string::npos || close + 2 >= text.size() || text[close + 2] == 'Z' ||
         text[close + 2] == 'X';
}

ProcessEnd Spawn(const std::string& program, const std::vector<std::string>& args) {
  std::vector<std::string> argv_strings = args;
  std::vector<char*> argv;
  // posix_spawn takes mutable char*, hence the copied strings. The list must end with a null
  // pointer.
  for (std::string& s : argv_strings) argv.push_back(s.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child inherits only descriptors 0 to 2.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // The child starts with default signal handling and an empty signal mask.
  sigset_t all;
  sigfillset(&all);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  pid_t pid = 0;
  // The child gets this process's whole environment, and the program path is not searched.
  int rc = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns an errno value itself rather than -1.
  if (rc != 0) return NotStarted(rc);

  int status = 0;
  pid_t waited;
  do {
    waited = waitpid(pid, &status, 0);
  } while (waited < 0 && errno == EINTR);
  if (waited == pid && WIFEXITED(status)) {
    return {ProcessEnd::Kind::kExited, WEXITSTATUS(status), WEXITSTATUS(status)};
  }
  if (waited == pid && WIFSIGNALED(status)) {
    // A shell shows a run that a signal ended as 128 + the signal's number.
    return {ProcessEnd::Kind::kEnded, WTERMSIG(status), kShellSignalBase + WTERMSIG(status)};
  }
  // Reached when waitpid fails or reports neither an exit nor a signal.
  return {ProcessEnd::Kind::kUnknown, 0, kStatusUnavailable};
}

}  // namespace

std::string ExecutablePath() {
  char buffer[4096];
  // readlink adds no terminator. A result that fills the whole buffer may be cut short, so that
  // case gives an empty string.
  ssize_t size = readlink("/proc/self/exe", buffer, sizeof(buffer));
  return size > 0 && static_cast<size_t>(size) < sizeof(buffer) ? std::string(buffer, size)
                                                                 : std::string();
}

std::string FindProgram(std::string_view name) {
  if (name.empty()) return {};
  std::string text(name);
  // A name with a slash is taken as a path and not looked up in PATH.
  if (text.find('/') != std::string::npos) return IsRunnableFile(text) ? text : std::string();
  const char* path = getenv("PATH");
  std::string_view folders = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  while (true) {
    size_t colon = folders.find(':');
    std::string folder(folders.substr(0, colon));
    // An empty PATH entry means the current folder, so "/usr/bin::/bin" tries "./name" second.
    std::string candidate = (folder.empty() ? "." : folder) + "/" + text;
    if (IsRunnableFile(candidate) && access(candidate.c_str(), X_OK) == 0) return candidate;
    if (colon == std::string_view::npos) return {};
    folders.remove_prefix(colon + 1);
  }
}

bool IsWindowsProgram(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char head[2] = {};
  // Files shorter than two bytes do not count as Windows programs.
  bool windows = read(fd, head, 2) == 2 && head[0] == 'M' && head[1] == 'Z';
  close(fd);
  return windows;
}

std::string WindowsProgramRunner() {
  const char* runner = getenv("LUMORA_PE_RUNNER");
  return FindProgram(runner != nullptr && runner[0] != '\0' ? runner : "wine");
}

std::string ProcessEndText(const ProcessEnd& end) {
  switch (end.kind) {
    case ProcessEnd::Kind::kNotStarted:
      // strerrordesc_np returns null for an unknown code, so the number is shown instead.
      return strerrordesc_np(end.code) ? strerrordesc_np(end.code) : "error " + std::to_string(end.code);
    case ProcessEnd::Kind::kExited:
      return "exit code " + std::to_string(end.code);
    case ProcessEnd::Kind::kEnded: {
      const char* name = sigdescr_np(end.code);
      return "signal " + std::to_string(end.code) + " (" + (name ? name : "unknown") + ")";
    }
    case ProcessEnd::Kind::kUnknown:
      break;
  }
  return "exit status unavailable";
}

ProcessEnd RunProgramAndWait(const std::string& program, const std::vector<std::string>& arguments) {
  if (program.empty()) return NotStarted(EINVAL);
  std::string path = FindProgram(program);
  if (path.empty()) {
    struct stat st;
    // If the search fails but the name exists, the file was found but is not runnable.
    return NotStarted(stat(program.c_str(), &st) == 0 ? EACCES : ENOENT);
  }
  std::vector<std::string> args;
  if (IsWindowsProgram(path)) {
    std::string runner = WindowsProgramRunner();
    if (runner.empty()) return NotStarted(ENOEXEC);
    // The runner becomes argv[0], and the Windows program its first argument.
    args = {runner, path};
  } else {
    if (access(path.c_str(), X_OK) != 0) return NotStarted(EACCES);
    args = {path};
  }
  args.insert(args.end(), arguments.begin(), arguments.end());
  // args.front() is already a resolved path, so Spawn can pass it straight to posix_spawn.
  return Spawn(args.front(), args);
}

std::vector<int> FindProcessesByName(std::string_view name) {
  std::vector<int> pids;
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return pids;
  while (dirent* entry = readdir(proc)) {
    char* end = nullptr;
    long pid = strtol(entry->d_name, &end, 10);
    // Only all-digit entries are processes; names such as "self" are skipped.
    if (end == entry->d_name || *end != '\0' || pid <= 0) continue;
    std::ifstream in(std::string("/proc/") + entry->d_name + "/cmdline", std::ios::binary);
    std::string first;
    if (!std::getline(in, first, '\0') || first.empty()) continue;  // kernel thread or gone
    // Both slash kinds count as separators, so a process started with a Windows-style path still
    // matches on its base name.
    size_t slash = first.find_last_of("/\\");
    std::string_view base = slash == std::string::npos ? std::string_view(first)
                                                       : std::string_view(first).substr(slash + 1);
    if (base == name && OwnedByCurrentUser(static_cast<int>(pid))) pids.push_back(static_cast<int>(pid));
  }
  closedir(proc);
  return pids;
}

bool TerminateProcessById(int pid) {
  // Already-ended processes and other users' processes are not signalled and give false.
  return pid > 0 && OwnedByCurrentUser(pid) && !IsGone(pid) && kill(pid, SIGKILL) == 0;
}

int EndProcessesByName(std::string_view name, int wait_ms) {
  std::vector<int> pids = FindProcessesByName(name);
  for (int pid : pids) TerminateProcessById(pid);
  // With wait_ms 0, the survivors are checked once and counted.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
  while (true) {
    std::erase_if(pids, IsGone);
    if (pids.empty() || std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // The number of matching processes still alive at the deadline.
  return static_cast<int>(pids.size());
}

}  // namespace platform
