#include "installer/tests/setup_job_fixture.h"

#include "platform/utf.h"

namespace fs = std::filesystem;

// Copies the char8_t bytes of u8string unchanged into a std::string.
std::string PathText(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

void SetupJobTest::SetUp() {
  ASSERT_TRUE(server_.running());
  stats_env_.emplace("LUMORA_STATS_SERVER", server_.Address("LUMORA_STATS_SERVER"));
  SetReportIdentity(InstallerReportIdentity());
  folder_ = server_.folder() / "Program Files" / "zorv lumora";
  setup_ = server_.folder() / "Files" / "zorvlumoraInstaller.exe";
  fs::create_directories(setup_.parent_path());
  ASSERT_TRUE(FetchStandInSetup(server_, PathText(setup_)));
  log_env_.emplace("LUMORA_TEST_SETUP_LOG", PathText(setup_log()));
  // The runner is set only when the build names one.
  if (std::string(LUMORA_SETUP_RUNNER).size() > 0) runner_env_.emplace("LUMORA_PE_RUNNER", LUMORA_SETUP_RUNNER);
}

void SetupJobTest::Configure(EngineHarness& engine) const {
  engine.SetupFilePath = platform::Utf8ToUtf16(PathText(setup_));
  engine.InstallFolder = platform::Utf8ToUtf16(PathText(folder_));
}

int SetupJobTest::Runs() const {
  const std::string log = ReadFileText(setup_log());
  int runs = 0;
  // Counts "[/S]\n" only at a line start. For "[a]\n[/S]\n", at=4 and log[3]=='\n', so runs=1.
  for (size_t at = log.find("[/S]\n"); at != std::string::npos; at = log.find("[/S]\n", at + 1)) {
    if (at == 0 || log[at - 1] == '\n') ++runs;
  }
  return runs;
}

std::string SetupJobTest::LoggedRun(const fs::path& setup, const fs::path& folder) {
  return "[" + PathText(setup) + "]\n[/S]\n[/D=" + PathText(folder) + "]\n";
}
