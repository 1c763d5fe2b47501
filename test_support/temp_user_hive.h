#pragma once

#include <filesystem>
#include <memory>

#include "test_support/temp_folder.h"

// A fresh, empty current-user registry hive for the life of the object, beside a
// fresh temporary folder for the test's files; both go afterwards. On Linux the
// hive's store ($XDG_CONFIG_HOME) lives in that folder; on Windows this process's
// HKEY_CURRENT_USER is redirected to a fresh key of its own.
class TempUserHive {
 public:
  TempUserHive();
  ~TempUserHive();
  TempUserHive(const TempUserHive&) = delete;
  TempUserHive& operator=(const TempUserHive&) = delete;

  const std::filesystem::path& folder() const { return folder_.path(); }

 private:
  struct Redirect;  // the backend's hold on the hive
  test_support::TempDir folder_;
  std::unique_ptr<Redirect> redirect_;
};
