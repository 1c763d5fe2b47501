#pragma once

#include <string>

namespace test_support {

// Sets (or, with no value, removes) an environment variable for the life of
// the object and puts back what was there before. Tests change the environment
// only through this.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value);
  explicit ScopedEnv(const char* name);  // removes it
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  void Save();

  std::string name_;
  bool had_old_ = false;
  std::string old_;
};

}  // namespace test_support
