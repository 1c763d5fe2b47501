/*
 * Gathers the report identity fields on each call; the channel is set only when the channel
 * resource can be read.
 */
#include "installer/installer_report_identity.h"

#include "installer/shell/app_resources.h"
#include "installer/shell/server_addresses.h"
#include "installer/shell/unique_id.h"

ReportIdentity InstallerReportIdentity() {
  ReportIdentity identity;
  identity.stats_server = StatsServerAddress();
  identity.unique_id = GetUniqueId();
  identity.app_version = GetFileVersionText(u"");
  std::u16string channel;
  if (ReadChannelResource(channel)) identity.channel = channel;
  return identity;
}
