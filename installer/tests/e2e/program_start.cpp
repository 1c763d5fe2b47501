/*
 * Turns the build's program and its optional wine runner into the commands, paths, environment and
 * registry queries the tests use. An empty wine_run selects the Linux program, where every helper
 * returns its input or nothing. Otherwise each gives the wine form: the runner before the program,
 * host paths on drive Z: with backslashes, a prefix folder inside the test's directory, and a reg
 * query cut down by tr and sed.
 */
#include "installer/tests/e2e/program_start.h"

#include <utility>

namespace installer_e2e {

namespace {
// Wraps text in single quotes for the shell; each embedded quote becomes '\'' (close, escaped
// quote, reopen), so it's becomes 'it'\''s'.
std::string Quote(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}
}  // namespace

ProgramStart::ProgramStart(std::string program, std::string wine_run)
    : program_(std::move(program)), wine_run_(std::move(wine_run)) {}

std::vector<std::string> ProgramStart::Command(const std::vector<std::string>& args) const {
  std::vector<std::string> command;
  if (under_wine()) command.push_back(wine_run_);
  command.push_back(program_);
  command.insert(command.end(), args.begin(), args.end());
  return command;
}

std::string ProgramStart::ProgramPath(const std::string& host_path) const {
  if (!under_wine()) return host_path;
  // For example /tmp/t1/app becomes Z:\tmp\t1\app.
  std::string path = "Z:" + host_path;
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

std::vector<std::string> ProgramStart::Environment(const std::filesystem::path& dir, int dpi) const {
  if (!under_wine()) return {};
  return {"LUMORA_WINEPREFIX=" + (dir / "wine").string(), "LUMORA_WINE_DPI=" + std::to_string(dpi)};
}

std::string ProgramStart::DownloadFolderPrefix(const std::filesystem::path& dir) const {
  return under_wine() ? "C:\\users\\" : dir.string() + "/";
}

std::string ProgramStart::RegistryQuery(const std::filesystem::path& dir, const std::string& name,
                                        const std::string& linux_query) const {
  // tr strips wine's carriage returns so the sed pattern sees clean lines; sed prints only a line
  // where the name and its REG_ type were removed, so an absent value prints nothing.
  if (!under_wine()) return linux_query;
  // "    NAME    REG_SZ    VALUE": the value after the type.
  return "WINEPREFIX=" + Quote((dir / "wine").string()) +
         " WINEDEBUG=-all wine reg query 'HKCU\\Software\\zorv\\lumora\\AppInfo' /v " + Quote(name) +
         " 2>/dev/null | tr -d '\\r' | sed -n 's/^ *" + name + " *REG_[A-Z_]* *//p'";
}

}  // namespace installer_e2e
