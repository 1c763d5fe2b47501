#pragma once

#include <curl/curl.h>

namespace platform {

// libcurl, loaded when the first transfer needs it instead of with the
// program: its TLS, Kerberos, LDAP and SSH libraries (some thirty) then cost
// the start-up nothing, and they load on the thread that makes the transfer.
// Every use of libcurl in the program goes through here.
struct CurlLibrary {
  decltype(&curl_global_init) global_init = nullptr;
  decltype(&curl_easy_init) easy_init = nullptr;
  decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
  decltype(&curl_easy_reset) easy_reset = nullptr;
  decltype(&curl_easy_setopt) easy_setopt = nullptr;
  decltype(&curl_easy_perform) easy_perform = nullptr;
  decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
  decltype(&curl_easy_strerror) easy_strerror = nullptr;
  decltype(&curl_slist_append) slist_append = nullptr;
  decltype(&curl_slist_free_all) slist_free_all = nullptr;

  // The library, loaded and given its process-wide initialisation (all
  // features) once, by whichever thread asks first; the others wait for it.
  // Null when libcurl cannot be loaded: every transfer then fails.
  static const CurlLibrary* Get();
};

// A new easy handle, or null (no library, no memory).
CURL* NewCurlHandle();

}  // namespace platform
