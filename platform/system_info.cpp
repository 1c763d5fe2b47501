/*
 * Builds a one-line operating system description from an os-release style file plus the kernel
 * name and release. Also names the bitness of a machine type.
 */
#include "platform/system_info.h"

#include <fstream>
#include <map>

#include "platform/file_path.h"

namespace platform {

namespace {

// KEY=value lines; values may be quoted with " or ' and use \ escapes.
std::map<std::string, std::string> ReadOsRelease(const std::string& path) {
  std::map<std::string, std::string> fields;
  std::ifstream in(PathFromUtf8(path));
  std::string line;
  while (std::getline(in, line)) {
    size_t equals = line.find('=');
    // Empty lines, comments and lines without '=' are skipped. A missing file gives an empty map,
    // and a repeated key keeps its last value.
    if (line.empty() || line[0] == '#' || equals == std::string::npos) continue;
    std::string value = line.substr(equals + 1);
    if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0]) {
      std::string unquoted;
      for (size_t i = 1; i + 1 < value.size(); ++i) {
        // A backslash escapes the next character only inside double quotes, never the closing
        // quote, so "a\"b" becomes a"b. Single-quoted text keeps its backslashes.
        if (value[0] == '"' && value[i] == '\\' && i + 2 < value.size()) ++i;
        unquoted += value[i];
      }
      value = unquoted;
    }
    fields[line.substr(0, equals)] = value;
  }
  return fields;
}

}  // namespace

std::string BitnessWordFor(const std::string& machine) {
  // Any string other than these two, empty included, gives "32bit".
  return machine == "x86_64" || machine == "ia64" ? "64bit" : "32bit";
}

std::string OperatingSystemDescriptionFrom(const std::string& os_release_path,
                                           const std::string& kernel_name,
                                           const std::string& kernel_release) {
  std::map<std::string, std::string> fields = ReadOsRelease(os_release_path);
  std::string name = fields["PRETTY_NAME"];
  if (name.empty()) {
    name = fields["NAME"];
    if (!fields["VERSION"].empty()) name += (name.empty() ? "" : " ") + fields["VERSION"];
  }
  std::string kernel = kernel_name.empty() ? std::string("Linux") : kernel_name;
  if (!kernel_release.empty()) kernel += " " + kernel_release;
  // NAME=Foo, VERSION=2, kernel Linux and release 6.1 give "Foo 2; Linux 6.1". Without any name,
  // only the kernel part is returned.
  return name.empty() ? kernel : name + "; " + kernel;
}

}  // namespace platform
