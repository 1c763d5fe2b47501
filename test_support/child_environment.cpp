/*
 * Copies this process's environment and replaces entries by name with the overrides. It then
 * builds a null-terminated pointer array into its own strings.
 */
#include "test_support/child_environment.h"

extern char** environ;

namespace test_support {

ChildEnvironment::ChildEnvironment(const std::vector<std::string>& overrides) {
  for (char** e = environ; *e != nullptr; ++e) entries_.emplace_back(*e);
  for (const std::string& entry : overrides) {
    // The prefix keeps the '=', so an override of PATH removes "PATH=..." but not "PATHEXT=...".
    const std::string prefix = entry.substr(0, entry.find('=') + 1);
    std::erase_if(entries_, [&](const std::string& s) { return s.starts_with(prefix); });
    entries_.push_back(entry);
  }
  // Pointers are taken only once entries_ is final, since later pushes could reallocate and move
  // the strings.
  for (std::string& entry : entries_) pointers_.push_back(entry.data());
  pointers_.push_back(nullptr);
}

}  // namespace test_support
