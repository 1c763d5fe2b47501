#pragma once

#include <string>

#include "platform/special_folders.h"

// The process shell's utilities. Any thread; no shared state.

// The path of a special folder: the program files folder, the roaming
// application-data folder or the desktop. Empty when it cannot be determined.
std::u16string GetShellFolderPath(platform::SpecialFolder folder);

// Opens an address with the desktop's handler, detached, after trimming spaces
// and control characters below 30 from both ends. False when no handler could be
// started.
bool OpenUrl(const std::u16string& url);

// The system time in milliseconds since 1601-01-01 UTC, as unsigned decimal
// text (used to time the download and the setup run).
std::string NowMillisText();
