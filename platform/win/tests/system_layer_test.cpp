/*
 * Exercises the Windows system layer through the program's platform calls: starting and ending
 * processes, finding processes by name, the single-instance mutex, special folders and non-ASCII
 * paths, the diagnostics log, and the digest, identifier and system-description helpers. Scratch
 * names come from fresh GUIDs, so repeated runs do not share a mutex name or a folder, and the
 * folder test removes its whole tree at the end.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/diagnostics_log.h"
#include "platform/file_system.h"
#include "platform/guid.h"
#include "platform/md5.h"
#include "platform/process.h"
#include "platform/single_instance.h"
#include "platform/special_folders.h"
#include "platform/system_info.h"
#include "platform/system_messages.h"

// The Windows system layer's own behaviour: the calls that differ from the
// POSIX layer underneath but promise the same to the program.
namespace platform {
namespace {

// GetTempPathW's answer ends in a backslash, so callers append a name directly; each UTF-16 unit
// is narrowed to one byte.
std::string TempFolder() {
  wchar_t path[MAX_PATH];
  const DWORD length = GetTempPathW(MAX_PATH, path);
  std::u16string wide(reinterpret_cast<const char16_t*>(path), length);
  std::string narrow;
  for (char16_t c : wide) narrow += static_cast<char>(c);  // the temporary folder is ASCII here
  return narrow;
}

// Characters 1 through 8 of a new GUID's text give a name that differs on every run.
std::string FreshName(const std::string& prefix) {
  Guid guid;
  EXPECT_TRUE(CreateGuid(&guid));
  return prefix + GuidText(guid).substr(1, 8);
}

TEST(SystemLayerTest, ProcessesStartHiddenAndReportHowTheyEnded) {
  // "exit 7" is one argument: quoted on the command line, split back out by the child.
  ProcessEnd end = RunProgramAndWait("cmd.exe", {"/c", "exit 7"});
  EXPECT_EQ(end.kind, ProcessEnd::Kind::kExited);
  EXPECT_EQ(end.code, 7);
  EXPECT_EQ(ProcessEndText(end), "exit code 7");
  // A missing program is a start failure with the system's error number and text.
  end = RunProgramAndWait("C:\\windows\\no such setup.exe", {"/S"});
  EXPECT_EQ(end.kind, ProcessEnd::Kind::kNotStarted);
  EXPECT_EQ(end.code, static_cast<int32_t>(ERROR_FILE_NOT_FOUND));
  EXPECT_FALSE(ProcessEndText(end).empty());
  // An empty program name is also a start failure, and ending processes under a name that matches
  // none reports zero ended.
  EXPECT_EQ(RunProgramAndWait("", {}).kind, ProcessEnd::Kind::kNotStarted);
  EXPECT_EQ(EndProcessesByName("no-such-program.exe", 0), 0);
}

TEST(SystemLayerTest, FindsItselfByProgramNameAndPath) {
  const std::string path = ExecutablePath();
  ASSERT_FALSE(path.empty());
  // When the path holds neither separator, find_last_of gives npos, npos + 1 wraps to 0, and the
  // whole path is the name.
  const std::string name = path.substr(path.find_last_of("\\/") + 1);
  const std::vector<int> pids = FindProcessesByName(name);
  EXPECT_NE(std::find(pids.begin(), pids.end(), static_cast<int>(GetCurrentProcessId())), pids.end());
  EXPECT_TRUE(IsWindowsProgram(path));
  EXPECT_FALSE(TerminateProcessById(0));
}

TEST(SystemLayerTest, NamedMutexAdmitsOneHolder) {
  const std::string name = FreshName("zorvLumoraTest");
  EXPECT_EQ(AcquireSingleInstanceLock(name), SingleInstanceResult::kAcquired);
  // The first lock is still held by this process, so the second call finds the mutex already
  // present.
  EXPECT_EQ(AcquireSingleInstanceLock(name), SingleInstanceResult::kAlreadyRunning);
}

TEST(SystemLayerTest, FoldersFreeSpaceAndWidePaths) {
  for (SpecialFolder folder : {SpecialFolder::kProgramFiles, SpecialFolder::kRoamingAppData, SpecialFolder::kDesktop}) {
    EXPECT_FALSE(SpecialFolderPath(folder).empty());
  }
  EXPECT_FALSE(HomeFolder().empty());
  const std::string root = TempFolder() + FreshName("lumora-");
  // The non-ASCII folder names check that folder creation, free space and attribute calls convert
  // UTF-8 paths to wide ones.
  const std::string nested = root + "\\图像\\工具";
  ASSERT_TRUE(CreateFolderTree(nested));
  EXPECT_TRUE(IsFolder(nested));
  EXPECT_TRUE(FreeDiskSpace(nested).value_or(0) > 0);
  EXPECT_FALSE(GetPathAttributes(nested + "\\missing").has_value());
  // The diagnostics log opens a path with any characters.
  const std::string log = nested + "\\log.txt";
  // Building the path from a u8string makes std::filesystem read the bytes as UTF-8, so the wide
  // value names the same non-ASCII folders.
  ASSERT_TRUE(SetEnvironmentVariableW(L"LUMORA_LOG", std::filesystem::path(std::u8string(log.begin(), log.end())).c_str()));
  ReopenDiagnosticsLog();
  LogDiagnostic("line one\nstill one");
  SetEnvironmentVariableW(L"LUMORA_LOG", nullptr);
  // Clearing the variable and reopening releases the log file, so it can be read here and the tree
  // removed.
  ReopenDiagnosticsLog();
  std::ifstream in(std::filesystem::path(std::u8string(log.begin(), log.end())));
  std::string line;
  ASSERT_TRUE(std::getline(in, line));
  // The embedded newline must come out as a space, keeping the entry on one line after a prefix
  // that ends in a space.
  EXPECT_NE(line.find(" line one still one"), std::string::npos);
  in.close();
  std::filesystem::remove_all(std::filesystem::path(std::u8string(root.begin(), root.end())));
}

TEST(SystemLayerTest, DigestsIdentifiersAndDescriptions) {
  EXPECT_EQ(Md5HexUpper(""), "D41D8CD98F00B204E9800998ECF8427E");
  EXPECT_EQ(Md5HexUpper("The quick brown fox jumps over the lazy dog"), "9E107D9D372BB6826BD81D3542A419D6");
  Guid a;
  Guid b;
  ASSERT_TRUE(CreateGuid(&a));
  ASSERT_TRUE(CreateGuid(&b));
  EXPECT_NE(GuidText(a), GuidText(b));
  EXPECT_EQ(GuidText(a)[15], '4');  // version 4: random
  EXPECT_EQ(BitnessWord(), "64bit");
  // rfind with position 0 only matches at the start, so this is a starts-with test.
  EXPECT_EQ(OperatingSystemDescription().rfind("Windows ", 0), 0u);
}

}  // namespace
}  // namespace platform
