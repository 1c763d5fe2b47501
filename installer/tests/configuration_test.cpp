#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "installer/command_line_args.h"
#include "installer/installed_state.h"
#include "installer/installer_config.h"
#include "installer/shell/registry_strings.h"
#include "test_support/scoped_env.h"
#include "test_support/temp_user_hive.h"
#include "installer/tests/engine_harness.h"
#include "platform/process.h"
#include "platform/registry_key.h"
#include "platform/url_download.h"
#include "platform/utf.h"

namespace fs = std::filesystem;

namespace {

std::string U8(const std::u16string& text) { return platform::Utf16ToUtf8(text); }

using test_support::ScopedEnv;

class ConfigurationTest : public ::testing::Test {
 protected:
  // Only the home folder is made here; the data folder below it is left for InstallerConfig::Load,
  // which FirstDownloadFolderIsCreated relies on.
  void SetUp() override { fs::create_directories(home_); }
  // EXPECT_TRUE only records a failed Load, so the caller's own checks still run on the returned
  // config.
  InstallerConfig Load(const std::u16string& command_line) {
    CommandLineArgs args;
    args.Parse(command_line);
    InstallerConfig config;
    EXPECT_TRUE(config.Load(args));
    return config;
  }

  // Members initialize in declaration order: hive_ must come first because home_ and the
  // environment values are built from hive_.folder().
  TempUserHive hive_;
  fs::path home_ = hive_.folder() / "home";
  ScopedEnv home_env_{"HOME", home_.string()};
  ScopedEnv data_env_{"XDG_DATA_HOME", (home_ / "data").string()};
  ScopedEnv stats_env_{"LUMORA_STATS_SERVER", "http://127.0.0.1:9"};
};

TEST_F(ConfigurationTest, InstallFolderAndChannel) {
  // Root gets /opt and anyone else ~/.local/opt; a non-root run with home /h expects
  // /h/.local/opt/zorv/lumora.
  const std::string default_folder = (geteuid() == 0 ? "/opt" : home_.string() + "/.local/opt") + "/zorv/lumora";
  struct Case {
    const char* command_line;
    const char* earlier_channel;  // "InstallerChannel" in the registry, or null
    std::string install_folder;
    const char* channel;
  };
  // The channel rows show that only a bare "_upgrade" takes the stored InstallerChannel, and only
  // when that is non-empty: "abc" stored gives "abc", an empty or absent value keeps "_upgrade",
  // and "x_upgrade" is kept as given.
  const Case cases[] = {
      {"", nullptr, default_folder, "zorv_baidu_search_10500"},
      {"installPath:/srv/Tools", nullptr, "/srv/Tools", "zorv_baidu_search_10500"},
      {"installPath:", nullptr, default_folder, "zorv_baidu_search_10500"},
      // Blanks at either end cannot reach the setup: the one folder text has none.
      {"\"installPath:/srv/My Apps \t\"", nullptr, "/srv/My Apps", "zorv_baidu_search_10500"},
      {"\"installPath: \t/srv/Tools\"", nullptr, "/srv/Tools", "zorv_baidu_search_10500"},
      {"\"installPath:  \"", nullptr, default_folder, "zorv_baidu_search_10500"},
      {"channel:abc", nullptr, default_folder, "abc"},
      {"channel:_upgrade", "abc", default_folder, "abc"},
      {"channel:_upgrade", "", default_folder, "_upgrade"},
      {"channel:_upgrade", nullptr, default_folder, "_upgrade"},
      {"channel:x_upgrade", "abc", default_folder, "x_upgrade"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command_line);
    // Deleting the key drops the previous case's InstallerChannel, so only this case's
    // earlier_channel is seen.
    platform::DeleteRegistryKey(platform::RegistryHive::kCurrentUser, U8(kAppInfoKey));
    if (c.earlier_channel) WriteRegString(kAppInfoKey, u"InstallerChannel", platform::Utf8ToUtf16(c.earlier_channel));
    InstallerConfig config = Load(platform::Utf8ToUtf16(c.command_line));
    EXPECT_EQ(U8(config.InstallFolder), c.install_folder);
    EXPECT_EQ(U8(config.Channel), c.channel);
    // The page address is the stats server plus a fixed query with the chosen channel last, e.g.
    // channel abc ends in "&channel=abc".
    EXPECT_EQ(U8(config.DownloadPageUrl),
              std::string("http://127.0.0.1:9/caller?c=site&a=downloadPackage&coopcom=zorv&channel=") + c.channel);
  }
}

TEST_F(ConfigurationTest, FirstDownloadFolderIsCreated) {
  InstallerConfig config = Load(u"");
  // The first candidate is XDG_DATA_HOME/zorv/lumora/Files; the setup path adds
  // "/zorvlumoraInstaller.exe" to it.
  const std::string folder = (home_ / "data" / "zorv" / "lumora" / "Files").string();
  EXPECT_EQ(U8(config.DownloadFolder), folder);
  EXPECT_EQ(U8(config.SetupFilePath), folder + "/zorvlumoraInstaller.exe");
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_EQ(config.DownloadFolderError, 0);
}

// The free-space rule on a file system of a known size: the limit itself passes.
TEST_F(ConfigurationTest, FreeSpaceRuleAndSkippedCandidates) {
  // A 1 MiB tmpfs is mounted over the data folder, so the first download candidate sits on a file
  // system of known size.
  fs::path small = home_ / "data";
  int32_t error = 0;
  {
    ScopedTmpfs tmpfs(small.string(), "1m");
    SKIP_OR_FAIL_UNLESS_MOUNTED(tmpfs);
    const std::u16string folder = platform::Utf8ToUtf16((small / "a" / "b").string());
    // The third argument is the bytes required; error is an out-parameter that is only checked
    // after the failing call.
    EXPECT_TRUE(IsDownloadFolderUsable(folder, &error, 1048576));
    EXPECT_FALSE(IsDownloadFolderUsable(folder, &error, 1048577));
    EXPECT_EQ(error, platform::kEDiskFull);

    // Too small for a setup: the roaming folder is made but skipped; the desktop is next.
    InstallerConfig config = Load(u"");
    EXPECT_TRUE(fs::is_directory(small / "zorv" / "lumora" / "Files"));
    EXPECT_EQ(U8(config.DownloadFolder), (home_ / "Desktop").string());
  }
  // A read-only desktop is skipped too: the setup could not be written there.
  ScopedTmpfs tmpfs(small.string(), "1m");
  fs::path desktop = home_ / "Desktop";
  // The desktop gets a 1 GiB read-only tmpfs, so its only fault is that it cannot be written.
  ScopedTmpfs read_only(desktop.string(), "1g", true);
  ASSERT_TRUE(tmpfs.mounted() && read_only.mounted());
  // Requiring a single byte keeps free space out of the check, leaving access as the only reason
  // for kEAccessDenied.
  EXPECT_FALSE(IsDownloadFolderUsable(platform::Utf8ToUtf16(desktop.string()), &error, 1));
  EXPECT_EQ(error, platform::kEAccessDenied);
  InstallerConfig config = Load(u"");
  // Only the desktop's rejection is fixed here; which later candidate wins is not checked beyond
  // its being non-empty.
  EXPECT_NE(U8(config.DownloadFolder), desktop.string());
  EXPECT_FALSE(config.DownloadFolder.empty());
}

// The shared-folder attack, end to end with two users. In a mount namespace of
// its own (fresh /tmp and /var/tmp, so the machine's are never touched) another
// user plants links under the setup's name in the shared temporary folders;
// the victim, whose own folders cannot take the download, then chooses a
// download folder and downloads the setup. The victim's file the links point
// at stays as it was, and the setup lands in a private folder of the victim's.
namespace attack {

constexpr uid_t kVictim = 54321;
constexpr uid_t kAttacker = 65534;
// Exit codes of the victim process; kNoNamespace means the setup itself failed and makes the test
// skip, the rest are real failures.
enum Outcome { kDone = 0, kNoNamespace = 10, kNotChosen = 20, kNotDownloaded, kVictimFileChanged, kNotPrivate };

bool OwnedBy(const fs::path& path, uid_t user) { return chown(path.c_str(), user, user) == 0; }

int RunAsVictim(const TestServer& server) {
  // The new mount namespace is made recursively private so the tmpfs mounts below never propagate
  // to the host.
  if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return kNoNamespace;
  for (const char* shared : {"/tmp", "/var/tmp"}) {
    // Mode 1777 gives the fresh folders the sticky, world-writable permissions of real shared
    // temporary folders, so the other user can add links in them.
    if (mount("tmpfs", shared, "tmpfs", 0, "size=1g,mode=1777") != 0) return kNoNamespace;
  }
  const fs::path home = "/tmp/victim";
  const fs::path precious = home / "precious";
  fs::create_directories(home);
  std::ofstream(precious) << "victim's own";
  // Files where the data folder and the desktop would go: the user's own candidates fail.
  std::ofstream(home / ".local") << "";
  std::ofstream(home / "Desktop") << "";
  for (const fs::path& path : {home, precious, home / ".local", home / "Desktop"}) OwnedBy(path, kVictim);
  // Only the owner may enter the home folder.
  fs::permissions(home, fs::perms::owner_all);

  pid_t attacker = fork();
  if (attacker == 0) {
    // The links are made under the other user's ids, so they belong to another user inside the
    // sticky folders.
    if (setgid(kAttacker) != 0 || setuid(kAttacker) != 0) _exit(1);
    for (const char* shared : {"/tmp", "/var/tmp"}) {
      if (symlink(precious.c_str(), (std::string(shared) + "/zorvlumoraInstaller.exe").c_str()) != 0) _exit(2);
    }
    _exit(0);
  }
  int status = 0;
  // A failed fork, wait or link is treated as an environment problem and leads to a skip.
  if (attacker < 0 || waitpid(attacker, &status, 0) != attacker || status != 0) return kNoNamespace;

  setenv("HOME", home.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
  // With the XDG variables unset, the config falls back to locations under HOME.
  for (const char* name : {"XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) unsetenv(name);
  // The group is switched first: once the user id is no longer root, setgid would be refused.
  if (setgid(kVictim) != 0 || setuid(kVictim) != 0) return kNoNamespace;

  CommandLineArgs args;
  args.Parse(u"");
  InstallerConfig config;
  if (!config.Load(args)) return kNotChosen;
  // If the download followed a planted link it would overwrite precious, which the next lines
  // detect.
  if (!FetchStandInSetup(server, platform::Utf16ToUtf8(config.SetupFilePath))) return kNotDownloaded;
  std::ifstream in(precious);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (text != "victim's own") return kVictimFileChanged;
  struct stat st;
  const std::string folder = platform::Utf16ToUtf8(config.DownloadFolder);
  // lstat does not follow a link, so the folder must be a real directory owned by the victim with
  // mode exactly 0700 and must start with home/.cache/ (rfind at 0 is a prefix test).
  if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != kVictim ||
      (st.st_mode & 0777) != 0700 || folder.rfind((home / ".cache").string() + "/", 0) != 0) {
    return kNotPrivate;
  }
  return kDone;
}

}  // namespace attack

TEST_F(ConfigurationTest, OtherUsersCannotPlantTheDownload) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root: two users and a mount namespace of its own";
  TestServer server;
  ASSERT_TRUE(server.running());
  pid_t child = fork();
  ASSERT_GE(child, 0);
  // _exit ends the child without running the test framework's exit handlers a second time.
  if (child == 0) _exit(attack::RunAsVictim(server));
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == attack::kNoNamespace) GTEST_SKIP() << "no mount namespace or user switch here";
  // This check comes first so the most telling failure gets its own message before the general
  // code comparison.
  EXPECT_NE(WEXITSTATUS(status), attack::kVictimFileChanged) << "the download went through the planted link";
  EXPECT_EQ(WEXITSTATUS(status), attack::kDone);
}

TEST_F(ConfigurationTest, InstalledStateFromBothStores) {
  ScopedEnv machine_hive("LUMORA_MACHINE_HIVE", (hive_.folder() / "machine.db").string());
  const std::string uninstall = "SoftWare\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
  struct Case {
    const char* name;
    const char* display_name;   // of an Uninstall entry, or null
    bool product_file;          // "InstallerPath" names a folder holding lumora.exe
    bool installed;
  };
  // An unrelated "{other}" entry is written alongside, so detection must find the matching
  // DisplayName among several; a product name with a version counts, part of the name does not.
  const Case cases[] = {
      {"nothing", nullptr, false, false},
      {"registered folder with the product", nullptr, true, true},
      {"registered folder without the product", nullptr, false, false},
      {"uninstall entry with a version", "Verimo图片转换器 2.1", false, true},
      {"uninstall entry with part of the name", "图片转换器", false, false},
  };
  fs::path product = hive_.folder() / "Product Folder";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both stores and the product folder are reset each case so nothing from the previous row
    // remains.
    platform::DeleteRegistryKey(platform::RegistryHive::kLocalMachine, uninstall);
    platform::DeleteRegistryKey(platform::RegistryHive::kCurrentUser, U8(kAppInfoKey));
    fs::remove_all(product);
    fs::create_directories(product);
    // Every case but "nothing" registers the folder; whether lumora.exe is in it decides the
    // result, so a registered empty folder counts as not installed.
    if (std::string(c.name) != "nothing") WriteRegString(kAppInfoKey, u"InstallerPath", platform::Utf8ToUtf16(product.string()));
    if (c.product_file) std::ofstream(product / "lumora.exe") << "x";
    if (c.display_name) {
      platform::RegistryKey::Create(platform::RegistryHive::kLocalMachine, uninstall + "\\{other}")
          .WriteString("DisplayName", "Something else");
      platform::RegistryKey::Create(platform::RegistryHive::kLocalMachine, uninstall + "\\Verimo")
          .WriteString("DisplayName", c.display_name);
    }
    EXPECT_EQ(IsProductInstalled(), c.installed);
  }
}

}  // namespace
