/*
 * Tests a file-backed store of registry-style keys and string values. It covers two hives located
 * through environment variables, case-insensitive backslash key paths, subkey trees and their
 * deletion, name limits, recovery from a damaged file, two processes writing at once, and a
 * command-line tool over the same files. RegistryKey gives handles opened or created within a
 * hive, while RegistryStore works on one store file directly. Both report results as RegStatus
 * values. The fixture points both hives into a fresh temp folder before each test, and Env hands
 * the same settings to child processes so that they share the files.
 */
#include "platform/posix/registry_store.h"
#include "platform/registry_key.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/tests/test_support.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// A key path used across several tests. Its spelling is varied in the tests to exercise
// case-insensitive lookup.
const char kAppKey[] = "Software\\zorv\\lumora\\AppInfo";

// Both hives in a fresh temporary folder.
class RegistryTest : public ::testing::Test {
 protected:
  // dir_ is declared before both ScopedEnv members, so it is constructed first and its path is
  // ready when this initializer list uses it.
  RegistryTest()
      : config_env_("XDG_CONFIG_HOME", (dir_.path() / "config").string()),
        machine_env_("LUMORA_MACHINE_HIVE", (dir_.path() / "machine" / "hive.db").string()) {}

  std::string UserFile() const { return RegistryHiveFile(RegistryHive::kCurrentUser); }
  // Both variables are given as NAME=value strings so that helper processes and the tool open the
  // same two hive files as this process.
  std::vector<std::string> Env() const {
    return {"XDG_CONFIG_HOME=" + (dir_.path() / "config").string(),
            "LUMORA_MACHINE_HIVE=" + (dir_.path() / "machine" / "hive.db").string()};
  }

  test::TempDir dir_;
  test::ScopedEnv config_env_;
  test::ScopedEnv machine_env_;
};

std::string Read(RegistryHive hive, std::string_view key, std::string_view name) {
  std::string value = "<none>";
  RegistryKey::Open(hive, key).ReadString(name, &value);
  return value;
}

// The user hive is $XDG_CONFIG_HOME/lumora/registry.db. When that variable holds a relative path
// it is ignored, and $HOME/.config is used instead.
TEST_F(RegistryTest, HiveFilesFollowTheEnvironment) {
  EXPECT_EQ(UserFile(), (dir_.path() / "config/lumora/registry.db").string());
  EXPECT_EQ(RegistryHiveFile(RegistryHive::kLocalMachine),
            (dir_.path() / "machine/hive.db").string());
  test::ScopedEnv relative("XDG_CONFIG_HOME", "relative/config");  // invalid for XDG: ignored
  test::ScopedEnv home("HOME", "/home/someone");
  EXPECT_EQ(UserFile(), "/home/someone/.config/lumora/registry.db");
}

// The user's values are never kept in a folder other users may write in, and
// never in a shared fallback when there is no home folder: the calls fail.
TEST_F(RegistryTest, NoStoreWhereOtherUsersMayWrite) {
  fs::path shared = dir_.path() / "shared";
  fs::create_directories(shared);
  fs::permissions(shared, fs::perms::all);
  test::ScopedEnv config("XDG_CONFIG_HOME", shared.string());
  // A config folder writable by everyone yields an empty hive path. Create then fails with
  // kStoreFailed, and nothing is written into the folder.
  EXPECT_EQ(UserFile(), "");
  RegStatus status = RegStatus::kOk;
  EXPECT_FALSE(RegistryKey::Create(RegistryHive::kCurrentUser, kAppKey, &status).IsValid());
  EXPECT_EQ(status, RegStatus::kStoreFailed);
  EXPECT_TRUE(fs::is_empty(shared));

  // A user without a home folder (no $HOME, no password entry): a child of
  // this process switched to such a user id tries to write.
  if (geteuid() != 0) {
    std::printf("[  NOTE    ] the case of a user without a home folder needs root: left out\n");
    return;
  }
  // The child drops its identity with setgid before setuid, because once the uid is no longer root
  // it could not change the gid. Exit codes 3, 4 and 5 tell which step failed. 0 means the write
  // was refused with kNotFound.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    unsetenv("HOME");
    unsetenv("XDG_CONFIG_HOME");
    if (setgid(54321) != 0 || setuid(54321) != 0) _exit(3);
    if (!RegistryHiveFile(RegistryHive::kCurrentUser).empty()) _exit(4);
    RegStatus write = RegistryKey::Create(RegistryHive::kCurrentUser, kAppKey).WriteString("UniqueId", "x");
    _exit(write == RegStatus::kNotFound ? 0 : 5);
  }
  int wait_status = 0;
  ASSERT_EQ(waitpid(child, &wait_status, 0), child);
  EXPECT_TRUE(WIFEXITED(wait_status));
  EXPECT_EQ(WEXITSTATUS(wait_status), 0);
}

// Opening a key in a hive with no file answers kNotFound. Listing the root of the missing file
// answers kOk with no names. Neither creates the file or its folder.
TEST_F(RegistryTest, ReadingAMissingStoreFindsNothingAndCreatesNothing) {
  RegStatus status = RegStatus::kOk;
  EXPECT_FALSE(RegistryKey::Open(RegistryHive::kCurrentUser, kAppKey, &status).IsValid());
  EXPECT_EQ(status, RegStatus::kNotFound);
  std::vector<std::string> names;
  EXPECT_EQ(RegistryStore(UserFile()).SubkeyNames("", &names), RegStatus::kOk);
  EXPECT_TRUE(names.empty());
  EXPECT_FALSE(fs::exists(UserFile()));
  EXPECT_FALSE(fs::exists(dir_.path() / "config"));

  // An empty file is an empty store, read without being changed.
  fs::create_directories(fs::path(UserFile()).parent_path());
  // stderr is captured to show that an empty file is not treated as damaged, and the size check
  // shows it was not rewritten.
  std::ofstream(UserFile()) << "";
  testing::internal::CaptureStderr();
  EXPECT_FALSE(RegistryKey::Open(RegistryHive::kCurrentUser, kAppKey).IsValid());
  EXPECT_EQ(RegistryStore(UserFile()).SubkeyNames("", &names), RegStatus::kOk);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(fs::file_size(UserFile()), 0u);
}

// Key paths and value names match regardless of case, including letters beyond ASCII. Leading and
// trailing backslashes in a key path are ignored. The empty name is the key's default value.
TEST_F(RegistryTest, WriteReadAndNamesIgnoreCase) {
  RegistryKey key = RegistryKey::Create(RegistryHive::kCurrentUser, kAppKey);
  ASSERT_TRUE(key.IsValid());
  EXPECT_EQ(key.WriteString("InstallerPath", "/opt/zorv/lumora"), RegStatus::kOk);
  EXPECT_EQ(key.WriteString("Ärger", "umlaut"), RegStatus::kOk);
  EXPECT_EQ(key.WriteString("", "default value"), RegStatus::kOk);

  struct Case {
    const char* key;
    const char* name;
    const char* expected;
  };
  const Case cases[] = {
      {"Software\\zorv\\lumora\\AppInfo", "InstallerPath", "/opt/zorv/lumora"},
      {"SOFTWARE\\ZORV\\LUMORA\\APPINFO", "installerpath", "/opt/zorv/lumora"},
      {"\\software\\Zorv\\Lumora\\appinfo\\", "INSTALLERPATH", "/opt/zorv/lumora"},
      {kAppKey, "ärger", "umlaut"},  // beyond ASCII too
      {kAppKey, "ÄRGER", "umlaut"},
      {kAppKey, "", "default value"},
      {kAppKey, "InstallerPat", "<none>"},
      {"Software\\zorv\\lumora", "InstallerPath", "<none>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " / " + c.name);
    EXPECT_EQ(Read(RegistryHive::kCurrentUser, c.key, c.name), c.expected);
  }

  // Rewriting under another spelling replaces the value and keeps the first spelling.
  EXPECT_EQ(RegistryKey::Open(RegistryHive::kCurrentUser, "software\\ZORV\\lumora\\appinfo")
                .WriteString("INSTALLERPATH", "/srv/other"),
            RegStatus::kOk);
  // A write under another spelling replaces the value, so three values remain. The original
  // spelling "InstallerPath" is kept, and it sits at index 1 after the empty default name.
  std::vector<std::pair<std::string, std::string>> values;
  EXPECT_EQ(key.Values(&values), RegStatus::kOk);
  ASSERT_EQ(values.size(), 3u);
  EXPECT_EQ(values[1], (std::pair<std::string, std::string>("InstallerPath", "/srv/other")));
  // The machine hive is another store.
  EXPECT_EQ(Read(RegistryHive::kLocalMachine, kAppKey, "InstallerPath"), "<none>");
}

// "beta\\nested" creates "beta" first, so creating "Beta" reuses it. The listing then keeps the
// first spelling and has three names, ordered Alpha, beta, zeta regardless of case.
TEST_F(RegistryTest, SubkeysEnumerateAndDeleteAsATree) {
  const char kUninstall[] = "SoftWare\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
  for (const char* sub : {"zeta", "Alpha", "beta\\nested", "Beta"}) {
    ASSERT_TRUE(RegistryKey::Create(RegistryHive::kLocalMachine,
                                    std::string(kUninstall) + "\\" + sub)
                    .IsValid());
  }
  RegistryKey uninstall = RegistryKey::Open(RegistryHive::kLocalMachine,
                                            "software\\microsoft\\windows\\currentversion\\uninstall");
  ASSERT_TRUE(uninstall.IsValid());
  std::vector<std::string> names;
  EXPECT_EQ(uninstall.SubkeyNames(&names), RegStatus::kOk);
  EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "beta", "zeta"}));  // "Beta" is "beta"

  RegistryKey beta = uninstall.OpenSubkey("BETA");
  ASSERT_TRUE(beta.IsValid());
  EXPECT_EQ(beta.WriteString("DisplayName", "Verimo图片转换器 2.1"), RegStatus::kOk);
  EXPECT_EQ(Read(RegistryHive::kLocalMachine, std::string(kUninstall) + "\\beta", "displayname"),
            "Verimo图片转换器 2.1");
  EXPECT_FALSE(uninstall.OpenSubkey("gamma").IsValid());

  // Deleting through a differently cased path removes the key and its subtree. The existing handle
  // beta then reports kNotFound rather than writing into a vanished key.
  EXPECT_EQ(DeleteRegistryKey(RegistryHive::kLocalMachine, std::string(kUninstall) + "\\Beta"),
            RegStatus::kOk);
  EXPECT_EQ(uninstall.SubkeyNames(&names), RegStatus::kOk);
  EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "zeta"}));
  // A handle to the deleted key now answers "not found", and nothing of the tree is left.
  EXPECT_EQ(beta.WriteString("x", "y"), RegStatus::kNotFound);
  EXPECT_FALSE(RegistryKey::Open(RegistryHive::kLocalMachine, std::string(kUninstall) +
                                                                  "\\beta\\nested")
                   .IsValid());
  EXPECT_EQ(DeleteRegistryKey(RegistryHive::kLocalMachine, "nothing\\here"), RegStatus::kNotFound);
}

// An empty path segment ("a\\\\b") is an invalid name. 255 characters is the longest name accepted
// and 256 is refused. The root key can hold no values and cannot be deleted. A write without its
// create flag does not make a missing key.
TEST_F(RegistryTest, InvalidNamesAndValuesAreRefused) {
  RegistryStore store(UserFile());
  EXPECT_EQ(store.CreateKey("a\\\\b"), RegStatus::kInvalidName);
  EXPECT_EQ(store.CreateKey(std::string(256, 'k')), RegStatus::kInvalidName);
  EXPECT_EQ(store.CreateKey(std::string(255, 'k')), RegStatus::kOk);
  EXPECT_EQ(store.WriteString("", "name", "root has no values", true), RegStatus::kInvalidName);
  EXPECT_EQ(store.DeleteKey(""), RegStatus::kInvalidName);
  EXPECT_EQ(store.WriteString("Missing", "name", "x"), RegStatus::kNotFound);  // no create
  EXPECT_FALSE(RegistryKey::Open(RegistryHive::kCurrentUser, "Missing").IsValid());
  EXPECT_EQ(store.DeleteValue(std::string(255, 'k'), "absent"), RegStatus::kNotFound);
}

// A hive path under /proc, where no folder can be made, reports kAccessDenied on create. Reading
// from it simply finds nothing.
TEST_F(RegistryTest, StoreThatCannotBeCreatedIsAnAccessError) {
  test::ScopedEnv unwritable("LUMORA_MACHINE_HIVE", "/proc/lumora-test/hive.db");
  RegStatus status = RegStatus::kOk;
  EXPECT_FALSE(RegistryKey::Create(RegistryHive::kLocalMachine, "Software", &status).IsValid());
  EXPECT_EQ(status, RegStatus::kAccessDenied);
  EXPECT_EQ(Read(RegistryHive::kLocalMachine, "Software", "x"), "<none>");
}

// A damaged store is kept aside byte for byte, a line goes to stderr, and the
// program carries on with a fresh store.
TEST_F(RegistryTest, DamagedStoreIsKeptAsideAndReplaced) {
  // A value is written first so the file exists and is larger than 2048 bytes. torn then keeps its
  // first 100 bytes intact and overwrites the rest.
  ASSERT_EQ(RegistryStore(UserFile()).WriteString(kAppKey, "UniqueId", "ABC", true), RegStatus::kOk);
  // Two kinds of damage: garbage in place of the header, and a sound header
  // with its pages overwritten.
  std::string original = test::ReadFile(UserFile());
  ASSERT_GT(original.size(), 2048u);
  std::string garbage = "this is not a database, only words " + std::string(4000, '#');
  std::string torn = original.substr(0, 100) + std::string(original.size() - 100, '\xA5');

  for (const std::string& damaged : {garbage, torn}) {
    SCOPED_TRACE(damaged.substr(0, 10));
    // Copies set aside in an earlier round are removed, so that exactly one ".corrupt-" file is
    // expected after each read.
    for (const auto& entry : fs::directory_iterator(fs::path(UserFile()).parent_path())) {
      if (entry.path().string().find(".corrupt-") != std::string::npos) fs::remove(entry.path());
    }
    {
      std::ofstream out(UserFile(), std::ios::binary | std::ios::trunc);
      out << damaged;
    }
    testing::internal::CaptureStderr();
    // The first read after the damage triggers the recovery. It finds no value and writes a
    // message containing "was damaged" to stderr.
    EXPECT_EQ(Read(RegistryHive::kCurrentUser, kAppKey, "UniqueId"), "<none>");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("was damaged"), std::string::npos) << err;

    std::vector<fs::path> aside;
    for (const auto& entry : fs::directory_iterator(fs::path(UserFile()).parent_path())) {
      if (entry.path().string().find(".corrupt-") != std::string::npos) {
        aside.push_back(entry.path());
      }
    }
    // The copy set aside matches the damaged bytes exactly, and its path appears in the stderr
    // message.
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(test::ReadFile(aside[0]), damaged);
    EXPECT_NE(err.find(aside[0].string()), std::string::npos);

    // The fresh store works and says nothing more.
    testing::internal::CaptureStderr();
    // Writing and reading the fresh store produces no further stderr output, so the recovery
    // happens only once per damaged file.
    EXPECT_EQ(RegistryStore(UserFile()).WriteString(kAppKey, "UniqueId", "NEW", true),
              RegStatus::kOk);
    EXPECT_EQ(Read(RegistryHive::kCurrentUser, kAppKey, "UniqueId"), "NEW");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  }
}

// Two processes write 2 x 300 values into one key at the same time, one
// transaction per value; every value is there afterwards.
TEST_F(RegistryTest, TwoProcessesWritingAtOnceLoseNothing) {
  // Each helper process writes 300 values named prefix-i with value i into the key "Stress", one
  // transaction per value. The threads only let the two processes be started and waited for in
  // parallel, within 60000 ms each.
  constexpr int kCount = 300;
  test::RunResult results[2];
  std::thread writers[2];
  for (int i = 0; i < 2; ++i) {
    writers[i] = std::thread([&, i] {
      results[i] = test::RunHelper(test::HelperPath(),
                                   {"reg-write", std::to_string(kCount), i == 0 ? "first" : "second"},
                                   Env(), 60000);
    });
  }
  for (std::thread& t : writers) t.join();
  for (const test::RunResult& r : results) EXPECT_EQ(r.code, 0) << r.err;

  std::vector<std::pair<std::string, std::string>> values;
  ASSERT_EQ(RegistryKey::Open(RegistryHive::kCurrentUser, "Stress").Values(&values), RegStatus::kOk);
  // 600 values in all shows that neither process's writes overwrote or dropped the other's.
  EXPECT_EQ(values.size(), 2u * kCount);
  for (const char* prefix : {"first", "second"}) {
    for (int i = 0; i < kCount; ++i) {
      std::string name = std::string(prefix) + "-" + std::to_string(i);
      ASSERT_EQ(Read(RegistryHive::kCurrentUser, "Stress", name), std::to_string(i)) << name;
    }
  }
}

// The command-line tool over the same store, run as a real process.
TEST_F(RegistryTest, LumoraRegTool) {
  // The steps run in order, and each depends on the store left by the steps before it. The tool
  // exits with 0 on success, 1 when a key or value is not found, and 2 for usage or name errors.
  // err_part is checked only when it is non-empty.
  struct Step {
    std::vector<std::string> args;
    int code;
    std::string out;
    std::string err_part;
  };
  const std::string kKey = "HKCU\\Software\\zorv\\lumora\\AppInfo";
  // Hive prefixes HKCU, HKEY_CURRENT_USER and HKLM are accepted in any case. Querying a key with
  // no value name prints name, a tab and the value on each line. Deleting HKLM\Software removes
  // the whole tree, so listing HKLM prints nothing, while deleting the hive root itself is an
  // invalid name.
  const Step steps[] = {
      {{"add", kKey, "InstallerChannel", "abc_upgrade"}, 0, "", ""},
      {{"query", "hkcu\\software\\ZORV\\lumora\\appinfo", "installerchannel"}, 0, "abc_upgrade\n", ""},
      {{"add", kKey, "UniqueId", "900150983CD24FB0D6963F7D28E17F72"}, 0, "", ""},
      {{"query", kKey}, 0, "InstallerChannel\tabc_upgrade\nUniqueId\t900150983CD24FB0D6963F7D28E17F72\n", ""},
      {{"list", "HKEY_CURRENT_USER\\Software\\zorv"}, 0, "lumora\n", ""},
      {{"query", kKey, "Missing"}, 1, "", "not found"},
      {{"list", "HKCU\\Nowhere"}, 1, "", "not found"},
      {{"delete", kKey, "UniqueId"}, 0, "", ""},
      {{"delete", kKey, "UniqueId"}, 1, "", "not found"},
      {{"add", "HKLM\\SoftWare\\Uninstall\\Product"}, 0, "", ""},
      {{"list", "HKLM\\software\\uninstall"}, 0, "Product\n", ""},
      {{"delete", "HKLM\\Software"}, 0, "", ""},
      {{"list", "HKLM"}, 0, "", ""},
      {{"delete", "HKLM"}, 2, "", "invalid name"},
      {{}, 2, "", "usage:"},
      {{"query"}, 2, "", "usage:"},
      {{"frobnicate", kKey}, 2, "", "unknown command"},
      {{"query", "HKXX\\Software"}, 2, "", "must start with HKCU"},
      {{"add", kKey, "OnlyName"}, 2, "", "add takes"},
      {{"list", kKey, "extra"}, 2, "", "list takes"},
  };
  for (const Step& step : steps) {
    std::string trace;
    for (const std::string& a : step.args) trace += a + " ";
    SCOPED_TRACE(trace);
    // LUMORA_REG_TOOL is the tool's path. Env() makes it use this test's hive files.
    test::RunResult r = test::RunHelper(LUMORA_REG_TOOL, step.args, Env());
    EXPECT_EQ(r.code, step.code) << r.err;
    EXPECT_EQ(r.out, step.out);
    if (!step.err_part.empty()) {
      EXPECT_NE(r.err.find(step.err_part), std::string::npos) << r.err;
    }
  }
  // What the tool wrote, this process reads back.
  EXPECT_EQ(Read(RegistryHive::kCurrentUser, kAppKey, "InstallerChannel"), "abc_upgrade");
}

}  // namespace
}  // namespace platform
