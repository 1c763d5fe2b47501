#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "platform/display/tests/display_fixture.h"

namespace platform::testing {

// Input from outside the program: the display server's own input tools, started
// as programs of the host system (wine runs a host program given by its path), so
// the events reach the windows as a user's devices would.
struct InputConnection {
  std::wstring xdotool;  // the tool's path as this program sees it
};

// Runs a host program (its path as this program sees it, Z:\\usr\\bin\\...) with
// the arguments and waits until it has ended; false when it cannot start or fails.
bool RunHostProgram(const std::wstring& program, const std::vector<std::wstring>& arguments);

}  // namespace platform::testing
