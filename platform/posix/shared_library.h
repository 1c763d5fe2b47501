#pragma once

#include <dlfcn.h>

// Loading a system library when it is first needed rather than with the
// program (libcurl, libcrypto's signature functions).
namespace platform {

// dlopen of `soname`, kept for the life of the process; null, with the reason
// in the diagnostics log, when it cannot be loaded.
void* OpenSharedLibrary(const char* soname);

// Looks `name` up in `library` and stores it in `*function`; false when missing.
template <typename Function>
bool ResolveSymbol(void* library, const char* name, Function* function) {
  *function = reinterpret_cast<Function>(dlsym(library, name));
  return *function != nullptr;
}

}  // namespace platform
