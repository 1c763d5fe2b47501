#include "platform/http_post.h"

#include <algorithm>

#include "platform/posix/curl_library.h"

namespace platform {

static_assert(kHttpPostFailedInit == CURLE_FAILED_INIT && kHttpPostBadUrl == CURLE_URL_MALFORMAT &&
              kHttpPostHostUnknown == CURLE_COULDNT_RESOLVE_HOST &&
              kHttpPostCannotConnect == CURLE_COULDNT_CONNECT &&
              kHttpPostOutOfMemory == CURLE_OUT_OF_MEMORY && kHttpPostTimedOut == CURLE_OPERATION_TIMEDOUT &&
              kHttpPostEmptyAnswer == CURLE_GOT_NOTHING && kHttpPostSendFailed == CURLE_SEND_ERROR &&
              kHttpPostReceiveFailed == CURLE_RECV_ERROR,
              "the result numbers are libcurl's own here");

namespace {

// Only used where an easy handle exists, so the library is loaded.
const CurlLibrary& Curl() { return *CurlLibrary::Get(); }

// Each chunk is taken as text up to its first zero byte, and only while the kept
// text is below its bound; the whole chunk always counts as consumed, so an
// endless answer is read and dropped instead of failing or filling memory.
size_t KeepAnswer(char* data, size_t size, size_t count, void* user) {
  size_t length = size * count;
  auto* answer = static_cast<std::string*>(user);
  size_t room = kHttpAnswerKeptBytes - std::min(answer->size(), kHttpAnswerKeptBytes);
  char* end = std::find(data, data + std::min(length, room), '\0');
  answer->append(data, end);
  return length;
}

}  // namespace

HttpPostConnection::HttpPostConnection() : connection_(NewCurlHandle()) {}

HttpPostConnection::~HttpPostConnection() {
  if (connection_) Curl().easy_cleanup(static_cast<CURL*>(connection_));
}

HttpPostResult HttpPostConnection::Post(const HttpPostRequest& request) {
  HttpPostResult result;
  auto* curl = static_cast<CURL*>(connection_);
  if (!curl) return result;
  result.code = Curl().easy_setopt(curl, CURLOPT_URL, request.url.c_str());
  if (result.code != CURLE_OK) return result;

  curl_slist* list = nullptr;
  for (const std::string& line : request.header_lines) {
    // A line break inside would start a header line of the text's choosing.
    if (line.find_first_of("\r\n") != std::string::npos) continue;
    curl_slist* grown = Curl().slist_append(list, line.c_str());
    if (!grown) break;  // out of memory: send what was built
    list = grown;
  }
  Curl().easy_setopt(curl, CURLOPT_HTTPHEADER, list);
  Curl().easy_setopt(curl, CURLOPT_POST, 1L);
  Curl().easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
  Curl().easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(request.body.size()));
  Curl().easy_setopt(curl, CURLOPT_WRITEFUNCTION, &KeepAnswer);
  Curl().easy_setopt(curl, CURLOPT_WRITEDATA, &result.answer);
  Curl().easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, request.connect_seconds);
  Curl().easy_setopt(curl, CURLOPT_TIMEOUT, request.total_seconds);
  Curl().easy_setopt(curl, CURLOPT_DNS_CACHE_TIMEOUT, request.dns_cache_seconds);
  Curl().easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  Curl().easy_setopt(curl, CURLOPT_HEADER, 0L);
  result.code = Curl().easy_perform(curl);
  Curl().easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.http_status);
  // The connection drops its pointer to the list before the list goes.
  Curl().easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
  Curl().easy_setopt(curl, CURLOPT_WRITEDATA, nullptr);
  Curl().slist_free_all(list);
  return result;
}

std::string HttpPostResultText(int code) {
  const CurlLibrary* curl = CurlLibrary::Get();
  return curl != nullptr ? curl->easy_strerror(static_cast<CURLcode>(code)) : "libcurl could not be loaded";
}

}  // namespace platform
