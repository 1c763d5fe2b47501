/*
 * Save records the variable's previous value, if any, before either constructor changes it. The
 * destructor sets it back, or unsets it when there was none.
 */
#include "test_support/scoped_env.h"

#include "platform/environment.h"

namespace test_support {

void ScopedEnv::Save() {
  // had_old_ separates an unset variable from one set to an empty value.
  if (auto old = platform::EnvironmentValue(name_)) {
    had_old_ = true;
    old_ = *old;
  }
}

ScopedEnv::ScopedEnv(const char* name, const std::string& value) : name_(name) {
  Save();
  platform::SetEnvironmentValue(name_, value);
}

ScopedEnv::ScopedEnv(const char* name) : name_(name) {
  Save();
  platform::UnsetEnvironmentValue(name_);
}

ScopedEnv::~ScopedEnv() {
  if (had_old_) {
    platform::SetEnvironmentValue(name_, old_);
  } else {
    platform::UnsetEnvironmentValue(name_);
  }
}

}  // namespace test_support
