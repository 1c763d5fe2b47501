/*
 * Holds the log's on-flag and lock; each line is built from the log_file helpers outside the lock
 * and appended under it.
 */
#include "platform/diagnostics_log.h"

#include <mutex>
#include <string>

#include "platform/diagnostics_log_file.h"

namespace platform {

namespace detail {
std::atomic<bool> diagnostics_log_on{false};
}

namespace {

// Built on first use, so the lock exists even when the start-up initializer below runs first.
std::mutex& LogMutex() {
  static std::mutex mutex;
  return mutex;
}

// Opens the log before main so that a program need not remember to.
[[maybe_unused]] const bool opened_at_start = [] {
  ReopenDiagnosticsLog();
  return true;
}();

}  // namespace

void ReopenDiagnosticsLog() {
  std::lock_guard<std::mutex> lock(LogMutex());
  detail::diagnostics_log_on.store(log_file::Reopen(), std::memory_order_relaxed);
}

void WriteDiagnosticLine(std::string_view line) {
  if (!DiagnosticsLogOn()) return;
  std::string text = log_file::TimeStamp();
  text += ' ';
  text += log_file::ProcessAndThread();
  text += ' ';
  for (char c : line) text += (c == '\n' || c == '\r') ? ' ' : c;
  text += '\n';
  std::lock_guard<std::mutex> lock(LogMutex());
  // Checked again under the lock, since a reopen between the two checks may have closed the file.
  if (DiagnosticsLogOn()) log_file::Append(text);
}

}  // namespace platform
