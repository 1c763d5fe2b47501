/*
 * Opens the file named by LUMORA_LOG and appends text to it, retrying partial writes. It also
 * builds the time and process/thread prefix of a line. Nothing here locks, so callers must hold
 * the log's lock around Reopen and Append.
 */
#include "platform/diagnostics_log_file.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace platform::log_file {

namespace {
int log_fd = -1;  // guarded by the log's lock
}

bool Reopen() {
  if (log_fd >= 0) close(log_fd);
  log_fd = -1;
  const char* file = getenv("LUMORA_LOG");
  if (file != nullptr && file[0] != '\0') {
    log_fd = open(file, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  }
  // An unset or empty LUMORA_LOG, or a failed open, leaves no file and returns false.
  return log_fd >= 0;
}

void Append(std::string_view text) {
  if (log_fd < 0) return;
  size_t done = 0;
  while (done < text.size()) {
    ssize_t written = write(log_fd, text.data() + done, text.size() - done);
    if (written <= 0) break;
    done += static_cast<size_t>(written);
  }
}

std::string TimeStamp() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm utc{};
  gmtime_r(&now.tv_sec, &utc);
  char text[40];
  size_t length = strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &utc);
  snprintf(text + length, sizeof text - length, ".%03ld", now.tv_nsec / 1000000);
  return text;
}

std::string ProcessAndThread() {
  // Gives, for example, "4127/4130": the process id, then the kernel thread id.
  return std::to_string(getpid()) + '/' + std::to_string(static_cast<long>(syscall(SYS_gettid)));
}

}  // namespace platform::log_file
