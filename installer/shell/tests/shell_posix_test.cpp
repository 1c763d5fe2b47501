/*
 * Tests the shell helpers on Linux: a registry write where the store's folder cannot exist, the
 * address handed to a handler script named by LUMORA_OPEN_COMMAND, and special folders taken from
 * XDG variables.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "installer/shell/registry_strings.h"
#include "installer/shell/shell_utils.h"
#include "test_support/scoped_env.h"
#include "test_support/temp_user_hive.h"

// The shell helpers where they stand on the Linux system's own conventions: the
// registry store's file, XDG folders and a shell-script handler.
namespace {

namespace fs = std::filesystem;

class RegistryStorePosixTest : public ::testing::Test {
 protected:
  TempUserHive hive_;
};

TEST_F(RegistryStorePosixTest, WriteFailsWhereNoStoreCanBeMade) {
  // The store's folder cannot be created below a plain file.
  fs::path file = hive_.folder() / "plain-file";
  { std::ofstream(file) << "x"; }
  // Pointing the config home at a plain file leaves no folder for the store, so the write returns
  // 1 and nothing reads back.
  test_support::ScopedEnv below_a_file("XDG_CONFIG_HOME", file.string());
  EXPECT_EQ(WriteRegString(kAppInfoKey, u"UniqueId", u"abc"), 1);
  EXPECT_EQ(ReadRegString(kAppInfoKey, u"UniqueId"), u"");
}

TEST(ShellUtils, OpenUrlHandsTheTrimmedAddressToTheHandler) {
  fs::path folder = fs::temp_directory_path() / ("lumora-open-test-" + std::to_string(std::rand()));
  fs::create_directories(folder);
  fs::path handler = folder / "open.sh";
  // The handler writes its first argument to a temporary file and renames it, so the test never
  // reads a half-written result.
  fs::path seen = folder / "seen";
  { std::ofstream(handler) << "#!/bin/sh\nprintf '%s' \"$1\" > '" << seen.string() << ".tmp'\nmv '"
                           << seen.string() << ".tmp' '" << seen.string() << "'\n"; }
  fs::permissions(handler, fs::perms::owner_all);
  {
    test_support::ScopedEnv open_command("LUMORA_OPEN_COMMAND", handler.string());
    // The leading space and tab and the trailing CR and LF are all trimmed before the handler gets
    // the address.
    EXPECT_TRUE(OpenUrl(u" \t http://127.0.0.1:1/privacy/p1.html \r\n"));
  }
  // The handler runs detached: wait for its file.
  for (int i = 0; i < 500 && !fs::exists(seen); ++i) {
    // 500 waits of 10 ms give the detached handler up to 5 s.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::ifstream in(seen);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "http://127.0.0.1:1/privacy/p1.html");
  fs::remove_all(folder);
}

TEST(ShellUtils, ShellFolderPathOfTheSpecialFolder) {
  {
    test_support::ScopedEnv data_home("XDG_DATA_HOME", "/tmp/lumora-data-home");
    EXPECT_EQ(GetShellFolderPath(platform::SpecialFolder::kRoamingAppData), u"/tmp/lumora-data-home");
  }
  EXPECT_FALSE(GetShellFolderPath(platform::SpecialFolder::kProgramFiles).empty());
}

}  // namespace
