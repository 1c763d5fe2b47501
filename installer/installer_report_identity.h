#pragma once

#include "reporting/report_identity.h"

// What the installer's reports carry: the statistics server of the build (or
// LUMORA_STATS_SERVER), the machine identifier, the executable's version and
// its channel resource.
ReportIdentity InstallerReportIdentity();
