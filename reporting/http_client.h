#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/http_post.h"

// Cookies sent with every report: filled once during start-up, read by every
// transfer afterwards. Setting a name replaces its earlier value.
void SetGlobalCookie(const std::string& name, const std::string& value);
std::map<std::string, std::string> GlobalCookies();
void ClearGlobalCookies();

// The cookie header's text: "name=value;" for each entry in map order, nothing
// between entries ('a=1;b=x y;'). Names and values are made safe first
// (SafeCookieText): a stored value must not end the cookie or the header.
std::string BuildCookieText(const std::map<std::string, std::string>& cookies);

// The text without CR, LF or any other control character (dropped) and with
// each ";" turned into ",", so it stays one cookie inside one header line.
std::string SafeCookieText(const std::string& text);

// One POST of a report body to the statistics server of the report identity,
// at most two attempts.
// Lives for one transfer on the http thread; never shared between threads.
class HttpClient {
 public:
  HttpClient();
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  void SetDefaultHeaders();
  // A name already present keeps its value.
  void AddHeader(const std::string& name, const std::string& value);
  // Merges the global cookies in, adds the cookie header, and builds the
  // header lines afresh (each header once, whatever the attempt).
  void ApplyHeaders();
  // Returns the platform's numbered result (0 = completed; the HTTP status is
  // not looked at). A connection that could not be created fails every attempt
  // with a non-zero code. `answer` gets the last attempt's answer, cut to a
  // small bound (nothing reads it).
  int PostReport(std::string& answer, const std::string& body);

  // Attempts the last PostReport made (a completed transfer ends them).
  int attempts_made() const { return attempts_made_; }
  // The HTTP status of the last attempt's answer; 0 when none arrived.
  long http_status() const { return http_status_; }
  const std::string& target() const { return target_; }

 private:
  platform::HttpPostConnection connection_;
  int dns_cache_time_ = 60;
  int connect_time_limit_ = 15;
  int attempts_ = 2;
  int transfer_time_limit_ = 15;
  std::map<std::string, std::string> headers_;
  std::map<std::string, std::string> cookies_;
  std::vector<std::string> header_lines_;
  std::string target_;
  int attempts_made_ = 0;
  long http_status_ = 0;
};

// The transfer task run on the http thread for each report: a fresh client, one
// PostReport, the answer thrown away. The installer ignores the result; a tool
// may show it. The diagnostics log gets the event id and the result, never the body.
int RunReportTransfer(const std::string& body, const std::string& event_id = {});

// The platform's text for a result code.
std::string HttpErrorText(int code);
