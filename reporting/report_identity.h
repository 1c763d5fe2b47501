#pragma once

#include <optional>
#include <string>

// Where reports go and who sends them. The program hands these in at start-up
// (SetCommonReportFields does), before the first report; transfers and records
// read them on any thread.
struct ReportIdentity {
  std::string stats_server;             // base address without a trailing "/"
  std::u16string unique_id;             // the machine identifier ("imei")
  std::u16string app_version;           // "major.minor.build.revision"
  std::optional<std::u16string> channel;  // none: the cookie says "default"
};

void SetReportIdentity(ReportIdentity identity);
// A copy of the identity last set; all fields empty before that.
ReportIdentity CurrentReportIdentity();
