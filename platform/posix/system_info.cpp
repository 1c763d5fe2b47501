/*
 * Reports the machine's bitness and its system description from uname and the os-release file,
 * passing both on to the shared formatters.
 */
#include "platform/system_info.h"

#include <sys/utsname.h>

#include <fstream>

namespace platform {

std::string BitnessWord() {
  utsname names{};
  // When uname fails, the answer is "32bit".
  if (uname(&names) != 0) return "32bit";
  return BitnessWordFor(names.machine);
}

std::string OperatingSystemDescription() {
  utsname names{};
  std::string kernel_name;
  std::string kernel_release;
  if (uname(&names) == 0) {
    kernel_name = names.sysname;
    kernel_release = names.release;
  }
  std::ifstream probe("/etc/os-release");
  // /etc/os-release wins when it can be opened; otherwise /usr/lib/os-release is passed on.
  std::string path = probe ? "/etc/os-release" : "/usr/lib/os-release";
  return OperatingSystemDescriptionFrom(path, kernel_name, kernel_release);
}

}  // namespace platform
