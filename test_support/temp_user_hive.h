#pragma once

#include <filesystem>

#include "test_support/scoped_env.h"
#include "test_support/temp_folder.h"

// Points the user's registry hive ($XDG_CONFIG_HOME) at a fresh temporary folder
// for the life of the object; the folder goes and the variable is restored after.
class TempUserHive {
 public:
  TempUserHive() : env_("XDG_CONFIG_HOME", folder_.path().string()) {}
  const std::filesystem::path& folder() const { return folder_.path(); }

 private:
  test_support::TempDir folder_;
  test_support::ScopedEnv env_;
};
