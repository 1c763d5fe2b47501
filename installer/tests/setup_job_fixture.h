#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "installer/installer_report_identity.h"
#include "installer/tests/engine_harness.h"
#include "test_support/scoped_env.h"
#include "test_support/temp_user_hive.h"

// The setup job against the stand-in setup the test server serves, fetched into
// a download folder; the install folder holds spaces. How the stand-in starts is
// the build's choice (LUMORA_SETUP_RUNNER): on Linux through its runner, on
// Windows directly. The stand-in logs its arguments to setup_log().
class SetupJobTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void Configure(EngineHarness& engine) const;
  // The runs the stand-in logged so far.
  int Runs() const;
  // What one run of the stand-in logs for `setup` and `folder`.
  static std::string LoggedRun(const std::filesystem::path& setup, const std::filesystem::path& folder);
  std::filesystem::path setup_log() const { return server_.folder() / "setup-log.txt"; }

  TempUserHive hive_;
  TestServer server_;
  std::filesystem::path folder_, setup_;
  std::optional<test_support::ScopedEnv> stats_env_, runner_env_, log_env_;
};

// A path as UTF-8 text, whatever the system's own form.
std::string PathText(const std::filesystem::path& path);
