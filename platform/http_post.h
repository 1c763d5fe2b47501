#pragma once

#include <cstddef>
#include <string>
#include <vector>

// One HTTP POST of a small body with the caller's own header lines, for usage
// reports. The results are numbered as the report code has always counted them
// (0 completed, 7 could not connect, 28 timed out, 52 nothing came back, ...);
// every backend maps its own failures onto these numbers.
namespace platform {

inline constexpr int kHttpPostOk = 0;
inline constexpr int kHttpPostFailedInit = 2;        // no connection could be made ready
inline constexpr int kHttpPostBadUrl = 3;
inline constexpr int kHttpPostHostUnknown = 6;
inline constexpr int kHttpPostCannotConnect = 7;
inline constexpr int kHttpPostOutOfMemory = 27;
inline constexpr int kHttpPostTimedOut = 28;
inline constexpr int kHttpPostEmptyAnswer = 52;
inline constexpr int kHttpPostSendFailed = 55;
inline constexpr int kHttpPostReceiveFailed = 56;

// What is kept of an answer: nobody reads it, so a server that sends without end
// costs this much memory and no more (the rest is received and dropped).
inline constexpr size_t kHttpAnswerKeptBytes = 4096;

struct HttpPostRequest {
  std::string url;
  // "Name: value", sent in this order; a line holding CR or LF is left out.
  std::vector<std::string> header_lines;
  std::string body;
  long connect_seconds = 15;
  long total_seconds = 15;  // the whole transfer, connecting included
  long dns_cache_seconds = 60;
};

struct HttpPostResult {
  int code = kHttpPostFailedInit;
  long http_status = 0;  // 0 when no answer arrived
  // The answer's text up to its first zero byte, at most kHttpAnswerKeptBytes.
  std::string answer;
};

// One connection for the attempts of one report; never shared between threads.
// A connection that could not be made ready fails every Post with kHttpPostFailedInit.
class HttpPostConnection {
 public:
  HttpPostConnection();
  ~HttpPostConnection();
  HttpPostConnection(const HttpPostConnection&) = delete;
  HttpPostConnection& operator=(const HttpPostConnection&) = delete;

  HttpPostResult Post(const HttpPostRequest& request);

 private:
  void* connection_ = nullptr;  // the backend's handle
};

// The backend's text for a result number.
std::string HttpPostResultText(int code);

}  // namespace platform
