#include "platform/file_system.h"

// The checks every system answers from the path's attributes (the backend's
// GetPathAttributes).
namespace platform {

bool PathExists(const std::string& path) { return GetPathAttributes(path).has_value(); }

bool IsFolder(const std::string& path) {
  auto attributes = GetPathAttributes(path);
  return attributes && attributes->is_folder;
}

}  // namespace platform
