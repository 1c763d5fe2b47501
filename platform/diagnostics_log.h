#pragma once

#include <atomic>
#include <sstream>
#include <string_view>

// An opt-in trace of what the program does, for support and for the tests: with
// LUMORA_LOG=FILE every step appends one time-stamped line to FILE; without the
// variable nothing is opened or written, and a call costs one branch.
namespace platform {

namespace detail {
extern std::atomic<bool> diagnostics_log_on;
}

inline bool DiagnosticsLogOn() {
  return detail::diagnostics_log_on.load(std::memory_order_relaxed);
}

// Appends "<UTC time> <pid>/<thread> <line>\n" as one write, so lines of
// threads and processes sharing the file never interleave. Line breaks in
// `line` become spaces. Does nothing when the log is off; a failed write is
// dropped (the log never changes what the program does).
void WriteDiagnosticLine(std::string_view line);

// Reads LUMORA_LOG again and opens (or closes) the log to match. Runs once
// before main; a program or test that changes the variable calls it again.
void ReopenDiagnosticsLog();

// The parts are streamed into one line only when the log is on:
// LogDiagnostic("download source=", url, " bytes=", n).
template <typename... Parts>
void LogDiagnostic(const Parts&... parts) {
  if (!DiagnosticsLogOn()) return;
  std::ostringstream line;
  (line << ... << parts);
  WriteDiagnosticLine(line.str());
}

}  // namespace platform
