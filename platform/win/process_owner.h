#pragma once

#include <windows.h>

// Whose a running process is. Internal to the Windows backend.
namespace platform::win {

// Whether `process` (opened with at least PROCESS_QUERY_LIMITED_INFORMATION)
// runs as the same user as this process: its token's user SID is ours. False
// when either token cannot be read.
bool RunsAsCurrentUser(HANDLE process);

}  // namespace platform::win
