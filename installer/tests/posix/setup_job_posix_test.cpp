#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "installer/failure_reasons.h"
#include "installer/tests/setup_job_fixture.h"
#include "platform/utf.h"

namespace fs = std::filesystem;

namespace {

// Where Windows setups run through a runner: a run ended by a signal, and no
// runner at all, count as failed runs with their own reasons.
TEST_F(SetupJobTest, RunnerEndsAreFailedRunsWithTheirReasons) {
  struct Case {
    const char* name;
    const char* runner;  // the runner script's body; nullptr: no runner installed
    int exit_code;
    int runs;
    const char* reason;
  };
  const fs::path runner = server_.folder() / "runner";
  const Case cases[] = {
      {"killed by a signal", "echo '[/S]' >> \"$LUMORA_TEST_SETUP_LOG\"\nkill -9 $$\n", 137, 3,
       "The setup was ended by signal 9 (Killed)."},
      {"no runner installed", nullptr, 8, 0,
       "No program to run Windows setups is installed (wine, or LUMORA_PE_RUNNER)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(setup_log());
    if (c.runner != nullptr) {
      std::ofstream(runner) << "#!/bin/sh\n" << c.runner;
      fs::permissions(runner, fs::perms::owner_all);
    } else {
      fs::remove(runner);
    }
    test_support::ScopedEnv runner_env("LUMORA_PE_RUNNER", PathText(runner));
    EngineHarness engine;
    Configure(engine);
    EXPECT_EQ(engine.RunSetup(), c.exit_code);
    EXPECT_EQ(Runs(), c.runs);
    EXPECT_EQ(platform::Utf16ToUtf8(SetupFailureReason(engine.setup.end)), c.reason);
    engine.FlushReports();
    EXPECT_EQ(ReportsReceived(server_).back().data["retryTime"], "3");
  }
}

}  // namespace
