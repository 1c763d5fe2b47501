/*
 * Asks the user for a folder while the calling thread keeps stepping a ModalWait. Unless an
 * override variable names a chooser program, the desktop portal is tried first. After that, an
 * argument list is built for a zenity-style or kdialog program found on PATH, and that program
 * runs as a child whose standard output comes back through a non-blocking pipe. The answer is the
 * output's first line if it names an existing absolute directory; a failure, a nonzero exit or the
 * wait ending all give the cancelled result.
 */
#include "platform/display/folder_chooser.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "platform/display/modal_wait.h"
#include "platform/display/native_window.h"
#include "platform/display/x11/portal_folder_chooser.h"

extern char** environ;

namespace platform {
namespace {

std::string FindOnPath(const std::string& name) {
  // A name with a slash is taken as a path and kept if it is executable; otherwise each nonempty
  // PATH entry is tried in order, and the first regular executable file wins.
  if (name.find('/') != std::string::npos) return access(name.c_str(), X_OK) == 0 ? name : std::string();
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    if (dir.empty()) continue;
    const std::string candidate = dir + "/" + name;
    struct stat st{};
    if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
  }
  return {};
}

// The argument lists of the two choosers the desktop may have.
std::vector<std::string> ChooserCommand(const std::string& title, const std::string& start_folder) {
  if (const char* forced = std::getenv("LUMORA_FOLDER_CHOOSER")) {
    const std::string program = FindOnPath(forced);
    if (program.empty()) return {};
    return {program, "--file-selection", "--directory", "--title=" + title, "--filename=" + start_folder + "/"};
  }
  if (std::string zenity = FindOnPath("zenity"); !zenity.empty()) {
    return {zenity, "--file-selection", "--directory", "--title=" + title, "--filename=" + start_folder + "/"};
  }
  if (std::string kdialog = FindOnPath("kdialog"); !kdialog.empty()) {
    return {kdialog, "--getexistingdirectory", start_folder, "--title", title};
  }
  return {};
}

FolderChoice Cancelled() { return {false, {}, "cancelled"}; }

// A chooser program (called like zenity): its first output line is the folder.
FolderChoice RunChooserProgram(const std::vector<std::string>& command, ModalWait& wait) {
  int fds[2];
  // Both ends are close-on-exec; the dup2 in the child gives it an inheritable copy as its
  // standard output.
  if (pipe2(fds, O_CLOEXEC) != 0) return Cancelled();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  std::vector<char*> argv;
  for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent closes its write end, so reads see end of file once the child and its copy are
  // gone.
  close(fds[1]);
  if (spawned != 0) {
    close(fds[0]);
    return Cancelled();
  }
  // The read end is non-blocking, so draining the pipe never stalls the loop, which also polls the
  // child and steps the wait.
  fcntl(fds[0], F_SETFL, O_NONBLOCK);

  std::string output;
  int status = 0;
  bool quit = false;
  char buffer[4096];
  while (true) {
    ssize_t n = 0;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0) output.append(buffer, static_cast<size_t>(n));
    const pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid || (r < 0 && errno != EINTR)) break;
    // When Step returns false, the chooser is terminated and reaped, and the answer is cancelled.
    if (!wait.Step()) {
      quit = true;
      kill(pid, SIGTERM);
      waitpid(pid, &status, 0);
      break;
    }
  }
  // Output written just before exit may still sit in the pipe after waitpid has reported the exit.
  ssize_t n = 0;
  while ((n = read(fds[0], buffer, sizeof buffer)) > 0) output.append(buffer, static_cast<size_t>(n));
  close(fds[0]);
  if (quit || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return Cancelled();
  while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) output.pop_back();
  struct stat st{};
  if (output.empty() || output.front() != '/' || stat(output.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    return Cancelled();
  }
  return {true, output, "chosen"};
}

}  // namespace

// The order: the program named by $LUMORA_FOLDER_CHOOSER when set (called like
// zenity; for tests and for desktops whose chooser is elsewhere), else the
// desktop portal's chooser, else zenity, else kdialog.
FolderChoice ChooseFolder(WindowHandle owner, const std::string& title, const std::string& start_folder) {
  ModalWait wait(owner);
  if (!std::getenv("LUMORA_FOLDER_CHOOSER")) {
    FolderChoice answer;
    if (AskPortalForFolder(owner, title, start_folder, [&wait] { return wait.Step(); }, &answer)) return answer;
  }
  const std::vector<std::string> command = ChooserCommand(title, start_folder);
  if (command.empty()) return {false, {}, "unavailable"};
  return RunChooserProgram(command, wait);
}

}  // namespace platform
