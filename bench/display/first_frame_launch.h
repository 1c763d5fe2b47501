#pragma once

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

extern char** environ;

// Launches of programs that print "first-frame <monotonic ns> <peak resident kB>"
// once the X server has their first frame, and then exit (the anchors and
// display_startup).
struct FirstFrameLaunch {
  double ms = 0;      // start to first frame
  double cpu_ms = 0;  // processor time the program used (user + system), not slowed by load
  double rss_mb = 0;  // peak resident memory, as the program reported it
  bool ok = false;
};

inline int64_t MonotonicNs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

// `args` follow the program's name; `printed`, when given, receives its output.
inline FirstFrameLaunch LaunchToFirstFrame(const std::string& program, std::vector<std::string> args = {},
                                           std::string* printed = nullptr) {
  FirstFrameLaunch result;
  int fds[2];
  if (pipe(fds) != 0) return result;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int64_t start = MonotonicNs();
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  if (spawned != 0) {
    close(fds[0]);
    return result;
  }
  std::string out;
  char buffer[256];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<size_t>(n));
  close(fds[0]);
  if (printed) *printed = out;
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);  // its times are the child's own (its peak memory is not)
  result.cpu_ms =
      (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
  long long frame = 0;
  long peak_kb = 0;
  const size_t at = out.find("first-frame ");
  if (at == std::string::npos || std::sscanf(out.c_str() + at, "first-frame %lld %ld", &frame, &peak_kb) != 2) {
    return result;
  }
  result.ms = static_cast<double>(frame - start) / 1e6;
  result.rss_mb = static_cast<double>(peak_kb) / 1024.0;
  result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return result;
}
