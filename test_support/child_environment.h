#pragma once

#include <string>
#include <vector>

namespace test_support {

// This process's environment with `overrides` ("NAME=value") in place of the
// entries of the same names, as an envp for execve or posix_spawn. Build it
// before fork: the child then needs no allocation, and this process's own
// environment is never touched.
class ChildEnvironment {
 public:
  explicit ChildEnvironment(const std::vector<std::string>& overrides);
  ChildEnvironment(const ChildEnvironment&) = delete;
  ChildEnvironment& operator=(const ChildEnvironment&) = delete;

  char* const* envp() const { return pointers_.data(); }

 private:
  std::vector<std::string> entries_;
  std::vector<char*> pointers_;
};

}  // namespace test_support
