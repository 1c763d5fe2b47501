/*
 * Builds usage-report records as JSON-shaped UTF-16 text, wraps each in a "log=" Base64 body and
 * posts its transfer to the http thread. ReportEvent formats the data map, BuildReportRecord adds
 * the identity fields, and SendReportRecord encodes the record and posts it. SetCommonReportFields
 * has to run first, because records read the stored identity and each transfer reads the global
 * cookies and server address.
 */
#include "reporting/report_event.h"

#include "platform/utf.h"
#include "reporting/base64.h"
#include "reporting/http_client.h"
#include "reporting/machine_identity.h"
#include "reporting/report_identity.h"
#include "tasks/thread_id.h"
#include "tasks/thread_manager.h"

namespace {

constexpr char16_t kAppName[] = u"ZORVInstaller";

std::string Utf8(const std::u16string& text) { return platform::Utf16ToUtf8(text); }

}  // namespace

std::u16string BuildDataText(const ReportData& data) {
  std::u16string text = u"{";
  for (const auto& [key, value] : data) {
    // A size above 1 means a pair already follows the opening brace, so every pair but the first
    // gets a leading comma.
    if (text.size() > 1) text += u',';
    text += u'"' + key + u"\":\"" + value + u'"';
  }
  return text + u'}';
}

std::u16string BuildRecordText(const std::u16string& event_id, const std::u16string& data_text) {
  // A fresh copy of the identity per record, taken under its lock.
  const ReportIdentity identity = CurrentReportIdentity();
  std::u16string record = u"{\"eventId\":\"" + event_id + u"\",\"imei\":\"" + identity.unique_id +
                          u"\",\"appver\":\"" + identity.app_version +
                          u"\",\"appName\":\"" + kAppName + u'"';
  // ReportEvent always passes at least "{}", so its records always carry "data"; a direct caller
  // with an empty text gets a record ending at "appName".
  if (!data_text.empty()) record += u",\"data\":" + data_text;
  return record + u'}';
}

std::string BuildReportBody(const std::u16string& record) {
  return "log=" + Base64Encode(Utf8(record));
}

void ReportEvent(const std::u16string& event_id, const ReportData& data) {
  BuildReportRecord(event_id, BuildDataText(data));
}

void BuildReportRecord(const std::u16string& event_id, const std::u16string& data_text) {
  SendReportRecord(BuildRecordText(event_id, data_text));
}

namespace {

// The event id at the front of a record ('{"eventId":"ID",...'), for the
// diagnostics log; empty for any other text.
std::string RecordEventId(const std::u16string& record) {
  static const std::u16string kPrefix = u"{\"eventId\":\"";
  if (record.compare(0, kPrefix.size(), kPrefix) != 0) return {};
  size_t end = record.find(u'"', kPrefix.size());
  if (end == std::u16string::npos) return {};
  // The first quote after the prefix ends the id: '{"eventId":"AppStart","imei":...' gives
  // "AppStart".
  return Utf8(record.substr(kPrefix.size(), end - kPrefix.size()));
}

}  // namespace

void SendReportRecord(const std::u16string& record) {
  nbase::ThreadManager::PostTask(
      nbase::kThreadHttp, [body = BuildReportBody(record), event_id = RecordEventId(record)] {
        RunReportTransfer(body, event_id);
      });
}

std::string SystemCookieText() { return Utf8(GetOsName() + u" " + BitnessWord()); }

void SetCommonReportFields(const ReportIdentity& identity) {
  SetReportIdentity(identity);
  SetGlobalCookie("appver", Utf8(identity.app_version));
  SetGlobalCookie("os", "windows");
  SetGlobalCookie("imei", Utf8(identity.unique_id));
  SetGlobalCookie("appname", Utf8(kAppName));
  SetGlobalCookie("system", SystemCookieText());
  SetGlobalCookie("coopcom", "zorv");
  // With no channel set, the cookie reads "default".
  SetGlobalCookie("channel", Utf8(identity.channel.value_or(u"default")));
}

void ReportAppStart(int dpi, int scale_percent) {
  std::string dpi_text = std::to_string(dpi);
  std::string scale_text = std::to_string(scale_percent);
  // std::to_string gives ASCII digits and a possible minus sign, so widening each char one for one
  // is exact: 144 becomes u"144".
  ReportEvent(u"AppStart", {{u"FirstStart", u"true"},
                            {u"Dpi", std::u16string(dpi_text.begin(), dpi_text.end())},
                            {u"Scale", std::u16string(scale_text.begin(), scale_text.end())}});
}
