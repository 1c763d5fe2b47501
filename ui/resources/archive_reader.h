#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

namespace ui {

// One entry read from an archive: its whole uncompressed bytes, or why it
// could not be read.
struct ArchiveRead {
  std::optional<std::string> bytes;
  std::string error;  // empty when `bytes` holds the entry
};

// A ZIP archive in memory, read one entry at a time. Which reader the build
// uses is chosen by CMake (archive_reader_*): every reader keeps these rules,
// so the package behaves the same on every system.
class ArchiveReader {
 public:
  virtual ~ArchiveReader() = default;

  // The entries in directory order; an index of EntryName is an index of Read.
  virtual size_t EntryCount() const = 0;
  // The name as stored (not checked for encoding).
  virtual const std::string& EntryName(size_t index) const = 0;
  // Inflates one entry. Fails on an index out of range, an entry whose
  // declared size is over `max_bytes`, an encrypted entry, an unsupported
  // compression method, damaged data, or a size or CRC-32 that does not match
  // what the directory declares.
  virtual ArchiveRead Read(size_t index, size_t max_bytes) const = 0;
};

struct ArchiveOpen {
  std::unique_ptr<ArchiveReader> reader;
  std::string error;  // why there is no reader
};

// Opens the archive over `size` bytes at `data`, which must outlive the reader.
// Defined by the reader the build links (minizip, or our own over inflate).
ArchiveOpen OpenArchive(const void* data, size_t size);

}  // namespace ui
