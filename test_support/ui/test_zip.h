#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "ui/resources/zip_writer.h"

namespace ui::testing {

// Writes a ZIP archive of (name, content) entries, deflated, to `path`, and
// returns its bytes.
inline std::string WriteZip(const std::filesystem::path& path,
                            const std::vector<std::pair<std::string, std::string>>& entries) {
  std::vector<ZipEntry> zip_entries;
  for (const auto& [name, content] : entries) zip_entries.push_back({name, content});
  const std::string bytes = BuildZip(zip_entries);
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

}  // namespace ui::testing
