/*
 * Posts report bodies to the statistics server's fixed log path with a fixed set of headers plus
 * cookies. A process-wide cookie map behind a mutex is filled by SetGlobalCookie and merged into
 * each client when it builds its headers; names and values pass through SafeCookieText so each
 * cookie stays inside one header line. PostReport rebuilds the header lines before every attempt
 * and stops at the first transfer that completes.
 */
#include "reporting/http_client.h"

#include <mutex>

#include "platform/diagnostics_log.h"
#include "reporting/report_identity.h"

namespace {

constexpr char kReportPath[] = "/caller?c=site&a=writelog&coopcom=zorv";

// Start-up writes the cookies before any report is posted; the lock only keeps
// a late writer (a tool, a test) from racing a transfer that reads them.
std::mutex& CookieLock() {
  static std::mutex lock;
  return lock;
}
std::map<std::string, std::string>& CookieMap() {
  // Never destroyed, so a call made late in process exit still finds a live map.
  static auto* cookies = new std::map<std::string, std::string>();
  return *cookies;
}

}  // namespace

void SetGlobalCookie(const std::string& name, const std::string& value) {
  std::lock_guard<std::mutex> hold(CookieLock());
  CookieMap().insert_or_assign(name, value);
}

std::map<std::string, std::string> GlobalCookies() {
  std::lock_guard<std::mutex> hold(CookieLock());
  // Returns a copy, so callers iterate without holding the lock.
  return CookieMap();
}

void ClearGlobalCookies() {
  std::lock_guard<std::mutex> hold(CookieLock());
  CookieMap().clear();
}

std::string SafeCookieText(const std::string& text) {
  std::string safe;
  safe.reserve(text.size());
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // Only bytes below 0x20 and DEL are dropped; bytes from 0x80 up pass, so UTF-8 text such as
    // "图片" stays whole.
    if (byte < 0x20 || byte == 0x7F) continue;
    safe += c == ';' ? ',' : c;
  }
  return safe;
}

std::string BuildCookieText(const std::map<std::string, std::string>& cookies) {
  std::string text;
  // std::map iterates by name, so {"b":"x y","a":"1"} gives "a=1;b=x y;".
  for (const auto& [name, value] : cookies) text += SafeCookieText(name) + "=" + SafeCookieText(value) + ";";
  return text;
}

// The target is read from the identity once, here, so SetReportIdentity must come before the
// client is made; a later change is not seen by this client.
HttpClient::HttpClient() : target_(CurrentReportIdentity().stats_server + kReportPath) {
  SetDefaultHeaders();
}

HttpClient::~HttpClient() = default;

void HttpClient::SetDefaultHeaders() {
  AddHeader("Accept-Charset", "utf-8;q=0.7,*;q=0.3");
  AddHeader("Accept-Language", "en-US,en;q=0.9");
  AddHeader("Accept-Encoding", "deflate");
  AddHeader("Cache-Control", "no-cache");
  AddHeader("Connection", "close");
  AddHeader("User-Agent",
            "Mozilla/5.0 (Windows NT 6.1) AppleWebKit/537.36 (KHTML, like Gecko) "
            "Chrome/56.0.2924.90 Safari/537.36 2345Explorer/9.3.2.17331");
}

void HttpClient::AddHeader(const std::string& name, const std::string& value) {
  // emplace leaves an existing name untouched, and the map orders names, so header lines come out
  // sorted with Cookie between Connection and User-Agent.
  headers_.emplace(name, value);
}

void HttpClient::ApplyHeaders() {
  // insert keeps entries already merged, so a second attempt sends the same cookies as the first
  // even if the global map changed between them.
  for (const auto& cookie : GlobalCookies()) cookies_.insert(cookie);
  std::string cookie_text = BuildCookieText(cookies_);
  if (!cookie_text.empty()) AddHeader("Cookie", cookie_text);

  // Rebuilt from empty so a second attempt does not send every header twice.
  header_lines_.clear();
  for (const auto& [name, value] : headers_) header_lines_.push_back(name + ": " + value);
}

int HttpClient::PostReport(std::string& answer, const std::string& body) {
  platform::HttpPostRequest request;
  request.url = target_;
  request.body = body;
  request.connect_seconds = connect_time_limit_;
  request.total_seconds = transfer_time_limit_;
  request.dns_cache_seconds = dns_cache_time_;
  // Returned unchanged only if no attempt runs.
  int result = platform::kHttpPostFailedInit;
  attempts_made_ = 0;
  for (int attempt = 0; attempt < attempts_; ++attempt) {
    ++attempts_made_;
    ApplyHeaders();
    request.header_lines = header_lines_;
    platform::HttpPostResult outcome = connection_.Post(request);
    result = outcome.code;
    http_status_ = outcome.http_status;
    answer = std::move(outcome.answer);
    // Only the transport result decides a retry: an HTTP error answer still completes with 0 and
    // ends the loop.
    if (result == platform::kHttpPostOk) break;
  }
  return result;
}

int RunReportTransfer(const std::string& body, const std::string& event_id) {
  HttpClient client;
  std::string answer;
  int result = client.PostReport(answer, body);
  platform::LogDiagnostic("report event=", event_id, " result=", result, " (",
                          HttpErrorText(result), ") http=", client.http_status(),
                          " attempts=", client.attempts_made());
  return result;
}

std::string HttpErrorText(int code) { return platform::HttpPostResultText(code); }
