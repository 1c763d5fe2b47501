#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace test_support {

// A process the test starts (argv[0] a full path) and that ends with the
// object at the latest: killed and reaped, so no test leaves one behind.
class ScopedChild {
 public:
  explicit ScopedChild(std::vector<std::string> argv);
  ~ScopedChild() { Kill(); }
  ScopedChild(const ScopedChild&) = delete;
  ScopedChild& operator=(const ScopedChild&) = delete;

  pid_t pid() const { return pid_; }
  // Started and not yet ended.
  bool Alive() const;
  void Kill();

 private:
  pid_t pid_ = -1;
};

// Another process holding an SQLite store (a registry hive) under an
// exclusive lock until Release or the end of the object; held() once it has
// the lock.
class StoreLockHolder {
 public:
  explicit StoreLockHolder(const std::filesystem::path& store);
  bool held() const { return held_; }
  bool Alive() const { return child_.Alive(); }
  void Release() { child_.Kill(); }

 private:
  static ScopedChild Start(const std::filesystem::path& store, const std::filesystem::path& marker);
  std::filesystem::path marker_;
  ScopedChild child_;
  bool held_ = false;
};

}  // namespace test_support
