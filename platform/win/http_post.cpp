#include "platform/http_post.h"

#include <windows.h>
#include <winhttp.h>

#include <algorithm>

#include "platform/win/wide_text.h"

namespace platform {

namespace {

// A WinHTTP handle, closed with the object.
class InternetHandle {
 public:
  explicit InternetHandle(HINTERNET handle = nullptr) : handle_(handle) {}
  ~InternetHandle() {
    if (handle_ != nullptr) WinHttpCloseHandle(handle_);
  }
  InternetHandle(const InternetHandle&) = delete;
  InternetHandle& operator=(const InternetHandle&) = delete;
  HINTERNET get() const { return handle_; }

 private:
  HINTERNET handle_;
};

// WinHTTP's failures in the numbers the report code counts.
int CodeOf(DWORD error) {
  switch (error) {
    case ERROR_WINHTTP_INVALID_URL:
    case ERROR_WINHTTP_UNRECOGNIZED_SCHEME:
      return kHttpPostBadUrl;
    case ERROR_WINHTTP_NAME_NOT_RESOLVED:
      return kHttpPostHostUnknown;
    case ERROR_WINHTTP_CANNOT_CONNECT:
      return kHttpPostCannotConnect;
    case ERROR_WINHTTP_TIMEOUT:
      return kHttpPostTimedOut;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return kHttpPostOutOfMemory;
    case ERROR_WINHTTP_INVALID_SERVER_RESPONSE:
      return kHttpPostEmptyAnswer;
    case ERROR_WINHTTP_CONNECTION_ERROR:
      return kHttpPostReceiveFailed;
    default:
      return kHttpPostSendFailed;
  }
}

// The header lines as libcurl sends a POST of a body: Host and Accept first, the
// caller's lines, then Content-Length and Content-Type unless the caller set
// them. The report server has always seen them in this order, so this backend
// sends them the same way (WinHTTP adds none of its own when they are there).
std::wstring HeaderBlock(const std::wstring& host, const std::vector<std::string>& lines, size_t body_size) {
  auto has = [&](std::string_view name) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
      return line.size() > name.size() && line[name.size()] == ':' &&
             CompareStringOrdinal(win::Wide(line.substr(0, name.size())).c_str(), -1, win::Wide(name).c_str(), -1,
                                  TRUE) == CSTR_EQUAL;
    });
  };
  std::wstring block;
  if (!has("Host")) block += L"Host: " + host + L"\r\n";
  if (!has("Accept")) block += L"Accept: */*\r\n";
  for (const std::string& line : lines) {
    // A header line never carries a line break of its own into the request.
    if (line.find_first_of("\r\n") != std::string::npos) continue;
    block += win::Wide(line) + L"\r\n";
  }
  if (!has("Content-Length")) block += L"Content-Length: " + std::to_wstring(body_size) + L"\r\n";
  if (!has("Content-Type")) block += L"Content-Type: application/x-www-form-urlencoded\r\n";
  return block;
}

}  // namespace

// The session; a Post opens its own connection and request within it.
HttpPostConnection::HttpPostConnection()
    : connection_(WinHttpOpen(nullptr, WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                              WINHTTP_NO_PROXY_BYPASS, 0)) {}

HttpPostConnection::~HttpPostConnection() {
  if (connection_ != nullptr) WinHttpCloseHandle(static_cast<HINTERNET>(connection_));
}

HttpPostResult HttpPostConnection::Post(const HttpPostRequest& request) {
  HttpPostResult result;
  auto* session = static_cast<HINTERNET>(connection_);
  if (session == nullptr) return result;

  const std::wstring url = win::Wide(request.url);
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof(parts);
  parts.dwHostNameLength = static_cast<DWORD>(-1);
  parts.dwUrlPathLength = static_cast<DWORD>(-1);
  parts.dwExtraInfoLength = static_cast<DWORD>(-1);
  if (!WinHttpCrackUrl(url.c_str(), 0, 0, &parts) ||
      (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS)) {
    result.code = kHttpPostBadUrl;
    return result;
  }
  const std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
  std::wstring path(parts.lpszUrlPath, parts.dwUrlPathLength);
  path.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
  if (path.empty()) path = L"/";

  // The whole transfer within total_seconds: each phase gets at most that.
  const int connect_ms = static_cast<int>(std::min(request.connect_seconds, request.total_seconds) * 1000);
  const int total_ms = static_cast<int>(request.total_seconds * 1000);
  WinHttpSetTimeouts(session, total_ms, connect_ms, total_ms, total_ms);

  InternetHandle connection(WinHttpConnect(session, host.c_str(), parts.nPort, 0));
  if (connection.get() == nullptr) {
    result.code = CodeOf(GetLastError());
    return result;
  }
  InternetHandle http(WinHttpOpenRequest(connection.get(), L"POST", path.c_str(), nullptr, WINHTTP_NO_REFERER,
                                         WINHTTP_DEFAULT_ACCEPT_TYPES,
                                         parts.nScheme == INTERNET_SCHEME_HTTPS ? WINHTTP_FLAG_SECURE : 0));
  if (http.get() == nullptr) {
    result.code = CodeOf(GetLastError());
    return result;
  }
  // Added before sending, so they come before anything WinHTTP adds when it sends.
  // The port is named only when it is not the scheme's own, as libcurl does.
  const bool default_port = parts.nPort == (parts.nScheme == INTERNET_SCHEME_HTTPS ? INTERNET_DEFAULT_HTTPS_PORT
                                                                                   : INTERNET_DEFAULT_HTTP_PORT);
  const std::wstring host_line = default_port ? host : host + L":" + std::to_wstring(parts.nPort);
  const std::wstring headers = HeaderBlock(host_line, request.header_lines, request.body.size());
  if (!WinHttpAddRequestHeaders(http.get(), headers.c_str(), static_cast<DWORD>(headers.size()),
                                WINHTTP_ADDREQ_FLAG_ADD) ||
      !WinHttpSendRequest(http.get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0,
                          const_cast<char*>(request.body.data()), static_cast<DWORD>(request.body.size()),
                          static_cast<DWORD>(request.body.size()), 0) ||
      !WinHttpReceiveResponse(http.get(), nullptr)) {
    result.code = CodeOf(GetLastError());
    return result;
  }
  DWORD status = 0;
  DWORD size = sizeof(status);
  WinHttpQueryHeaders(http.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER, WINHTTP_HEADER_NAME_BY_INDEX,
                      &status, &size, WINHTTP_NO_HEADER_INDEX);
  result.http_status = static_cast<long>(status);
  // The answer is read to its end and kept only up to its bound and first zero byte.
  bool ended_at_zero = false;
  char buffer[4096];
  for (;;) {
    DWORD got = 0;
    if (!WinHttpReadData(http.get(), buffer, sizeof(buffer), &got)) {
      result.code = CodeOf(GetLastError());
      return result;
    }
    if (got == 0) break;
    if (ended_at_zero || result.answer.size() >= kHttpAnswerKeptBytes) continue;
    const size_t room = kHttpAnswerKeptBytes - result.answer.size();
    const char* end = std::find(buffer, buffer + std::min<size_t>(got, room), '\0');
    ended_at_zero = end < buffer + std::min<size_t>(got, room);
    result.answer.append(buffer, static_cast<size_t>(end - buffer));
  }
  result.code = kHttpPostOk;
  return result;
}

std::string HttpPostResultText(int code) {
  switch (code) {
    case kHttpPostOk:
      return "No error";
    case kHttpPostFailedInit:
      return "Failed initialization";
    case kHttpPostBadUrl:
      return "URL using bad/illegal format or missing URL";
    case kHttpPostHostUnknown:
      return "Couldn't resolve host name";
    case kHttpPostCannotConnect:
      return "Couldn't connect to server";
    case kHttpPostOutOfMemory:
      return "Out of memory";
    case kHttpPostTimedOut:
      return "Timeout was reached";
    case kHttpPostEmptyAnswer:
      return "Server returned nothing (no headers, no data)";
    case kHttpPostSendFailed:
      return "Failed sending data to the peer";
    case kHttpPostReceiveFailed:
      return "Failure when receiving data from the peer";
  }
  return "Unknown error";
}

}  // namespace platform
