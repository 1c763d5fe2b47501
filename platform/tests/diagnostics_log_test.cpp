/*
 * Tests the diagnostics log: it stays off without a target, appends time-stamped lines, stays off
 * when its file cannot be opened, and keeps lines whole under concurrent threads. Each test points
 * the log at its target through ScopedDiagnosticsLog.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/diagnostics_log.h"
#include "platform/tests/test_support.h"
#include "test_support/scoped_diagnostics_log.h"

namespace platform {
namespace {

// Splits on newlines without adding an empty entry for a final newline, so a count equals the
// number of written lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

using test_support::ScopedDiagnosticsLog;

class DiagnosticsLogTest : public ::testing::Test {
 protected:
  test::TempDir dir_;
};

TEST_F(DiagnosticsLogTest, WithoutTheVariableNothingIsWritten) {
  ScopedDiagnosticsLog off;
  EXPECT_FALSE(DiagnosticsLogOn());
  LogDiagnostic("download source=", "x");
  WriteDiagnosticLine("setup");
  EXPECT_TRUE(std::filesystem::is_empty(dir_.path()));
}

TEST_F(DiagnosticsLogTest, AppendsTimeStampedLinesAndKeepsEarlierContent) {
  std::filesystem::path file = dir_.path() / "trace.log";
  { std::ofstream(file) << "earlier run\n"; }
  ScopedDiagnosticsLog log(file);
  ASSERT_TRUE(DiagnosticsLogOn());
  LogDiagnostic("download bytes=", 42, " ok=", true);
  LogDiagnostic("two\nlines");
  std::vector<std::string> lines = Lines(test::ReadFile(file));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "earlier run");
  // Matches a date, a time with milliseconds, two numbers joined by '/', and then the message,
  // which is captured as group 1.
  std::regex stamp(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} \d+/\d+ (.*))");
  std::smatch match;
  ASSERT_TRUE(std::regex_match(lines[1], match, stamp)) << lines[1];
  // true is written as 1, and the embedded newline of the next call comes out as a space, so one
  // call stays one line.
  EXPECT_EQ(match[1], "download bytes=42 ok=1");
  ASSERT_TRUE(std::regex_match(lines[2], match, stamp)) << lines[2];
  EXPECT_EQ(match[1], "two lines");
}

TEST_F(DiagnosticsLogTest, AnUnwritableFileLeavesTheLogOff) {
  ScopedDiagnosticsLog log(dir_.path() / "missing" / "trace.log");
  EXPECT_FALSE(DiagnosticsLogOn());
  // Logging while the log is off must simply do nothing.
  LogDiagnostic("nothing");
}

TEST_F(DiagnosticsLogTest, ThreadsWritingAtOnceLoseAndMixNoLine) {
  std::filesystem::path file = dir_.path() / "trace.log";
  ScopedDiagnosticsLog log(file);
  constexpr int kThreads = 4;
  constexpr int kLines = 250;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < kLines; ++i) LogDiagnostic("thread ", t, " line ", i, " end");
    });
  }
  for (std::thread& t : threads) t.join();
  std::vector<std::string> lines = Lines(test::ReadFile(file));
  // 4 threads of 250 lines must give exactly 1000 lines. A lost or merged line changes the count
  // or fails the shape match.
  ASSERT_EQ(lines.size(), static_cast<size_t>(kThreads * kLines));
  std::vector<int> next(kThreads, 0);
  std::regex shape(R"(.* thread (\d) line (\d+) end)");
  for (const std::string& line : lines) {
    std::smatch match;
    ASSERT_TRUE(std::regex_match(line, match, shape)) << line;
    int t = std::stoi(match[1]);
    // next holds each thread's expected line number. Lines may interleave between threads but must
    // not reorder within one thread.
    EXPECT_EQ(std::stoi(match[2]), next[t]++) << "lines of one thread stay in order";
  }
}

}  // namespace
}  // namespace platform
