#pragma once

#include <cstdint>

namespace platform {

// Results of registry calls, numbered as the desktop system's registry functions
// number theirs.
enum class RegStatus : int32_t {
  kOk = 0,
  kNotFound = 2,         // key or value missing (ERROR_FILE_NOT_FOUND)
  kAccessDenied = 5,     // the store cannot be written (ERROR_ACCESS_DENIED)
  kInvalidName = 87,     // empty path component, or a key name over 255 bytes
  kBusy = 170,           // another process holds the store locked longer than the wait (ERROR_BUSY)
  kStoreFailed = 1016,   // the store cannot be opened or read (ERROR_REGISTRY_IO_FAILED)
};

}  // namespace platform
