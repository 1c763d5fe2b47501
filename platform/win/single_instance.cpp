#include "platform/single_instance.h"

#include <windows.h>

#include "platform/win/wide_text.h"

namespace platform {

std::string SingleInstanceLockPath(std::string_view name) {
  // A mutex name may not hold a backslash outside its namespace prefix.
  std::string safe(name);
  for (char& c : safe) {
    if (c == '\\') c = '_';
  }
  return safe;
}

SingleInstanceResult AcquireSingleInstanceLock(std::string_view name) {
  // The handle stays open, and so the mutex alive, for the life of the process;
  // the system closes it however the process ends. The handle is not inheritable.
  HANDLE mutex = CreateMutexW(nullptr, FALSE, win::Wide(SingleInstanceLockPath(name)).c_str());
  if (mutex == nullptr) {
    return GetLastError() == ERROR_ACCESS_DENIED ? SingleInstanceResult::kAlreadyRunning
                                                 : SingleInstanceResult::kFailed;
  }
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(mutex);
    return SingleInstanceResult::kAlreadyRunning;
  }
  return SingleInstanceResult::kAcquired;
}

}  // namespace platform
