/*
 * Runs real child programs for the tests and waits on them. Spawn builds argv and an environment
 * with extra NAME=value entries and calls posix_spawn. RunHelper collects stdout and stderr
 * through pipes until both reach end of file, and kills the child once its deadline passes.
 * StartChild instead discards stdout and returns the pid, which the caller must reap with
 * WaitChild. Both paths turn a wait status into an exit code, 128 + signal, or -1. The small file
 * helpers let tests write scripts and read back results.
 */
#include "platform/tests/test_support.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

#include "test_support/child_environment.h"

namespace platform::test {

// The path is the compile-time macro LUMORA_TEST_HELPER.
std::string HelperPath() { return LUMORA_TEST_HELPER; }

namespace {

// posix_spawn with `env` ("NAME=value") added to this process's environment.
int Spawn(const std::string& program, const std::vector<std::string>& args,
          const std::vector<std::string>& env, const posix_spawn_file_actions_t* actions,
          pid_t* pid) {
  // argv points into argv_strings, and envp comes from child_env, so both objects have to stay
  // alive until posix_spawn returns.
  test_support::ChildEnvironment child_env(env);
  std::vector<std::string> argv_strings{program};
  argv_strings.insert(argv_strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // Since C++17, data() on a non-const string gives a char*, which is what posix_spawn's argv
  // needs; the trailing nullptr ends the array.
  for (std::string& s : argv_strings) argv.push_back(s.data());
  argv.push_back(nullptr);
  // posix_spawn returns an error number, or 0 on success. Because it is not posix_spawnp,
  // `program` must be a path, since PATH is not searched.
  return posix_spawn(pid, program.c_str(), actions, nullptr, argv.data(), child_env.envp());
}

// For example, a child ended by SIGKILL (9) gives 137; a stopped child, or any other status, gives
// -1.
int DecodeStatus(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace

int StartChild(const std::string& program, const std::vector<std::string>& args,
               const std::vector<std::string>& env) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Only stdout is discarded; stderr is still shared with the test. A background holder therefore
  // signals that it is ready through a file, not through its output.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  int rc = Spawn(program, args, env, &actions, &pid);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

// Polling waitpid with WNOHANG every 5 ms is what lets a deadline be enforced. A timeout and a
// waitpid error both return -1.
int WaitChild(int pid, int timeout_ms) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  int status = 0;
  while (true) {
    // A result of 0 means the child is still running.
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) return DecodeStatus(status);
    if (done < 0 && errno != EINTR) return -1;
    if (std::chrono::steady_clock::now() > deadline) {
      // The blocking waitpid after SIGKILL reaps the child, so no zombie is left behind.
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

bool WaitForFile(const std::filesystem::path& path, int timeout_ms) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  std::error_code ignored;
  // The error_code overload makes an unreadable path count as not yet existing instead of
  // throwing.
  while (!std::filesystem::exists(path, ignored)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

void WriteScript(const std::filesystem::path& path, const std::string& body) {
  {
    std::ofstream out(path);
    out << "#!/bin/sh\n" << body << "\n";
  }
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // A missing file leaves the stream failed and the iterator range empty, so the result is "".
  return std::string(std::istreambuf_iterator<char>(in), {});
}

RunResult RunHelper(const std::string& program, const std::vector<std::string>& args,
                    const std::vector<std::string>& env, int timeout_ms) {
  RunResult result;
  int out_pipe[2];
  int err_pipe[2];
  // O_CLOEXEC keeps the parent's pipe ends out of this child and out of any other child; the dup2
  // onto 1 and 2 gives the child copies without that flag.
  if (pipe2(out_pipe, O_CLOEXEC) != 0) return result;
  if (pipe2(err_pipe, O_CLOEXEC) != 0) {
    close(out_pipe[0]);
    close(out_pipe[1]);
    return result;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
  pid_t pid = 0;
  int rc = Spawn(program, args, env, &actions, &pid);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must close its write ends, or reads would never see end of file after the child
  // exits.
  close(out_pipe[1]);
  close(err_pipe[1]);
  if (rc != 0) {
    close(out_pipe[0]);
    close(err_pipe[0]);
    // On a spawn failure, err holds the strerror text and code stays -1.
    result.err = std::strerror(rc);
    return result;
  }

  // Each pass recomputes the time left. When it runs out, SIGKILL is sent once and polling goes on
  // in 1 s steps until both pipes close. For example, with the 30000 ms default and a helper that
  // sleeps for a minute, the kill lands at about 30 s and the loop ends on the end of file that
  // follows.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int open_count = 2;
  bool killed = false;
  while (open_count > 0) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now())
                    .count();
    if (left <= 0 && !killed) {
      kill(pid, SIGKILL);
      killed = true;
    }
    int n = poll(fds, 2, left > 0 ? static_cast<int>(left) : 1000);
    if (n < 0 && errno != EINTR) break;
    for (int i = 0; i < 2; ++i) {
      // A hang-up without data still sets revents; read then returns 0 and that stream is closed.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      ssize_t got = read(fds[i].fd, buffer, sizeof(buffer));
      if (got > 0) {
        sinks[i]->append(buffer, static_cast<size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open_count;
      }
    }
  }
  // This closes whatever is still open after a failed poll breaks out of the loop.
  for (pollfd& p : fds) {
    if (p.fd >= 0) close(p.fd);
  }
  int status = 0;
  // The blocking reap comes after the pipes close. A child killed above therefore reports 137.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  result.code = DecodeStatus(status);
  return result;
}

}  // namespace platform::test
