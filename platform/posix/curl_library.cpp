/*
 * Loads libcurl on first use with OpenSharedLibrary and fills a heap-allocated CurlLibrary with
 * each entry point the program calls, then runs libcurl's global initialisation. Get runs that
 * load once under std::call_once, so concurrent first callers all get the same pointer.
 * NewCurlHandle builds on Get to hand out easy handles.
 */
#include "platform/posix/curl_library.h"

#include <mutex>

#include "platform/diagnostics_log.h"
#include "platform/posix/shared_library.h"

namespace platform {

namespace {

constexpr char kCurlSoname[] = "libcurl.so.4";

// Kept for the life of the process: never unloaded.
const CurlLibrary* Load() {
  void* library = OpenSharedLibrary(kCurlSoname);
  if (library == nullptr) return nullptr;
  auto* curl = new CurlLibrary();
  // The && chain stops at the first symbol that does not resolve, so later pointers stay null; the
  // half-filled table is then discarded below.
  const bool complete = ResolveSymbol(library, "curl_global_init", &curl->global_init) &&
                        ResolveSymbol(library, "curl_easy_init", &curl->easy_init) &&
                        ResolveSymbol(library, "curl_easy_cleanup", &curl->easy_cleanup) &&
                        ResolveSymbol(library, "curl_easy_reset", &curl->easy_reset) &&
                        ResolveSymbol(library, "curl_easy_setopt", &curl->easy_setopt) &&
                        ResolveSymbol(library, "curl_easy_perform", &curl->easy_perform) &&
                        ResolveSymbol(library, "curl_easy_getinfo", &curl->easy_getinfo) &&
                        ResolveSymbol(library, "curl_easy_strerror", &curl->easy_strerror) &&
                        ResolveSymbol(library, "curl_slist_append", &curl->slist_append) &&
                        ResolveSymbol(library, "curl_slist_free_all", &curl->slist_free_all);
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
  // Only the first caller runs Load. A null result is kept as well, so a failed load is never
  // retried.
  std::call_once(once, [] { library = Load(); });
  return library;
}

CURL* NewCurlHandle() {
  const CurlLibrary* curl = CurlLibrary::Get();
  return curl != nullptr ? curl->easy_init() : nullptr;
}

}  // namespace platform
