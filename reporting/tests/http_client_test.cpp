/*
 * Runs HttpClient against a local test server and compares the exact request received: request
 * line, header lines in order, body, and the number of attempts under injected faults (refused and
 * dropped connections, a server error, an endless answer). Cookie text formatting is also checked
 * directly. Each test points the report identity at its own server, and TearDown resets the
 * identity and the global cookies so nothing carries into the next test.
 */
#include "reporting/http_client.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "reporting/report_identity.h"
#include "tools/test-server/client/test_server.h"

namespace {

const char kReportRequestLine[] = "POST /caller?c=site&a=writelog&coopcom=zorv HTTP/1.1";
const char kUserAgent[] =
    "User-Agent: Mozilla/5.0 (Windows NT 6.1) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/56.0.2924.90 Safari/537.36 2345Explorer/9.3.2.17331";

// Points the client at a server for one test and leaves no cookies behind.
class HttpClientTest : public ::testing::Test {
 protected:
  // Has to run before an HttpClient is made, since the client reads its target at construction.
  void UseServer(const std::string& address) {
    ReportIdentity identity;
    identity.stats_server = address;
    SetReportIdentity(identity);
  }
  void TearDown() override {
    SetReportIdentity({});
    ClearGlobalCookies();
  }
  // The lines libcurl writes itself around ours, for a body of `length` bytes.
  static std::vector<std::string> Expected(const TestServer& server,
                                           std::vector<std::string> ours, size_t length) {
    // The first seven characters of the address are dropped so the rest matches the value libcurl
    // writes in the Host line.
    std::string host = server.Address("LUMORA_STATS_SERVER").substr(7);
    std::vector<std::string> lines = {"Host: " + host, "Accept: */*"};
    lines.insert(lines.end(), ours.begin(), ours.end());
    lines.push_back("Content-Length: " + std::to_string(length));
    lines.push_back("Content-Type: application/x-www-form-urlencoded");
    return lines;
  }
};

TEST_F(HttpClientTest, SendsSixHeadersInNameOrderWithoutCookies) {
  TestServer server;
  ASSERT_TRUE(server.running());
  UseServer(server.Address("LUMORA_STATS_SERVER"));
  std::string answer;
  HttpClient client;
  EXPECT_EQ(client.PostReport(answer, "log=e30="), 0);
  EXPECT_EQ(client.attempts_made(), 1);
  EXPECT_EQ(answer, "{\"code\":0}\n");
  ASSERT_EQ(server.RequestCount(), 1);
  // sizeof counts the terminating NUL, so sizeof + 1 is the line's length plus two, exactly
  // covering the trailing "\r\n".
  EXPECT_EQ(server.RawHead(1).substr(0, sizeof(kReportRequestLine) + 1),
            std::string(kReportRequestLine) + "\r\n");
  EXPECT_EQ(server.HeaderLines(1),
            Expected(server,
                     {"Accept-Charset: utf-8;q=0.7,*;q=0.3", "Accept-Encoding: deflate",
                      "Accept-Language: en-US,en;q=0.9", "Cache-Control: no-cache",
                      "Connection: close", kUserAgent},
                     8));
  EXPECT_EQ(server.RawBody(1), "log=e30=");
}

TEST_F(HttpClientTest, SendsCookieTextBetweenConnectionAndUserAgent) {
  TestServer server;
  ASSERT_TRUE(server.running());
  UseServer(server.Address("LUMORA_STATS_SERVER"));
  SetGlobalCookie("b", "old");
  SetGlobalCookie("b", "x y");  // replaces
  SetGlobalCookie("a", "1");
  SetGlobalCookie("c", "semi;colon \"q\"");
  // Only CR and LF are dropped from this value, leaving "0123X-Injected: 1" inside the cookie
  // text.
  SetGlobalCookie("imei", "0123\r\nX-Injected: 1");  // a stored value must not add a header line
  // The body travels as it is: no form encoding of '+', '/' or '='.
  const std::string body = "log=ab+/cd==";
  std::string answer;
  HttpClient client;
  EXPECT_EQ(client.PostReport(answer, body), 0);
  ASSERT_EQ(server.RequestCount(), 1);
  // The Cookie line lands between Connection and User-Agent because headers come from a
  // name-ordered map; "b" keeps only its last value and the semicolon in "c" turned into a comma.
  EXPECT_EQ(server.HeaderLines(1),
            Expected(server,
                     {"Accept-Charset: utf-8;q=0.7,*;q=0.3", "Accept-Encoding: deflate",
                      "Accept-Language: en-US,en;q=0.9", "Cache-Control: no-cache",
                      "Connection: close", "Cookie: a=1;b=x y;c=semi,colon \"q\";imei=0123X-Injected: 1;",
                      kUserAgent},
                     body.size()));
  EXPECT_EQ(server.RawBody(1), body);
}

TEST_F(HttpClientTest, CookieTextFormat) {
  EXPECT_EQ(BuildCookieText({}), "");
  EXPECT_EQ(BuildCookieText({{"b", "x y"}, {"a", "1"}}), "a=1;b=x y;");
  // Semicolons in both name and value become commas, so "a;b" cannot split into two cookies.
  EXPECT_EQ(BuildCookieText({{"a;b", "1;2"}}), "a,b=1,2;");
  struct Case {
    std::string value;
    std::string safe;
  };
  const Case cases[] = {
      {"x y \"q\" =+/", "x y \"q\" =+/"},
      {"a\r\nSet: 1", "aSet: 1"},
      {"a\nb\rc", "abc"},
      {std::string("a\0b\tc\x7f", 7), "abc"},
      {"semi;colon;", "semi,colon,"},
      {"图片", "图片"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(SafeCookieText(c.value), c.safe);
  }
}

TEST_F(HttpClientTest, ClosedPortGetsExactlyTwoAttempts) {
  TestServer server({"--fault", "writelog=refuse"});
  ASSERT_TRUE(server.running());
  UseServer(server.Address("LUMORA_STATS_SERVER"));
  std::string answer;
  HttpClient client;
  EXPECT_EQ(client.PostReport(answer, "log=e30="), 7);  // couldn't connect
  // Both attempts fail at the transport, so the loop runs to its bound of two.
  EXPECT_EQ(client.attempts_made(), 2);
}

TEST_F(HttpClientTest, DroppedConnectionIsTriedOnceMoreWithTheSameHeaders) {
  TestServer server({"--fault", "writelog=drop"});
  ASSERT_TRUE(server.running());
  UseServer(server.Address("LUMORA_STATS_SERVER"));
  SetGlobalCookie("imei", "abc");
  std::string answer;
  HttpClient client;
  EXPECT_EQ(client.PostReport(answer, "log=e30="), 52);  // empty reply
  EXPECT_EQ(client.attempts_made(), 2);
  ASSERT_EQ(server.RequestCount(), 2);
  // 11 lines: Host and Accept, the six default headers, Cookie, Content-Length and Content-Type.
  EXPECT_EQ(server.HeaderLines(1).size(), 11u);
  // Equal lines show the second attempt rebuilt its headers from empty and did not add the Cookie
  // line twice.
  EXPECT_EQ(server.HeaderLines(2), server.HeaderLines(1));
  EXPECT_EQ(server.RawBody(2), "log=e30=");
}

TEST_F(HttpClientTest, ServerErrorIsNotRetried) {
  TestServer server({"--fault", "writelog=500"});
  ASSERT_TRUE(server.running());
  UseServer(server.Address("LUMORA_STATS_SERVER"));
  std::string answer;
  HttpClient client;
  // 0 because the transfer itself completed; the 500 status is not looked at, so no retry follows.
  EXPECT_EQ(client.PostReport(answer, "log=e30="), 0);
  EXPECT_EQ(client.attempts_made(), 1);
  EXPECT_EQ(answer, "internal server error\n");
  EXPECT_EQ(server.RequestCount(), 1);
}

// A server that answers without end costs a bounded amount of memory: the
// answer is read and dropped past a small bound, and the transfer completes.
TEST_F(HttpClientTest, EndlessAnswerKeepsABoundedText) {
  // The answer is sized far beyond the kept bound, so holding it whole would show up as a failure
  // here.
  TestServer server({"--fault", "writelog=endless", "--endless-bytes", "268435456"});
  ASSERT_TRUE(server.running());
  UseServer(server.Address("LUMORA_STATS_SERVER"));
  std::string answer;
  HttpClient client;
  EXPECT_EQ(client.PostReport(answer, "log=e30="), 0);
  EXPECT_EQ(client.attempts_made(), 1);
  // Exactly the bound is kept, and it is the start of the answer, not the end.
  EXPECT_EQ(answer.size(), platform::kHttpAnswerKeptBytes);
  EXPECT_EQ(answer.substr(0, 11), "{\"code\":0}\n");
}

}  // namespace
