#pragma once

#include <filesystem>
#include <optional>

#include "platform/diagnostics_log.h"
#include "test_support/scoped_env.h"

namespace test_support {

// Points the diagnostics log ($LUMORA_LOG) at `file` for the life of the object,
// or, made without a file, turns it off. The log reads the variable only when it
// is reopened, so both ends reopen it: after, the variable is as it was and the
// log follows it again.
class ScopedDiagnosticsLog {
 public:
  explicit ScopedDiagnosticsLog(const std::filesystem::path& file) : env_(std::in_place, "LUMORA_LOG", file.string()) {
    platform::ReopenDiagnosticsLog();
  }
  ScopedDiagnosticsLog() : env_(std::in_place, "LUMORA_LOG") { platform::ReopenDiagnosticsLog(); }
  ~ScopedDiagnosticsLog() {
    env_.reset();
    platform::ReopenDiagnosticsLog();
  }
  ScopedDiagnosticsLog(const ScopedDiagnosticsLog&) = delete;
  ScopedDiagnosticsLog& operator=(const ScopedDiagnosticsLog&) = delete;

 private:
  std::optional<ScopedEnv> env_;
};

}  // namespace test_support
