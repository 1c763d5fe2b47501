#pragma once

#include <optional>
#include <string>
#include <vector>

// The process environment as UTF-8 text (on Windows the wide environment
// underneath, so values with any characters survive).
namespace platform {

std::optional<std::string> EnvironmentValue(const std::string& name);
// False when the name is empty or holds '='.
bool SetEnvironmentValue(const std::string& name, const std::string& value);
bool UnsetEnvironmentValue(const std::string& name);

// The program's arguments after its own name, as the system gave them: on
// Windows from the wide command line (main's argv holds them in the ANSI code
// page, which loses characters), elsewhere main's argv unchanged.
std::vector<std::string> ProgramArguments(int argc, char** argv);

}  // namespace platform
