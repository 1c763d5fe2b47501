/*
 * On POSIX the test and the server share one file system, so paths pass through unchanged.
 */
#include "tools/test-server/client/server_process.h"

#include <cstdlib>
#include <random>

#include "tools/test-server/client/test_server.h"

namespace fs = std::filesystem;

namespace test_server_process {

fs::path NewFolder() {
  std::random_device random;
  return fs::temp_directory_path() / ("lumora-server-" + std::to_string(random()));
}

std::string ServerPath(const fs::path& path) { return path.string(); }

bool RunShellScript(const fs::path& script) {
  return std::system(("/bin/sh '" + script.string() + "'").c_str()) == 0;
}

bool Alive(long pid) {
  std::string stat = ReadFileText("/proc/" + std::to_string(pid) + "/stat");
  size_t paren = stat.rfind(')');
  // The state letter follows ") " after the command name. rfind skips any ')' inside that name. A
  // zombie 'Z', or an empty read once /proc has no entry, counts as gone.
  return paren != std::string::npos && paren + 2 < stat.size() && stat[paren + 2] != 'Z';
}

}  // namespace test_server_process
