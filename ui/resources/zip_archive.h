#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ui/resources/archive_reader.h"

namespace ui {

// A ZIP reader of our own over zlib's inflate, for the builds without minizip.
// Reads stored and deflated entries through the central directory. Every
// offset, size and count comes from the archive, so each is checked against
// the bytes before use; ZIP64 archives and entries, encrypted entries and
// archives spanning disks are refused with a message saying so.
class ZipArchive final : public ArchiveReader {
 public:
  // Reads the directory of the archive over `bytes`, which must outlive it.
  // False with `error()` set when the bytes are not an archive we can read.
  bool Open(std::string_view bytes);
  const std::string& error() const { return error_; }

  size_t EntryCount() const override { return entries_.size(); }
  const std::string& EntryName(size_t index) const override { return entries_.at(index).name; }
  ArchiveRead Read(size_t index, size_t max_bytes) const override;

 private:
  struct Entry {
    std::string name;
    uint16_t flags = 0;
    uint16_t method = 0;
    uint32_t crc = 0;
    uint64_t compressed_size = 0;
    uint64_t size = 0;
    uint64_t local_offset = 0;  // from the start of the bytes
    bool zip64 = false;
  };

  bool Fail(std::string message);
  bool ReadDirectory(size_t directory_offset, size_t directory_size, size_t count, size_t shift);
  // Where the entry's data starts, checked against its local header; or an error.
  bool LocateData(const Entry& entry, size_t* data_offset, std::string* error) const;

  std::string_view bytes_;
  size_t data_end_ = 0;  // the central directory's start: entries' data lies before it
  std::vector<Entry> entries_;
  std::string error_;
};

}  // namespace ui
