/*
 * Starts the Python test server in the background from a generated shell script and exposes the
 * files it records. The constructor writes start.sh into a fresh folder, runs it and polls. The
 * "env" file signals that the server is ready, and the "pid" file identifies its process. If the
 * server does not start within 10 seconds, or exits before writing "env", the server is stopped
 * and its standard error is printed. Accessors reread the server's files on every call: env lines,
 * log.jsonl and raw/N.head and raw/N.body. The destructor stops the process and removes the
 * folder.
 */
#include "tools/test-server/client/test_server.h"

#include "tools/test-server/client/server_process.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

std::string Quote(const std::string& text) {
  std::string quoted = "'";
  // Each embedded quote becomes '\'' (close, escaped quote, reopen), so it's becomes 'it'\''s'.
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// A trailing separator adds no empty last item: "a\nb\n" gives {"a","b"}. Empty text gives an
// empty vector.
std::vector<std::string> SplitLines(const std::string& text, const std::string& separator) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(separator, start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + separator.size();
  }
  return lines;
}

bool WriteScript(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << "#!/bin/sh\n" << text << "\n";
  return static_cast<bool>(out.flush());
}

}  // namespace

// A file that cannot be opened reads as an empty string, and callers treat that as "not there
// yet".
std::string ReadFileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TestServer::TestServer(const std::vector<std::string>& args) {
  namespace process = test_server_process;
  folder_ = process::NewFolder();
  fs::create_directories(folder_);
  auto at = [this](const char* name) { return Quote(process::ServerPath(folder_ / name)); };
  // Debian's interpreter when present: a version manager's shim takes seconds to start.
  std::string command = "python=python3; [ -x /usr/bin/python3 ] && python=/usr/bin/python3\n\"$python\" " +
                        Quote(LUMORA_TEST_SERVER) + " --env-file " + at("env") + " --log " + at("log.jsonl") +
                        " --raw-dir " + at("raw");
  // Where the setup must be a real Windows program, the build names one.
  if (std::string(LUMORA_STAND_IN_SETUP_PROGRAM).size() > 0) {
    command += " --setup-program " + Quote(LUMORA_STAND_IN_SETUP_PROGRAM);
  }
  for (const auto& arg : args) {
    command += ' ';
    command += Quote(arg);
  }
  // The pid goes to pid.part and is then renamed, so a reader never sees a half-written pid file.
  // Standard error goes to a file so a failed start can be reported.
  command += " </dev/null >/dev/null 2>" + at("stderr") + " & echo $! > " + at("pid.part") + " && mv " +
             at("pid.part") + " " + at("pid");
  if (!WriteScript(folder_ / "start.sh", command) || !process::RunShellScript(folder_ / "start.sh")) return;
  long pid = -1;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!fs::exists(folder_ / "env")) {
    if (pid < 0 && fs::exists(folder_ / "pid")) pid = std::atol(ReadFileText(folder_ / "pid").c_str());
    // The wait gives up at the deadline, or as soon as a known pid is no longer alive.
    if (std::chrono::steady_clock::now() > deadline || (pid > 0 && !process::Alive(pid))) {
      if (pid > 0) Stop(pid);
      std::cerr << "the test server did not start: " << ReadFileText(folder_ / "stderr") << "\n";
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // "env" can appear before the rename of the pid file, so the pid is awaited with the same
  // deadline.
  while (pid <= 0 && std::chrono::steady_clock::now() < deadline) {
    pid = std::atol(ReadFileText(folder_ / "pid").c_str());
    if (pid <= 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // On any failure env_lines_ stays empty, so Address returns "" for every variable.
  if (pid <= 0) return;
  env_lines_ = SplitLines(ReadFileText(folder_ / "env"), "\n");
  pid_ = pid;
}

// Sends the default signal through a script, then polls for up to 5 seconds until the process is
// gone.
void TestServer::Stop(long pid) {
  if (!WriteScript(folder_ / "stop.sh", "kill " + std::to_string(pid) + " 2>/dev/null") ||
      !test_server_process::RunShellScript(folder_ / "stop.sh")) {
    return;
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (test_server_process::Alive(pid) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

TestServer::~TestServer() {
  if (pid_ > 0) Stop(pid_);
  std::error_code ignored;
  fs::remove_all(folder_, ignored);
}

std::string TestServer::Address(const std::string& variable) const {
  for (const auto& line : env_lines_) {
    // The prefix includes "=", so asking for X does not match a line "XY=1"; the line "X=v" gives
    // "v".
    if (line.rfind(variable + "=", 0) == 0) return line.substr(variable.size() + 1);
  }
  return {};
}

// One log line is written per request; SplitLines drops the trailing newline so it isn't counted
// as a request.
int TestServer::RequestCount() const { return static_cast<int>(LogLines().size()); }

std::string TestServer::RawHead(int n) const {
  return ReadFileText(folder_ / "raw" / (std::to_string(n) + ".head"));
}

std::string TestServer::RawBody(int n) const {
  return ReadFileText(folder_ / "raw" / (std::to_string(n) + ".body"));
}

std::vector<std::string> TestServer::HeaderLines(int n) const {
  std::string head = RawHead(n);
  // Drops the final "\r\n\r\n" before splitting on CRLF, then removes the request line. "GET /
  // HTTP/1.1\r\nHost: a\r\n\r\n" gives {"Host: a"}.
  if (head.size() >= 4) head.resize(head.size() - 4);  // the empty line
  std::vector<std::string> lines = SplitLines(head, "\r\n");
  if (!lines.empty()) lines.erase(lines.begin());
  return lines;
}

std::vector<std::string> TestServer::LogLines() const {
  return SplitLines(ReadFileText(folder_ / "log.jsonl"), "\n");
}

// Polls every 10 milliseconds for up to 5 seconds, and returns true once at least `count` requests
// are logged.
bool TestServer::WaitForRequests(int count) const {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (RequestCount() < count) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}
