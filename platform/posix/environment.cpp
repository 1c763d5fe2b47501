/*
 * Wraps the C environment calls, turning their results into optional strings and success flags.
 */
#include "platform/environment.h"

#include <stdlib.h>

namespace platform {

std::optional<std::string> EnvironmentValue(const std::string& name) {
  const char* value = getenv(name.c_str());
  // A variable set to an empty string still yields a value, unlike an absent one.
  return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

bool SetEnvironmentValue(const std::string& name, const std::string& value) {
  // The 1 replaces any existing value.
  return setenv(name.c_str(), value.c_str(), 1) == 0;
}

bool UnsetEnvironmentValue(const std::string& name) { return unsetenv(name.c_str()) == 0; }

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  if (argc < 1 || argv == nullptr) return {};
  // argv[0] is left out.
  return std::vector<std::string>(argv + 1, argv + argc);
}

}  // namespace platform
