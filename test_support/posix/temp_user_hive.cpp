/*
 * Points XDG_CONFIG_HOME at the temporary folder while the hive lives, and puts it back when it
 * ends.
 */
#include "test_support/temp_user_hive.h"

#include "test_support/scoped_env.h"

struct TempUserHive::Redirect {
  explicit Redirect(const std::filesystem::path& folder) : env("XDG_CONFIG_HOME", folder.string()) {}
  test_support::ScopedEnv env;
};

TempUserHive::TempUserHive() : redirect_(std::make_unique<Redirect>(folder_.path())) {}

TempUserHive::~TempUserHive() = default;
