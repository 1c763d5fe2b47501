/*
 * Tests the Linux file helpers: attributes, folder creation, path joining, the check for folders
 * others may write in, per-process folder claims and free space. It also tests special folder
 * paths derived from HOME and the XDG variables, and the private fallback download folder.
 * Environment changes go through ScopedEnv. The fallback test runs a helper process with its own
 * environment, so each run is a fresh process.
 */
#include "platform/file_system.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstring>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/special_folders.h"
#include "platform/tests/test_support.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

TEST(FileSystemTest, AttributesAndFolderCreation) {
  test::TempDir dir;
  std::string root = dir.path().string();
  std::ofstream(dir.path() / ".hidden") << "x";

  auto folder = GetPathAttributes(root);
  ASSERT_TRUE(folder.has_value());
  EXPECT_TRUE(folder->is_folder);
  // A leading dot in the name marks .hidden as hidden.
  EXPECT_FALSE(folder->hidden);
  auto hidden = GetPathAttributes(root + "/.hidden");
  ASSERT_TRUE(hidden.has_value());
  EXPECT_FALSE(hidden->is_folder);
  EXPECT_TRUE(hidden->hidden);
  EXPECT_FALSE(PathExists(root + "/missing"));
  fs::create_symlink(dir.path() / "nowhere", dir.path() / "broken");
  // A link to nothing does not count as existing, so the link is followed rather than just found.
  EXPECT_FALSE(PathExists(root + "/broken"));

  // zorv/lumora/Files below the roaming folder, made level by level.
  std::string files = root + "/roaming/zorv/lumora/Files";
  EXPECT_TRUE(CreateFolderTree(files));
  EXPECT_TRUE(IsFolder(files));
  // A trailing separator on an existing tree still succeeds. A file on the path or an empty path
  // fails.
  EXPECT_TRUE(CreateFolderTree(files + "/"));  // already there
  EXPECT_FALSE(CreateFolderTree(root + "/.hidden/sub"));  // a file in the way
  EXPECT_FALSE(CreateFolderTree(""));
  EXPECT_FALSE(IsFolder(root + "/.hidden"));
}

TEST(FileSystemTest, JoinPathPutsOneSeparatorBetween) {
  struct Case {
    const char* folder;
    const char* name;
    const char* joined;
  };
  // Exactly one separator joins the parts, whatever either side carries: "/a/b//" with "/c" gives
  // "/a/b/c". A root "/" stays single, an empty folder adds no separator, and a trailing space in
  // a folder name is kept.
  const Case cases[] = {
      {"/a/b", "c", "/a/b/c"},          {"/a/b/", "c", "/a/b/c"},
      {"/a/b//", "/c", "/a/b/c"},       {"/", "c", "/c"},
      {"", "c", "c"},                   {"/a", "zorv/lumora/Files", "/a/zorv/lumora/Files"},
      {"/my data ", "x.exe", "/my data /x.exe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.folder) + " + " + c.name);
    EXPECT_EQ(JoinPath(c.folder, c.name), c.joined);
    // The UTF-16 overload must give the same results; the ASCII cases are widened character by
    // character.
    EXPECT_EQ(JoinPath(std::u16string(c.folder, c.folder + strlen(c.folder)),
                       std::u16string(c.name, c.name + strlen(c.name))),
              std::u16string(c.joined, c.joined + strlen(c.joined)));
  }
}

// A folder counts as shared when another user may put or swap files in it.
TEST(FileSystemTest, FoldersOthersMayWriteIn) {
  test::TempDir dir;
  struct Case {
    mode_t mode;
    bool shared;
  };
  // Group write (0775) does not count, only write for others. The sticky bit in 01777 still counts
  // as shared.
  const Case cases[] = {{0700, false}, {0755, false}, {0775, false}, {0777, true}, {01777, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    fs::path folder = dir.path() / std::to_string(c.mode);
    fs::create_directory(folder);
    ASSERT_EQ(chmod(folder.c_str(), c.mode), 0);
    EXPECT_EQ(GetPathAttributes(folder.string())->others_may_write, c.shared);
  }
  // Giving a folder to another user id needs root, so this part runs only as root. A 0755 folder
  // owned by someone else counts as shared.
  if (geteuid() == 0) {
    fs::path foreign = dir.path() / "foreign";
    fs::create_directory(foreign);
    ASSERT_EQ(chown(foreign.c_str(), 65534, 65534), 0);
    ASSERT_EQ(chmod(foreign.c_str(), 0755), 0);
    EXPECT_TRUE(GetPathAttributes(foreign.string())->others_may_write) << "owned by another user";
  }
}

// Held by this process for its life: this process may claim it again, any other
// opening of the folder (another session) is refused.
TEST(FileSystemTest, ClaimedFolderIsRefusedToOthers) {
  test::TempDir dir;
  const std::string folder = dir.path().string();
  ASSERT_TRUE(ClaimFolderForThisProcess(folder));
  EXPECT_TRUE(ClaimFolderForThisProcess(folder + "/"));
  // flock locks belong to each open of the file, so this second open in the same process stands in
  // for another session and must fail to lock.
  int other = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(other, 0);
  EXPECT_NE(flock(other, LOCK_EX | LOCK_NB), 0);
  close(other);
  EXPECT_FALSE(ClaimFolderForThisProcess(folder + "/missing"));
}

TEST(FileSystemTest, FreeDiskSpaceOfAFolder) {
  test::TempDir dir;
  auto free = FreeDiskSpace(dir.path().string());
  ASSERT_TRUE(free.has_value());
  struct statvfs info;
  // f_bavail times f_frsize is the space open to unprivileged users. The 64 MiB slack absorbs
  // writes by other programs.
  ASSERT_EQ(statvfs(dir.path().c_str(), &info), 0);
  // Equal up to what other programs wrote in between.
  EXPECT_NEAR(static_cast<double>(*free), static_cast<double>(info.f_bavail) * info.f_frsize,
              64.0 * 1024 * 1024);
  EXPECT_FALSE(FreeDiskSpace(dir.path().string() + "/missing").has_value());
}

TEST(SpecialFoldersTest, FollowHomeAndXdg) {
  test::TempDir dir;
  std::string home = dir.path().string();
  test::ScopedEnv home_env("HOME", home);
  // Empty values here stand for unset variables, so the defaults apply.
  test::ScopedEnv data_env("XDG_DATA_HOME", "");
  test::ScopedEnv config_env("XDG_CONFIG_HOME", "");

  EXPECT_EQ(SpecialFolderPath(SpecialFolder::kProgramFiles),
            geteuid() == 0 ? "/opt" : home + "/.local/opt");
  EXPECT_EQ(SpecialFolderPath(SpecialFolder::kRoamingAppData), home + "/.local/share");
  EXPECT_EQ(SpecialFolderPath(SpecialFolder::kDesktop), home + "/Desktop");

  test::ScopedEnv data("XDG_DATA_HOME", home + "/data");
  EXPECT_EQ(SpecialFolderPath(SpecialFolder::kRoamingAppData), home + "/data");
  test::ScopedEnv relative("XDG_DATA_HOME", "data");  // relative: ignored
  EXPECT_EQ(SpecialFolderPath(SpecialFolder::kRoamingAppData), home + "/.local/share");

  fs::create_directories(dir.path() / ".config");
  struct Case {
    const char* line;
    std::string expected;
  };
  // $HOME expands and a backslash escapes a space or a quote. An absolute path stands as written,
  // while a relative path or a commented line falls back to ~/Desktop.
  const Case cases[] = {
      {"XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"", home + "/Schreibtisch"},
      {"XDG_DESKTOP_DIR=\"$HOME/My\\ \\\"Desk\\\"\"", home + "/My \"Desk\""},
      {"XDG_DESKTOP_DIR=\"/srv/desk\"", "/srv/desk"},
      {"XDG_DESKTOP_DIR=\"relative\"", home + "/Desktop"},
      {"# XDG_DESKTOP_DIR=\"$HOME/x\"", home + "/Desktop"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Each case rewrites the file with another key first, so XDG_DESKTOP_DIR must be picked out of
    // several lines.
    std::ofstream(dir.path() / ".config/user-dirs.dirs")
        << "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n" << c.line << "\n";
    EXPECT_EQ(SpecialFolderPath(SpecialFolder::kDesktop), c.expected);
  }
}

// The private fallback: a fresh name for each session, mode 0700, in
// the cache folder; never in a cache or runtime folder others may write in.
TEST(SpecialFoldersTest, FallbackDownloadFolderIsPrivate) {
  test::TempDir dir;
  const fs::path cache = dir.path() / "cache";
  const fs::path runtime = dir.path() / "runtime";
  fs::create_directories(runtime);
  // The test makes the runtime folder private itself. The cache folder is not made here, yet the
  // first result is expected inside it.
  chmod(runtime.c_str(), 0700);
  const std::vector<std::string> env = {"HOME=" + dir.path().string(), "XDG_CACHE_HOME=" + cache.string(),
                                        "XDG_RUNTIME_DIR=" + runtime.string()};
  auto folders_of = [&](const std::vector<std::string>& extra) {
    std::vector<std::string> all = env;
    all.insert(all.end(), extra.begin(), extra.end());
    test::RunResult run = test::RunHelper(test::HelperPath(), {"fallback-folders"}, all);
    EXPECT_EQ(run.code, 0) << run.err;
    return run.out;
  };

  std::string first = folders_of({});
  ASSERT_EQ(first.rfind(cache.string() + "/zorvlumora-download-", 0), 0u) << first;
  ASSERT_EQ(first.back(), '\n');
  first.pop_back();
  struct stat st;
  ASSERT_EQ(lstat(first.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  // Masking with 07777 keeps the setuid, setgid and sticky bits in the comparison, so the mode
  // must be exactly 0700. Using lstat means a link would fail the folder test.
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  EXPECT_EQ(st.st_uid, geteuid());
  std::string second = folders_of({});
  EXPECT_NE(second, first + "\n") << "each session has its own";

  // A cache folder others may write in is passed over for the runtime folder;
  // with neither usable there is no fallback at all.
  chmod(cache.c_str(), 0777);
  EXPECT_EQ(folders_of({}).rfind(runtime.string() + "/zorvlumora-download-", 0), 0u);
  chmod(runtime.c_str(), 0777);
  EXPECT_EQ(folders_of({}), "");
}

}  // namespace
}  // namespace platform
