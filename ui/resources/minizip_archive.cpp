// The archive reader of the Linux build: minizip over zlib.
#include <minizip/unzip.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "ui/resources/archive_reader.h"

namespace ui {

namespace {

// minizip reads the archive through these callbacks: a read-only stream over
// the bytes in memory.
struct MemoryStream {
  // Borrowed bytes of the archive. Position stays within 0..size because Seek refuses any target
  // past the end and Read clamps its copy.
  const unsigned char* data = nullptr;
  uint64_t size = 0;
  uint64_t position = 0;

  // Only a read-only open is accepted. The name minizip passes is ignored, and the stream itself
  // becomes the handle, so opaque and handle are the same object.
  static voidpf ZCALLBACK Open(voidpf opaque, const void*, int mode) {
    if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ) return nullptr;
    auto* stream = static_cast<MemoryStream*>(opaque);
    stream->position = 0;
    return stream;
  }
  // Copies whatever is left, up to the request: with size 100 and position 90, a 32-byte request
  // copies 10 bytes, and every later read returns 0.
  static uLong ZCALLBACK Read(voidpf, voidpf handle, void* buffer, uLong size) {
    auto* stream = static_cast<MemoryStream*>(handle);
    uint64_t left = stream->size - std::min(stream->position, stream->size);
    uLong count = static_cast<uLong>(std::min<uint64_t>(size, left));
    if (count > 0) std::memcpy(buffer, stream->data + stream->position, count);
    stream->position += count;
    return count;
  }
  static uLong ZCALLBACK Write(voidpf, voidpf, const void*, uLong) { return 0; }
  static ZPOS64_T ZCALLBACK Tell(voidpf, voidpf handle) { return static_cast<MemoryStream*>(handle)->position; }
  // Offsets are unsigned, so a seek only moves forward from its base. With size 100 and position
  // 40, a SEEK_CUR of 70 would end at 110, so it returns -1 and leaves the position unchanged.
  static long ZCALLBACK Seek(voidpf, voidpf handle, ZPOS64_T offset, int origin) {
    auto* stream = static_cast<MemoryStream*>(handle);
    uint64_t base;
    switch (origin) {
      case ZLIB_FILEFUNC_SEEK_SET: base = 0; break;
      case ZLIB_FILEFUNC_SEEK_CUR: base = stream->position; break;
      case ZLIB_FILEFUNC_SEEK_END: base = stream->size; break;
      default: return -1;
    }
    if (offset > stream->size || base + offset > stream->size) return -1;
    stream->position = base + offset;
    return 0;
  }
  // There is nothing to release and no error state to report, since the bytes belong to the
  // caller.
  static int ZCALLBACK Close(voidpf, voidpf) { return 0; }
  static int ZCALLBACK Error(voidpf, voidpf) { return 0; }
};

struct ZipCloser {
  void operator()(void* zip) const { unzClose(static_cast<unzFile>(zip)); }
};

class MinizipArchive final : public ArchiveReader {
 public:
  // The stream must be filled before Open; the handle reads through it.
  bool Open(const void* data, size_t size) {
    // The callbacks get &stream_ as their opaque pointer, so stream_ is filled before the handle
    // opens, and this object must not move while the handle lives.
    stream_ = MemoryStream{static_cast<const unsigned char*>(data), size, 0};
    zlib_filefunc64_def functions{};
    functions.zopen64_file = &MemoryStream::Open;
    functions.zread_file = &MemoryStream::Read;
    functions.zwrite_file = &MemoryStream::Write;
    functions.ztell64_file = &MemoryStream::Tell;
    functions.zseek64_file = &MemoryStream::Seek;
    functions.zclose_file = &MemoryStream::Close;
    functions.zerror_file = &MemoryStream::Error;
    functions.opaque = &stream_;
    // unzOpen2_64 reads the archive's directory through the callbacks and returns null when the
    // bytes are not a ZIP archive.
    handle_.reset(unzOpen2_64("memory", &functions));
    if (handle_ == nullptr) return false;
    IndexEntries();
    return true;
  }

  size_t EntryCount() const override { return entries_.size(); }
  const std::string& EntryName(size_t index) const override { return entries_.at(index).name; }

  // These checks all run before any inflation: a missing entry, a damaged directory, the
  // encryption flag (bit 0 of the general purpose flags), a method other than stored (0) or
  // deflate, and a declared size over max_bytes.
  ArchiveRead Read(size_t index, size_t max_bytes) const override {
    if (index >= entries_.size()) return {{}, "no such entry"};
    auto zip = static_cast<unzFile>(handle_.get());
    unz64_file_pos position = entries_[index].position;
    unz_file_info64 info{};
    if (unzGoToFilePos64(zip, &position) != UNZ_OK ||
        unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
      return {{}, "the archive's directory is damaged"};
    }
    if ((info.flag & 1) != 0) return {{}, "the entry is encrypted"};
    if (info.compression_method != 0 && info.compression_method != Z_DEFLATED) {
      return {{}, "the entry's compression method " + std::to_string(info.compression_method) + " is not supported"};
    }
    if (info.uncompressed_size > max_bytes) {
      return {{}, "the entry's " + std::to_string(info.uncompressed_size) + " bytes are over the limit of " +
                      std::to_string(max_bytes)};
    }
    if (unzOpenCurrentFile(zip) != UNZ_OK) return {{}, "the entry's header is damaged"};
    std::string bytes;
    const size_t expected = static_cast<size_t>(info.uncompressed_size);
    // Grows with what really inflates, so a false size claim costs nothing.
    std::string error;
    while (true) {
      // The chunk is the number of bytes still expected, at least 1 and at most 1 MiB. For an
      // expected 3 MiB, there are three 1 MiB reads, then a 1-byte probe that must return 0; if
      // the probe gets a byte, the entry is longer than declared.
      size_t chunk = std::min<size_t>(std::max<size_t>(expected - std::min(expected, bytes.size()), 1), 1u << 20);
      size_t old_size = bytes.size();
      bytes.resize(old_size + chunk);
      int read = unzReadCurrentFile(zip, bytes.data() + old_size, static_cast<unsigned>(chunk));
      if (read < 0) {
        error = "the entry's compressed data is damaged";
        break;
      }
      bytes.resize(old_size + static_cast<size_t>(read));
      if (read == 0) break;
      if (bytes.size() > expected) {
        error = "the entry inflates to more than its declared size";
        break;
      }
    }
    // The entry is closed on every path so minizip releases it. Close reports UNZ_CRCERROR when
    // the entry was read to its end and its CRC-32 differs.
    int closed = unzCloseCurrentFile(zip);
    // The first error found wins, in this order: read errors, then a short entry, then a CRC
    // mismatch, then any other close failure.
    if (error.empty() && bytes.size() != expected) error = "the entry inflates to less than its declared size";
    if (error.empty() && closed == UNZ_CRCERROR) error = "the entry's CRC-32 does not match its data";
    if (error.empty() && closed != UNZ_OK) error = "the entry's compressed data is damaged";
    if (!error.empty()) return {{}, error};
    return {std::move(bytes), {}};
  }

 private:
  // Holds the name as stored, plus the position that unzGoToFilePos64 needs to reach the entry.
  struct Entry {
    std::string name;
    unz64_file_pos position;
  };

  // One pass over the central directory, so that each read goes straight to
  // its entry instead of scanning every name before it.
  void IndexEntries() {
    auto zip = static_cast<unzFile>(handle_.get());
    // Each directory read goes through the stream callbacks field by field, so
    // a name that fits the buffer is read in the same call as its sizes.
    char buffer[512];
    // The loop ends at the end of the directory or at the first entry that cannot be read; entries
    // indexed before that point are kept.
    for (int status = unzGoToFirstFile(zip); status == UNZ_OK; status = unzGoToNextFile(zip)) {
      unz_file_info64 info{};
      if (unzGetCurrentFileInfo64(zip, &info, buffer, sizeof buffer, nullptr, 0, nullptr, 0) != UNZ_OK) break;
      // size_filename can be larger than the buffer, so the first copy is clipped; longer names
      // are read again in full below, without the info.
      std::string name(buffer, std::min<size_t>(info.size_filename, sizeof buffer));
      if (info.size_filename > sizeof buffer) {
        name.resize(info.size_filename);
        if (unzGetCurrentFileInfo64(zip, nullptr, name.data(), static_cast<uLong>(name.size()), nullptr, 0, nullptr,
                                    0) != UNZ_OK) {
          break;
        }
      }
      unz64_file_pos position{};
      if (unzGetFilePos64(zip, &position) != UNZ_OK) break;
      entries_.push_back({std::move(name), position});
    }
  }

  // Declared before handle_, so it is destroyed after unzClose has finished running through the
  // callbacks that read it.
  MemoryStream stream_;
  std::unique_ptr<void, ZipCloser> handle_;
  std::vector<Entry> entries_;
};

}  // namespace

ArchiveOpen OpenArchive(const void* data, size_t size) {
  // The reader keeps the data pointer, so the bytes must outlive the returned reader.
  if (data == nullptr || size == 0) return {nullptr, "the archive is empty"};
  auto archive = std::make_unique<MinizipArchive>();
  if (!archive->Open(data, size)) return {nullptr, "the bytes are not a readable ZIP archive"};
  return {std::move(archive), {}};
}

}  // namespace ui
