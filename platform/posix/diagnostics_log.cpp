/*
 * Writes diagnostic lines, each stamped with time, process and thread, to the file named by
 * LUMORA_LOG. The file is opened before main and can be reopened later. ReopenDiagnosticsLog and
 * WriteDiagnosticLine share the descriptor under one mutex. An atomic flag lets writers skip all
 * formatting while no file is open.
 */
#include "platform/diagnostics_log.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <string>

namespace platform {

namespace detail {
std::atomic<bool> diagnostics_log_on{false};
}

namespace {

// A function-local static is built on first use, so the mutex exists even if another file's static
// initialiser logs early.
std::mutex& LogMutex() {
  static std::mutex mutex;
  return mutex;
}

int log_fd = -1;  // guarded by LogMutex()

std::string TimeStamp() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm utc{};
  gmtime_r(&now.tv_sec, &utc);
  char text[40];
  size_t length = strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &utc);
  // strftime fills 19 characters, and the milliseconds follow. For example, tv_nsec 123456789
  // appends ".123".
  snprintf(text + length, sizeof text - length, ".%03ld", now.tv_nsec / 1000000);
  return text;
}

// Opens the log before main so that a program need not remember to.
[[maybe_unused]] const bool opened_at_start = [] {
  ReopenDiagnosticsLog();
  return true;
}();

}  // namespace

void ReopenDiagnosticsLog() {
  std::lock_guard<std::mutex> lock(LogMutex());
  if (log_fd >= 0) close(log_fd);
  log_fd = -1;
  const char* file = getenv("LUMORA_LOG");
  if (file != nullptr && file[0] != '\0') {
    log_fd = open(file, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  }
  // Relaxed ordering is enough because the flag only decides whether to format. The descriptor
  // itself is read under the mutex.
  detail::diagnostics_log_on.store(log_fd >= 0, std::memory_order_relaxed);
}

void WriteDiagnosticLine(std::string_view line) {
  if (!DiagnosticsLogOn()) return;
  std::string text = TimeStamp();
  text += ' ';
  text += std::to_string(getpid());
  text += '/';
  text += std::to_string(static_cast<long>(syscall(SYS_gettid)));
  text += ' ';
  // Line breaks become spaces, so one call always yields one log line.
  for (char c : line) text += (c == '\n' || c == '\r') ? ' ' : c;
  text += '\n';
  std::lock_guard<std::mutex> lock(LogMutex());
  if (log_fd < 0) return;
  size_t done = 0;
  while (done < text.size()) {
    ssize_t written = write(log_fd, text.data() + done, text.size() - done);
    // A failed or zero-byte write abandons the rest of the line.
    if (written <= 0) break;
    done += static_cast<size_t>(written);
  }
}

}  // namespace platform
