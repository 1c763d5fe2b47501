#include "platform/posix/curl_library.h"

#include <dlfcn.h>

#include <mutex>

#include "platform/diagnostics_log.h"

namespace platform {

namespace {

constexpr char kCurlSoname[] = "libcurl.so.4";

template <typename Function>
bool Resolve(void* library, const char* name, Function* function) {
  *function = reinterpret_cast<Function>(dlsym(library, name));
  return *function != nullptr;
}

// Kept for the life of the process: never unloaded.
const CurlLibrary* Load() {
  void* library = dlopen(kCurlSoname, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* error = dlerror();
    LogDiagnostic("libcurl could not be loaded: ", error != nullptr ? error : kCurlSoname);
    return nullptr;
  }
  auto* curl = new CurlLibrary();
  const bool complete = Resolve(library, "curl_global_init", &curl->global_init) &&
                        Resolve(library, "curl_easy_init", &curl->easy_init) &&
                        Resolve(library, "curl_easy_cleanup", &curl->easy_cleanup) &&
                        Resolve(library, "curl_easy_reset", &curl->easy_reset) &&
                        Resolve(library, "curl_easy_setopt", &curl->easy_setopt) &&
                        Resolve(library, "curl_easy_perform", &curl->easy_perform) &&
                        Resolve(library, "curl_easy_getinfo", &curl->easy_getinfo) &&
                        Resolve(library, "curl_easy_strerror", &curl->easy_strerror) &&
                        Resolve(library, "curl_slist_append", &curl->slist_append) &&
                        Resolve(library, "curl_slist_free_all", &curl->slist_free_all);
  if (!complete) {
    LogDiagnostic("libcurl lacks a function this program uses");
    delete curl;
    return nullptr;
  }
  curl->global_init(CURL_GLOBAL_ALL);  // its result is not examined
  return curl;
}

}  // namespace

const CurlLibrary* CurlLibrary::Get() {
  static std::once_flag once;
  static const CurlLibrary* library = nullptr;
  std::call_once(once, [] { library = Load(); });
  return library;
}

CURL* NewCurlHandle() {
  const CurlLibrary* curl = CurlLibrary::Get();
  return curl != nullptr ? curl->easy_init() : nullptr;
}

}  // namespace platform
