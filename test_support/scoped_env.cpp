#include "test_support/scoped_env.h"

#include <stdlib.h>

namespace test_support {

void ScopedEnv::Save() {
  if (const char* old = getenv(name_.c_str())) {
    had_old_ = true;
    old_ = old;
  }
}

ScopedEnv::ScopedEnv(const char* name, const std::string& value) : name_(name) {
  Save();
  setenv(name, value.c_str(), 1);
}

ScopedEnv::ScopedEnv(const char* name) : name_(name) {
  Save();
  unsetenv(name);
}

ScopedEnv::~ScopedEnv() {
  if (had_old_) {
    setenv(name_.c_str(), old_.c_str(), 1);
  } else {
    unsetenv(name_.c_str());
  }
}

}  // namespace test_support
