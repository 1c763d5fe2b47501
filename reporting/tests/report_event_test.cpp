/*
 * Tests the installer's event reports along their whole path. An event name and a sorted data map
 * become record text, the record becomes a base64 body of its UTF-8 bytes, and the common fields
 * become cookie text. The http thread then delivers them to a test server. The fixture writes a
 * fixed identifier into a temporary user hive before calling SetReportIdentity, so every expected
 * record carries that identifier. TearDown clears the global cookies so that one test's
 * SetCommonReportFields cannot reach the next. The delivery tests post reports only after the http
 * thread has started, and read the server only after Stop returns.
 */
#include "reporting/report_event.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "installer/installer_report_identity.h"
#include "installer/shell/misc_thread.h"
#include "installer/shell/registry_strings.h"
#include "platform/diagnostics_log.h"
#include "reporting/base64.h"
#include "reporting/http_client.h"
#include "reporting/machine_identity.h"
#include "tasks/thread_id.h"
#include "tasks/thread_manager.h"
#include "tasks/waitable_event.h"
#include "test_support/scoped_diagnostics_log.h"
#include "test_support/scoped_env.h"
#include "test_support/temp_user_hive.h"
#include "tools/test-server/client/test_server.h"

namespace {

// Each test runs in its own process (CTest), so the identifier cache starts empty:
// the registry store lives in a temporary folder holding a stored identifier.
class ReportEventTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The identifier must be in the store before SetReportIdentity runs; every expected record
    // below carries exactly this value.
    ASSERT_EQ(WriteRegString(kAppInfoKey, u"UniqueId", u"0123456789ABCDEF0123456789ABCDEF"), 0);
    SetReportIdentity(InstallerReportIdentity());
  }
  // Global cookies outlive a test inside the process, so they are cleared here.
  void TearDown() override { ClearGlobalCookies(); }
  TempUserHive hive_;
  // Empty until a test starts a server, then set to that server's address before any report is
  // posted.
  std::optional<test_support::ScopedEnv> stats_server_;
};

// Also reused as the expected body of the first request in the delivery test.
constexpr char16_t kExampleRecord[] =
    u"{\"eventId\":\"OnClick\",\"imei\":\"0123456789ABCDEF0123456789ABCDEF\",\"appver\":\"1.6.1.6\","
    u"\"appName\":\"ZORVInstaller\",\"data\":{\"ClickSrc\":\"Install\"}}";

TEST_F(ReportEventTest, RecordTextIsExactAndUnescaped) {
  // An empty map gives "data":{}, while an empty data text drops the data key entirely, as the
  // third case shows.
  EXPECT_EQ(BuildRecordText(u"OnClick", BuildDataText({{u"ClickSrc", u"Install"}})), kExampleRecord);
  EXPECT_EQ(BuildRecordText(u"AppStart", BuildDataText({})),
            u"{\"eventId\":\"AppStart\",\"imei\":\"0123456789ABCDEF0123456789ABCDEF\",\"appver\":\"1.6.1.6\","
            u"\"appName\":\"ZORVInstaller\",\"data\":{}}");
  EXPECT_EQ(BuildRecordText(u"E", u""),
            u"{\"eventId\":\"E\",\"imei\":\"0123456789ABCDEF0123456789ABCDEF\",\"appver\":\"1.6.1.6\",\"appName\":\"ZORVInstaller\"}");
}

TEST_F(ReportEventTest, DataTextKeepsMapOrder) {
  // Ascending UTF-16 code units: upper case before lower case, CJK last.
  EXPECT_EQ(BuildDataText({{u"ret", u"0"}, {u"cost", u"12"}, {u"retryTime", u"1"},
                           {u"fileSize", u"11534336"}}),
            u"{\"cost\":\"12\",\"fileSize\":\"11534336\",\"ret\":\"0\",\"retryTime\":\"1\"}");
  // "btn_exit" follows "Scale" because 'b' (0x62) is above 'S' (0x53); values such as the CJK text
  // are copied unchanged.
  EXPECT_EQ(BuildDataText({{u"btn_exit", u"Start 已安装"}, {u"Dpi", u"96"}, {u"Scale", u"100"}}),
            u"{\"Dpi\":\"96\",\"Scale\":\"100\",\"btn_exit\":\"Start 已安装\"}");
}

TEST_F(ReportEventTest, BodyIsBase64OfUtf8) {
  std::u16string record = u"{\"a\":\"图\"}";
  // The body is "log=" followed by base64 of the UTF-8 bytes; U+56FE becomes the three bytes e5 9b
  // be.
  EXPECT_EQ(BuildReportBody(record), "log=" + Base64Encode("{\"a\":\"\xe5\x9b\xbe\"}"));
  // The surrogate pair of U+1F600 becomes one four-byte sequence.
  EXPECT_EQ(BuildReportBody(u"\U0001F600"), "log=" + Base64Encode("\xf0\x9f\x98\x80"));
}

TEST_F(ReportEventTest, CommonFieldsBecomeCookiesInNameOrder) {
  SetCommonReportFields(InstallerReportIdentity());
  std::string system = SystemCookieText();
  // The system text must end in " 64bit" and hold no ';', since ';' separates cookies.
  EXPECT_EQ(system.substr(system.size() - 6), " 64bit");
  EXPECT_EQ(system.find(';'), std::string::npos);
  // Cookies are sorted by name, and each one, the last included, ends with ';'.
  EXPECT_EQ(BuildCookieText(GlobalCookies()),
            "appname=ZORVInstaller;appver=1.6.1.6;channel=zorv_test_channel;coopcom=zorv;imei=0123456789ABCDEF0123456789ABCDEF;"
            "os=windows;system=" + system + ";");
}

// The installer's whole path: record, body, http thread, client, server.
TEST_F(ReportEventTest, ReportsArriveInPostingOrderOnTheHttpThread) {
  TestServer server;
  ASSERT_TRUE(server.running());
  stats_server_.emplace("LUMORA_STATS_SERVER", server.Address("LUMORA_STATS_SERVER"));
  MiscThread http_thread("http Thread", nbase::kThreadHttp);
  ASSERT_TRUE(http_thread.StartWithLoop(nbase::MessageLoop::kDefaultMessageLoop));
  // The common fields are set before the reports are posted, so both requests carry the cookies
  // checked on log[0].
  SetCommonReportFields(InstallerReportIdentity());
  ReportEvent(u"OnClick", {{u"ClickSrc", u"Install"}});
  // 144 and 150 appear as Dpi and Scale beside FirstStart=true, sorted with upper-case keys first.
  ReportAppStart(144, 150);
  http_thread.Stop();  // runs the queued transfers first

  ASSERT_EQ(server.RequestCount(), 2);
  // RawBody is numbered from 1, in the order the server received the requests.
  EXPECT_EQ(server.RawBody(1), BuildReportBody(kExampleRecord));
  std::vector<std::string> log = server.LogLines();
  EXPECT_NE(log[0].find("\"cookie\": \"appname=ZORVInstaller;appver=1.6.1.6;channel=zorv_test_channel;"
                        "coopcom=zorv;imei=0123456789ABCDEF0123456789ABCDEF;os=windows;system="),
            std::string::npos);
  EXPECT_EQ(server.RawBody(2),
            BuildReportBody(u"{\"eventId\":\"AppStart\",\"imei\":\"0123456789ABCDEF0123456789ABCDEF\",\"appver\":\"1.6.1.6\","
                            u"\"appName\":\"ZORVInstaller\",\"data\":{\"Dpi\":\"144\","
                            u"\"FirstStart\":\"true\",\"Scale\":\"150\"}}"));
}

// The diagnostics log names each report's event and result, never its body.
TEST_F(ReportEventTest, DiagnosticsLogNamesEventAndHttpResult) {
  // This server answers every writelog request with HTTP 500.
  TestServer server({"--fault", "writelog=500"});
  ASSERT_TRUE(server.running());
  stats_server_.emplace("LUMORA_STATS_SERVER", server.Address("LUMORA_STATS_SERVER"));
  std::filesystem::path log_file = server.folder() / "trace.log";
  {
    // The guard and the thread live in this block, so the thread has stopped and the guard is gone
    // before the file is read.
    test_support::ScopedDiagnosticsLog log_guard(log_file);
    SetReportIdentity(InstallerReportIdentity());
    MiscThread http_thread("http Thread", nbase::kThreadHttp);
    ASSERT_TRUE(http_thread.StartWithLoop(nbase::MessageLoop::kDefaultMessageLoop));
    ReportEvent(u"OnClick", {{u"ClickSrc", u"Install"}});
    http_thread.Stop();
  }

  std::string log = ReadFileText(log_file);
  // The test requires a 500 answer to be logged with result 0 and attempts=1.
  EXPECT_NE(log.find(" report event=OnClick result=0 (No error) http=500 attempts=1\n"),
            std::string::npos)
      << log;
  // substr(4, 20) skips "log=" and takes 20 base64 characters of the body; finding none of them
  // shows the body is not logged.
  EXPECT_EQ(log.find(server.RawBody(1).substr(4, 20)), std::string::npos);
}

TEST(MachineIdentity, Md5HexOfUtf8) {
  // The digest is written in upper-case hexadecimal; the empty string hashes to a fixed value
  // rather than failing.
  EXPECT_EQ(Md5Hex(u"abc"), u"900150983CD24FB0D6963F7D28E17F72");
  EXPECT_EQ(Md5Hex(u""), u"D41D8CD98F00B204E9800998ECF8427E");
}

}  // namespace
