/*
 * Loads a shared library with all symbols bound at once and kept private, logging dlerror's reason
 * when loading fails.
 */
#include "platform/posix/shared_library.h"

#include "platform/diagnostics_log.h"

namespace platform {

void* OpenSharedLibrary(const char* soname) {
  void* library = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* error = dlerror();
    LogDiagnostic(soname, " could not be loaded: ", error != nullptr ? error : "no reason given");
  }
  return library;
}

}  // namespace platform
