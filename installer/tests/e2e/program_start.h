#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace installer_e2e {

// How the end-to-end tests start the installer and read what it leaves in the
// system, chosen by the build for each test executable: the Linux program
// itself, or the Windows program under wine (`wine_run`: scripts/wine-run) in
// a wine prefix of the test's own (a fresh machine) with the density as the
// system's LogPixels, host paths on drive Z: and the registry read with
// wine's reg. The tests drive both through XTest on the same X server.
class ProgramStart {
 public:
  ProgramStart(std::string program, std::string wine_run);

  bool under_wine() const { return !wine_run_.empty(); }
  // The command that starts the program with `args`.
  std::vector<std::string> Command(const std::vector<std::string>& args) const;
  // A host path as the program sees it.
  std::string ProgramPath(const std::string& host_path) const;
  // What the program's environment needs beyond the test's own: under wine the
  // prefix in `dir` and the density.
  std::vector<std::string> Environment(const std::filesystem::path& dir, int dpi) const;
  // The start of the setup path the program logs when its download folder is
  // its own: in the test's folder on Linux, in the prefix's user folder under wine.
  std::string DownloadFolderPrefix(const std::filesystem::path& dir) const;
  // A shell command printing the installer key's value `name` (nothing when
  // absent); `linux_query` is the Linux store's query for it.
  std::string RegistryQuery(const std::filesystem::path& dir, const std::string& name,
                            const std::string& linux_query) const;

 private:
  std::string program_;
  std::string wine_run_;
};

}  // namespace installer_e2e
