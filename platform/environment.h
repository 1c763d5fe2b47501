#pragma once

#include <optional>
#include <string>

// The process environment as UTF-8 text (on Windows the wide environment
// underneath, so values with any characters survive).
namespace platform {

std::optional<std::string> EnvironmentValue(const std::string& name);
// False when the name is empty or holds '='.
bool SetEnvironmentValue(const std::string& name, const std::string& value);
bool UnsetEnvironmentValue(const std::string& name);

}  // namespace platform
