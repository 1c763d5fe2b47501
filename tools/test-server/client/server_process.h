#pragma once

#include <filesystem>
#include <string>

// How the test server (a Linux program) is started and stopped from a test,
// per system: directly on Linux; on Windows (under wine) as a Linux program
// that wine starts outside its own processes.
namespace test_server_process {

// A fresh folder that both the test and the server can reach.
std::filesystem::path NewFolder();
// `path` (in the test's form) as the server sees it.
std::string ServerPath(const std::filesystem::path& path);
// Runs the shell script at `script` (in the test's form) with /bin/sh and does
// not wait for it; false when it could not be started.
bool RunShellScript(const std::filesystem::path& script);
// Whether the server process is still running; a finished one that was not
// reaped yet counts as gone.
bool Alive(long pid);

}  // namespace test_server_process
