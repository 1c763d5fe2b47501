/*
 * Holds the single process-wide report identity behind a mutex: setting replaces it whole and
 * reading returns a copy, so threads never share a half-written identity.
 */
#include "reporting/report_identity.h"

#include <mutex>

namespace {

std::mutex& IdentityLock() {
  static std::mutex lock;
  return lock;
}

ReportIdentity& StoredIdentity() {
  static ReportIdentity* identity = new ReportIdentity();  // read by transfers until the process ends
  return *identity;
}

}  // namespace

void SetReportIdentity(ReportIdentity identity) {
  std::lock_guard<std::mutex> hold(IdentityLock());
  StoredIdentity() = std::move(identity);
}

ReportIdentity CurrentReportIdentity() {
  std::lock_guard<std::mutex> hold(IdentityLock());
  return StoredIdentity();
}
