#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ui/resources/archive_reader.h"

namespace ui {

// A ZIP skin package read from memory. Entry names are found without regard to
// ASCII letter case, after the path is brought to the package's form.
class SkinPackage {
 public:
  // Entries claiming more than this are not read (a damaged or hostile package
  // must not make us allocate gigabytes).
  static constexpr size_t kMaxEntryBytes = 64u * 1024 * 1024;
  // Names of this many UTF-8 bytes or more are never found.
  static constexpr size_t kMaxNameBytes = 256;

  SkinPackage();
  ~SkinPackage();
  SkinPackage(const SkinPackage&) = delete;
  SkinPackage& operator=(const SkinPackage&) = delete;

  // Opens the archive over `data`, which must outlive the package (the
  // executable's resource). False when the bytes are not a readable archive;
  // open_error() then says why.
  bool Open(const void* data, size_t size);
  // Same, keeping its own copy of the bytes.
  bool OpenCopy(std::string bytes);
  void Close();
  bool IsOpen() const { return reader_ != nullptr; }
  const std::string& open_error() const { return open_error_; }

  // The whole uncompressed entry, or why not: not open, empty path, no such
  // entry, damaged data (inflate or checksum error), an entry too large, an
  // encrypted entry.
  ArchiveRead Read(std::u16string_view path) const;
  // The entry's bytes alone.
  std::optional<std::string> ReadFile(std::u16string_view path) const { return Read(path).bytes; }

  // The names of the archive's entries as stored, in directory order.
  std::vector<std::string> EntryNames() const;

  // The package form of a path: "\" becomes "/", doubled "/" are removed,
  // "./" segments vanish and "../" removes the segment before it (a leading
  // "../" is dropped alone).
  static std::u16string NormalizePath(std::u16string_view path);

 private:
  // Opens over bytes that stay valid (the caller's, or owned_).
  bool OpenReader(const void* data, size_t size);

  std::string owned_;
  std::unique_ptr<ArchiveReader> reader_;
  std::string open_error_;
  // The entry index of each name with ASCII letters in upper case; the first
  // of several entries with one such name wins.
  std::unordered_map<std::string, size_t> entries_;
};

}  // namespace ui
