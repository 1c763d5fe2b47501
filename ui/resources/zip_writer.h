#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ui {

// One entry of an archive: the skin packer's and the tests'. A folder is a name
// ending in "/" with no content, stored, and marked with the DOS folder attribute
// (external_attributes 0x10). The overrides let tests make archives that lie
// about their entries.
struct ZipEntry {
  std::string name;
  std::string content;
  bool deflate = true;
  uint16_t flags = 0;
  std::optional<uint32_t> declared_size = std::nullopt;
  std::optional<uint32_t> declared_crc = std::nullopt;
  uint32_t external_attributes = 0;
};

// A ZIP archive of the entries, in memory: local headers, data, the central
// directory and its end record (with `comment`), in the plain 32-bit format.
std::string BuildZip(const std::vector<ZipEntry>& entries, const std::string& comment = {});

// Little-endian field writes into an archive, for tests that damage one field.
void Put16(std::string& bytes, size_t at, uint16_t value);
void Put32(std::string& bytes, size_t at, uint32_t value);

}  // namespace ui
