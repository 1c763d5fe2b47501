#pragma once

#include <string>

namespace platform::win {

// One argument of a command line, quoted so that the started program's
// standard splitter gives it back unchanged (quotes, and backslashes before
// them, escaped). Internal to the Windows backends.
std::wstring QuotedArgument(const std::wstring& argument);

}  // namespace platform::win
