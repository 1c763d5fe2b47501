/*
 * Tests command-line splitting and the process helpers. The helpers start a program and classify
 * how it ended, pass arguments through unchanged, keep this process's open files from the child,
 * send files that start with "MZ" to a runner named in the environment, and find or end the
 * current user's processes by exact name. Process tests run a helper program from test_support, or
 * copies of it, inside a fresh TempDir held by the fixture. Several set TEST_HELPER_OUT through
 * ScopedEnv and then read the file it names. That ScopedEnv must still be in scope when the run it
 * affects starts.
 */
#include "platform/process.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/command_line.h"
#include "platform/tests/test_support.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

// Arguments after the program follow backslash rules. Backslashes count only before a quote: 2n of
// them give n backslashes and the quote opens or closes, and 2n+1 give n backslashes and a literal
// quote. The program name follows simpler rules: it ends at its closing quote or at whitespace,
// and it has no escapes.
TEST(CommandLineTest, SplitsAsTheDesktopSystemDoes) {
  struct Case {
    const char* text;
    Args expected;
  };
  // Trace of """a""": the first quote opens. The "" inside quotes gives a literal quote and closes
  // the quotes. Then a is read outside quotes. The next quote opens again, and the final "" gives
  // a quote and closes, so the result is "a" with its quotes.
  const Case cases[] = {
      {"prog a b", {"prog", "a", "b"}},
      {"prog  \t a\t\tb  ", {"prog", "a", "b"}},
      {"prog installPath:D:\\Tools channel:abc_upgrade",
       {"prog", "installPath:D:\\Tools", "channel:abc_upgrade"}},
      {"prog \"a b\" c", {"prog", "a b", "c"}},
      {"prog a\"b c\"d", {"prog", "ab cd"}},
      {"prog \"\"", {"prog", ""}},
      {"prog \"\" \"\"", {"prog", "", ""}},
      {"prog a\\b c\\\\d", {"prog", "a\\b", "c\\\\d"}},           // lone backslashes are literal
      {"prog a\\\"b", {"prog", "a\"b"}},                           // \" is a quote
      {"prog a\\\\\"b c\"", {"prog", "a\\b c"}},                   // \\" is \ and a quote
      {"prog a\\\\\\\"b", {"prog", "a\\\"b"}},                     // \\\" is \ and "
      {"prog \"C:\\Program Files\\\\\" x", {"prog", "C:\\Program Files\\", "x"}},
      {"prog \"a\"\"b\" c", {"prog", "a\"b c"}},  // "" inside quotes: a quote, quotes end
      {"prog \"\"\"a\"\"\"", {"prog", "\"a\""}},        // """ outside quotes: a quote
      {"prog \"unclosed arg", {"prog", "unclosed arg"}},
      // The program follows its own rules: quotes without escapes, no joining.
      {"\"C:\\dir\\\"x y", {"C:\\dir\\", "x", "y"}},
      {"\"my prog\"arg", {"my prog", "arg"}},
      {"a\\\"b c", {"a\\\"b", "c"}},
      {" leading", {"", "leading"}},
      {"only", {"only"}},
      {"\"unclosed program", {"unclosed program"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(SplitCommandLine(c.text), c.expected);
  }
  // An empty command line yields a single argument, the running program's own path, rather than an
  // empty list.
  EXPECT_EQ(SplitCommandLine(""), Args{ExecutablePath()});
  // This shows that ExecutablePath names this test binary itself and not some other program.
  EXPECT_EQ(fs::path(ExecutablePath()).filename(), "platform_tests");
}

// Each test gets its own dir_. Helper() returns the path of the helper program whose modes
// ("exit", "kill-self", "args", "fds", "sleep") the tests call.
class ProcessTest : public ::testing::Test {
 protected:
  std::string Helper() const { return test::HelperPath(); }
  test::TempDir dir_;
};

// code holds the exit status, the signal that ended the process, or the errno of a failed start.
// number folds these into one integer in which a signal becomes 128 plus its number, so SIGKILL 9
// gives 137. Started is false only for kNotStarted, and Succeeded is true only for an exit with
// code 0.
TEST_F(ProcessTest, HowTheRunEnded) {
  using Kind = ProcessEnd::Kind;
  struct Case {
    std::string program;
    Args args;
    Kind kind;
    int32_t code;
    int32_t number;
    const char* text;
  };
  // The file is created by ofstream with no execute bit, so starting it is expected to fail with
  // EACCES rather than ENOENT.
  fs::path plain_file = dir_.path() / "notes.txt";
  std::ofstream(plain_file) << "not a program";
  // A bare name such as "sh" is looked up in $PATH, and an unknown bare name gives ENOENT. An
  // empty program name is refused with EINVAL before any search.
  const Case cases[] = {
      {Helper(), {"exit", "0"}, Kind::kExited, 0, 0, "exit code 0"},
      {Helper(), {"exit", "3"}, Kind::kExited, 3, 3, "exit code 3"},
      {Helper(), {"exit", "255"}, Kind::kExited, 255, 255, "exit code 255"},
      {Helper(), {"kill-self", "9"}, Kind::kEnded, SIGKILL, 128 + SIGKILL, "signal 9 (Killed)"},
      {Helper(), {"kill-self", "11"}, Kind::kEnded, SIGSEGV, 128 + SIGSEGV, "signal 11 (Segmentation fault)"},
      {(dir_.path() / "missing.exe").string(), {"/S"}, Kind::kNotStarted, ENOENT, ENOENT,
       "No such file or directory"},
      {"no-such-program-anywhere-1234", {}, Kind::kNotStarted, ENOENT, ENOENT, "No such file or directory"},
      {plain_file.string(), {}, Kind::kNotStarted, EACCES, EACCES, "Permission denied"},
      {"", {}, Kind::kNotStarted, EINVAL, EINVAL, "Invalid argument"},
      {"sh", {"-c", "exit 4"}, Kind::kExited, 4, 4, "exit code 4"},  // found in $PATH
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program + " " + (c.args.empty() ? "" : c.args[0]));
    const ProcessEnd end = RunProgramAndWait(c.program, c.args);
    EXPECT_EQ(end.kind, c.kind);
    EXPECT_EQ(end.code, c.code);
    EXPECT_EQ(end.number, c.number);
    EXPECT_EQ(end.Started(), c.kind != Kind::kNotStarted);
    EXPECT_EQ(end.Succeeded(), c.kind == Kind::kExited && c.code == 0);
    EXPECT_EQ(ProcessEndText(end), c.text);
  }
}

// The program path is one path and every argument arrives exactly as given:
// spaces, quotes and backslashes are never split or interpreted, and a
// program named by a prefix of the path ("…/my" for "…/my data/…") never runs.
TEST_F(ProcessTest, ProgramAndArgumentsArriveAsGiven) {
  // A folder path with spaces and parentheses checks that the program path is passed as a single
  // path.
  fs::path folder = dir_.path() / "my data" / "Program Files (x86)";
  fs::create_directories(folder);
  fs::path setup = folder / "setup";
  fs::copy_file(Helper(), setup);
  fs::path planted_marker = dir_.path() / "planted-ran";
  // The script "my" sits at the prefix of the real path before its first space. If the path were
  // ever split at that space, this script would run and create the marker.
  test::WriteScript(dir_.path() / "my", "touch " + planted_marker.string());
  fs::path out = dir_.path() / "out.txt";
  test::ScopedEnv env("TEST_HELPER_OUT", out.string());

  const Args given = {"/S", "/D=/opt/a  \"b\" c ", "a\\\\\"b c", "", "x"};
  // The helper's "args" mode writes each argument it received, one per line in brackets, to the
  // file named by TEST_HELPER_OUT.
  Args args = {"args"};
  args.insert(args.end(), given.begin(), given.end());
  EXPECT_TRUE(RunProgramAndWait(setup.string(), args).Succeeded());
  // Double spaces, quotes, backslashes and the empty argument, shown as "[]", all come back byte
  // for byte.
  EXPECT_EQ(test::ReadFile(out), "[/S]\n[/D=/opt/a  \"b\" c ]\n[a\\\\\"b c]\n[]\n[x]\n");
  EXPECT_FALSE(fs::exists(planted_marker));
}

TEST_F(ProcessTest, ChildInheritsNoOpenFiles) {
  int leaked = open("/dev/null", O_RDONLY);  // deliberately without O_CLOEXEC
  ASSERT_GE(leaked, 0);
  fs::path out = dir_.path() / "fds.txt";
  test::ScopedEnv env("TEST_HELPER_OUT", out.string());
  // leaked lacks close-on-exec and is still open while the child starts. The expected "0" from the
  // helper's "fds" mode shows that the child received none of this process's extra descriptors.
  EXPECT_TRUE(RunProgramAndWait(Helper(), {"fds"}).Succeeded());
  // The descriptor is closed only after the run, so that it stays open during the start the test
  // is checking.
  close(leaked);
  EXPECT_EQ(test::ReadFile(out), "0\n");
}

// A file that starts with "MZ" runs through the configured runner.
TEST_F(ProcessTest, WindowsProgramsRunThroughTheRunner) {
  fs::path setup = dir_.path() / "zorvlumoraInstaller.exe";
  // operator<< on a char pointer stops at the embedded NUL, so only the bytes before it are
  // written; the file still begins with "MZ".
  std::ofstream(setup, std::ios::binary) << "MZ\x90\x00 pretend program";
  fs::path runner = dir_.path() / "runner";
  fs::path log = dir_.path() / "runner.log";
  // The runner script logs each argument and exits with 7. That shows the runner received the
  // setup path first, followed by the arguments, and that its exit code comes back as the run's
  // code.
  test::WriteScript(runner, "for a in \"$@\"; do echo \"[$a]\" >> " + log.string() + "; done\nexit 7");

  test::ScopedEnv env("LUMORA_PE_RUNNER", runner.string());
  EXPECT_EQ(WindowsProgramRunner(), runner.string());
  EXPECT_EQ(RunProgramAndWait(setup.string(), {"/S", "/D=/opt/zorv lumora"}).code, 7);
  EXPECT_EQ(test::ReadFile(log), "[" + setup.string() + "]\n[/S]\n[/D=/opt/zorv lumora]\n");

  // This nested ScopedEnv points at a runner that does not exist. The start is then reported as
  // not started with ENOEXEC, not ENOENT.
  test::ScopedEnv missing("LUMORA_PE_RUNNER", (dir_.path() / "no-runner").string());
  const ProcessEnd end = RunProgramAndWait(setup.string(), {"/S"});
  EXPECT_EQ(end.kind, ProcessEnd::Kind::kNotStarted);
  EXPECT_EQ(end.code, ENOEXEC);
}

TEST_F(ProcessTest, FindsAndEndsTheUsersProcessesByName) {
  // A name of this test's own, so other tests' processes do not count.
  const std::string name = "lumora-" + std::to_string(getpid()) + ".exe";
  // An upper-case copy of the same program checks that name matching is case-sensitive.
  std::string upper = name;
  for (char& c : upper) c = static_cast<char>(toupper(c));
  fs::path product = dir_.path() / name;
  fs::copy_file(Helper(), product);
  fs::copy_file(Helper(), dir_.path() / upper);
  int first = test::StartChild(product.string(), {"sleep", "60000"});
  int second = test::StartChild(product.string(), {"sleep", "60000"});
  int other_case = test::StartChild((dir_.path() / upper).string(), {"sleep", "60000"});
  ASSERT_GT(first, 0);
  ASSERT_GT(second, 0);
  ASSERT_GT(other_case, 0);

  // A child shows its new program name once its exec has gone through.
  std::vector<int> found;
  // Polls up to 2000 times, 5 ms apart (about 10 s). It stops once both children are found under
  // name and the upper-case child is visible too, because a child still shows the old name until
  // its exec completes.
  for (int i = 0; i < 2000 && (found.size() < 2 || FindProcessesByName(upper).empty()); ++i) {
    if (i > 0) usleep(5000);
    found = FindProcessesByName(name);
  }
  std::sort(found.begin(), found.end());
  std::vector<int> expected{first, second};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(found, expected);
  EXPECT_EQ(FindProcessesByName(upper), std::vector<int>{other_case});  // exact, case-sensitive
  // The name without its last four characters finds nothing, so matching is on the whole name and
  // not on a prefix.
  EXPECT_TRUE(FindProcessesByName(name.substr(0, name.size() - 4)).empty());

  // Ending waits until they are gone (a child not yet reaped counts as gone).
  EXPECT_EQ(EndProcessesByName(name, 10000), 0);
  EXPECT_TRUE(FindProcessesByName(name).empty());
  // WaitChild reports 128 plus the signal, which shows the children were ended with SIGKILL.
  EXPECT_EQ(test::WaitChild(first), 128 + SIGKILL);
  EXPECT_EQ(test::WaitChild(second), 128 + SIGKILL);
  EXPECT_FALSE(TerminateProcessById(first));  // gone
  // For kill(), pid 0 means every process in the caller's process group, this test included, so
  // pid 0 must be refused.
  EXPECT_FALSE(TerminateProcessById(0));
  EXPECT_TRUE(TerminateProcessById(other_case));
  EXPECT_EQ(test::WaitChild(other_case), 128 + SIGKILL);
}

// Another user's processes of the same name are neither counted nor ended,
// even by root, who has the rights to end them.
TEST_F(ProcessTest, OtherUsersProcessesAreNeverTouched) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to start a process as another user";
  const std::string name = "lumora-other-" + std::to_string(getpid()) + ".exe";
  // The folder is made in the system temp folder with mode 755, so that user 65534 can reach and
  // run the copied program.
  fs::path shared = fs::temp_directory_path() / ("lumora-shared-" + std::to_string(getpid()));
  fs::create_directories(shared);
  fs::permissions(shared, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
  fs::path product = shared / name;
  fs::copy_file(Helper(), product, fs::copy_options::overwrite_existing);
  // setpriv switches to uid and gid 65534 and drops supplementary groups before it execs the
  // product.
  int other = test::StartChild("/usr/bin/setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups",
                                                    product.string(), "sleep", "60000"});
  ASSERT_GT(other, 0);
  // Wait until the other user's process runs the product (its exec is done).
  bool running = false;
  // The first NUL-separated field of /proc/<pid>/cmdline equals the product path only after
  // setpriv has exec'd it. Before that, a name search could miss the process for the wrong reason.
  for (int i = 0; i < 2000 && !running; ++i) {
    usleep(5000);
    std::ifstream cmdline("/proc/" + std::to_string(other) + "/cmdline");
    std::string first;
    running = std::getline(cmdline, first, '\0') && first == product.string();
  }
  ASSERT_TRUE(running);
  EXPECT_TRUE(FindProcessesByName(name).empty());
  EXPECT_EQ(EndProcessesByName(name, 1000), 0);
  EXPECT_FALSE(TerminateProcessById(other));
  // kill with signal 0 only checks that the process exists. It is followed by a real SIGKILL and a
  // reap so the child does not outlive the test.
  EXPECT_EQ(kill(other, 0), 0) << "the other user's process still runs";
  kill(other, SIGKILL);
  test::WaitChild(other);
  fs::remove_all(shared);
}

}  // namespace
}  // namespace platform
