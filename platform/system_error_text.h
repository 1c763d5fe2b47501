#pragma once

#include <cstdint>
#include <string>

namespace platform {

// The system's own text for an error number that the table of system_messages.cpp
// does not hold (errno values on Linux, the system's message table on Windows),
// in English and on one line; empty when the system has none. Each backend has one.
std::string SystemErrorText(int32_t code);

}  // namespace platform
