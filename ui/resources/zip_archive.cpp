/*
 * Reads a ZIP archive held in memory without copying it. Open scans back from the end for the
 * end-of-directory record, refuses ZIP64 and multi-disk archives, and works out how many stub
 * bytes come before the archive. ReadDirectory then turns each central directory record into an
 * Entry, checking every length against the directory's bounds. Read later refuses an entry for
 * ZIP64, encryption, an unknown method or a size over the caller's limit. It then calls LocateData
 * to check the local header and find the data, copies or inflates that data, and compares its
 * CRC-32. Any failure in Open goes through Fail, which drops the entries and the byte view.
 */
#include "ui/resources/zip_archive.h"

#include <zlib.h>

#include <algorithm>
#include <memory>

namespace ui {

namespace {

constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint32_t kEnd64LocatorSignature = 0x07064b50;
constexpr uint32_t kDirectorySignature = 0x02014b50;
constexpr uint32_t kLocalSignature = 0x04034b50;
// Fixed lengths of each record before its variable-length name, extra and comment fields.
constexpr size_t kEndSize = 22;
constexpr size_t kEnd64LocatorSize = 20;
constexpr size_t kDirectoryHeaderSize = 46;
constexpr size_t kLocalHeaderSize = 30;
// The comment length is a 16-bit field, so the end record lies at most this far before the last 22
// bytes.
constexpr size_t kMaxCommentBytes = 0xFFFF;
// The 16- and 32-bit fields that, all ones, send the reader to a ZIP64 record.
constexpr uint16_t kZip64Count = 0xFFFF;
constexpr uint32_t kZip64Size = 0xFFFFFFFF;
constexpr uint16_t kMethodStored = 0;
constexpr uint16_t kMethodDeflated = 8;
constexpr uint16_t kFlagEncrypted = 1;
// Inflated output grows by at most this much at a time, so a false size claim
// costs only what really inflates.
constexpr size_t kInflateChunk = size_t{1} << 20;

// Little-endian fields; callers have checked that the bytes are there.
uint16_t Read16(std::string_view bytes, size_t at) {
  // Values are little-endian, with the low byte first.
  return static_cast<uint16_t>(static_cast<unsigned char>(bytes[at]) |
                               static_cast<unsigned char>(bytes[at + 1]) << 8);
}
uint32_t Read32(std::string_view bytes, size_t at) {
  return static_cast<uint32_t>(Read16(bytes, at)) | static_cast<uint32_t>(Read16(bytes, at + 2)) << 16;
}

// A failed read carries no bytes, only the message.
ArchiveRead Failed(std::string message) { return {std::nullopt, std::move(message)}; }

// Raw deflate data into exactly `expected` bytes, or why not.
ArchiveRead Inflate(std::string_view compressed, size_t expected) {
  z_stream stream{};
  // Negative window bits select raw deflate with no zlib header, which is the form ZIP entries
  // store.
  if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return Failed("the inflater could not start");
  // inflateEnd runs on every return path once the inflater has started.
  std::unique_ptr<z_stream, int (*)(z_stream*)> ender(&stream, &inflateEnd);
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
  // avail_in is a uInt, but ZIP64 entries are refused before this point, so compressed sizes fit
  // in 32 bits.
  stream.avail_in = static_cast<uInt>(compressed.size());
  std::string out;
  size_t produced = 0;
  int status = Z_OK;
  while (status != Z_STREAM_END) {
    if (produced == out.size()) {
      // Once the declared size is reached, one more byte of room shows whether
      // the stream wants to go on (a size claim lower than the data).
      size_t room = std::clamp<size_t>(expected - produced, 1, kInflateChunk);
      out.resize(produced + room);
    }
    stream.next_out = reinterpret_cast<Bytef*>(out.data() + produced);
    stream.avail_out = static_cast<uInt>(out.size() - produced);
    status = inflate(&stream, Z_NO_FLUSH);
    // The buffer only grows when it is full, so avail_out tells how much of the current room was
    // filled.
    produced = out.size() - stream.avail_out;
    if (produced > expected) return Failed("the entry inflates to more than its declared size");
    // There is always output room at this point, so Z_BUF_ERROR means the input ran out before the
    // stream's end.
    if (status == Z_BUF_ERROR) return Failed("the entry's compressed data ends early");
    if (status != Z_OK && status != Z_STREAM_END) return Failed("the entry's compressed data is damaged");
  }
  out.resize(produced);
  // The stream ended cleanly but short of the size the directory declared.
  if (produced != expected) return Failed("the entry inflates to less than its declared size");
  return {std::move(out), {}};
}

}  // namespace

// Dropping the entries and the view leaves EntryCount at 0 and keeps Read from using a half-read
// directory.
bool ZipArchive::Fail(std::string message) {
  entries_.clear();
  bytes_ = {};
  data_end_ = 0;
  error_ = std::move(message);
  return false;
}

bool ZipArchive::Open(std::string_view bytes) {
  // Set before ReadDirectory, which reads through bytes_.
  bytes_ = bytes;
  entries_.clear();
  error_.clear();
  if (bytes.size() < kEndSize) return Fail("the archive is too short to be a ZIP archive");
  // The end record is in the last 22 bytes plus a comment of at most 64 KiB;
  // as with minizip, the one nearest the end wins.
  const size_t lowest = bytes.size() - kEndSize - std::min(bytes.size() - kEndSize, kMaxCommentBytes);
  size_t end = std::string_view::npos;
  // The first position tried is size - 22, and lowest itself is included, so Read32 never reads
  // past the end.
  for (size_t at = bytes.size() - kEndSize + 1; at-- > lowest;) {
    if (Read32(bytes, at) == kEndSignature) {
      end = at;
      break;
    }
  }
  if (end == std::string_view::npos) return Fail("the archive has no end-of-directory record");
  const uint16_t disk = Read16(bytes, end + 4);
  const uint16_t directory_disk = Read16(bytes, end + 6);
  const uint16_t disk_entries = Read16(bytes, end + 8);
  const uint16_t count = Read16(bytes, end + 10);
  const uint32_t directory_size = Read32(bytes, end + 12);
  const uint32_t directory_offset = Read32(bytes, end + 16);
  // A ZIP64 locator sits in the 20 bytes just before the end record.
  const bool has_zip64_locator =
      end >= kEnd64LocatorSize && Read32(bytes, end - kEnd64LocatorSize) == kEnd64LocatorSignature;
  if (has_zip64_locator || count == kZip64Count || disk_entries == kZip64Count || directory_size == kZip64Size ||
      directory_offset == kZip64Size) {
    return Fail("ZIP64 archives are not supported");
  }
  // Only single-disk archives are read, where the entries on this disk are all the entries.
  if (disk != 0 || directory_disk != 0 || disk_entries != count) {
    return Fail("archives spanning several disks are not supported");
  }
  // Adding in 64 bits keeps a large offset plus size from wrapping around.
  if (uint64_t{directory_offset} + directory_size > end) return Fail("the archive's directory lies outside it");
  // Bytes before the archive (a self-extracting stub) shift every offset: the
  // directory ends where the end record starts.
  const size_t shift = end - (size_t{directory_offset} + directory_size);
  // The stub shift moves the directory here, and ReadDirectory adds it to each local offset.
  return ReadDirectory(directory_offset + shift, directory_size, count, shift);
}

bool ZipArchive::ReadDirectory(size_t directory_offset, size_t directory_size, size_t count, size_t shift) {
  // Every record is at least 46 bytes, so a 102-byte directory can hold at most 2. The check also
  // bounds the reserve below.
  if (count > directory_size / kDirectoryHeaderSize) {
    return Fail("the archive's directory is shorter than its entry count");
  }
  entries_.reserve(count);
  const size_t directory_end = directory_offset + directory_size;
  size_t at = directory_offset;
  for (size_t i = 0; i < count; ++i) {
    const std::string damaged = "the archive's directory entry " + std::to_string(i) + " is damaged";
    // `at` never passes directory_end, because it only advances by a record_size already checked
    // to fit, so this subtraction cannot wrap.
    if (directory_end - at < kDirectoryHeaderSize || Read32(bytes_, at) != kDirectorySignature) return Fail(damaged);
    const size_t name_size = Read16(bytes_, at + 28);
    // The record is followed by its name, extra field and comment, whose lengths are at offsets
    // 28, 30 and 32.
    const size_t record_size = kDirectoryHeaderSize + name_size + Read16(bytes_, at + 30) + Read16(bytes_, at + 32);
    if (directory_end - at < record_size) return Fail(damaged);
    Entry entry;
    entry.flags = Read16(bytes_, at + 8);
    entry.method = Read16(bytes_, at + 10);
    entry.crc = Read32(bytes_, at + 16);
    const uint32_t compressed_size = Read32(bytes_, at + 20);
    const uint32_t size = Read32(bytes_, at + 24);
    const uint16_t start_disk = Read16(bytes_, at + 34);
    const uint32_t local_offset = Read32(bytes_, at + 42);
    // A ZIP64 entry is only marked here and is refused when read, so the other entries stay
    // readable.
    entry.zip64 = compressed_size == kZip64Size || size == kZip64Size || local_offset == kZip64Size ||
                  start_disk == kZip64Count;
    entry.compressed_size = compressed_size;
    entry.size = size;
    // The local offset is moved by the same stub shift as the directory.
    entry.local_offset = uint64_t{local_offset} + shift;
    // The name is kept as raw bytes; it is not decoded here.
    entry.name.assign(bytes_.substr(at + kDirectoryHeaderSize, name_size));
    entries_.push_back(std::move(entry));
    at += record_size;
  }
  // Every entry's header and data must end before the central directory begins.
  data_end_ = directory_offset;
  return true;
}

bool ZipArchive::LocateData(const Entry& entry, size_t* data_offset, std::string* error) const {
  // Comparing against data_end_ first keeps the subtraction from wrapping, and the 30-byte check
  // comes before any field of the header is read.
  if (entry.local_offset > data_end_ || data_end_ - entry.local_offset < kLocalHeaderSize ||
      Read32(bytes_, entry.local_offset) != kLocalSignature) {
    *error = "the entry's local header is missing";
    return false;
  }
  const size_t local = static_cast<size_t>(entry.local_offset);
  const size_t name_size = Read16(bytes_, local + 26);
  // The method and the name length must agree with the directory; the name bytes themselves are
  // not compared.
  if (Read16(bytes_, local + 8) != entry.method || name_size != entry.name.size()) {
    *error = "the entry's local header does not match the directory";
    return false;
  }
  // The local extra field can differ in length from the directory's, so the data start uses the
  // local one at offset 28.
  const size_t start = local + kLocalHeaderSize + name_size + Read16(bytes_, local + 28);
  // The compressed data must end at or before the directory.
  if (start > data_end_ || data_end_ - start < entry.compressed_size) {
    *error = "the entry's data lies outside the archive";
    return false;
  }
  *data_offset = start;
  return true;
}

// Checks that need only the directory record come first. The size limit is tested on the declared
// size, so an oversized claim fails before anything is inflated.
ArchiveRead ZipArchive::Read(size_t index, size_t max_bytes) const {
  if (index >= entries_.size()) return Failed("no such entry");
  const Entry& entry = entries_[index];
  if (entry.zip64) return Failed("the entry uses ZIP64, which is not supported");
  if ((entry.flags & kFlagEncrypted) != 0) return Failed("the entry is encrypted");
  if (entry.method != kMethodStored && entry.method != kMethodDeflated) {
    return Failed("the entry's compression method " + std::to_string(entry.method) + " is not supported");
  }
  if (entry.size > max_bytes) {
    return Failed("the entry's " + std::to_string(entry.size) + " bytes are over the limit of " +
                  std::to_string(max_bytes));
  }
  size_t start = 0;
  std::string error;
  if (!LocateData(entry, &start, &error)) return Failed(std::move(error));
  const std::string_view data = bytes_.substr(start, static_cast<size_t>(entry.compressed_size));
  const size_t size = static_cast<size_t>(entry.size);
  ArchiveRead read;
  if (entry.method == kMethodStored) {
    // A stored entry's compressed and plain sizes must be equal.
    if (data.size() != size) return Failed("the stored entry's sizes differ");
    read.bytes.emplace(data);
  } else {
    read = Inflate(data, size);
    // The inflater's error message is passed back as it is.
    if (!read.bytes) return read;
  }
  // Sizes are 32-bit fields here (ZIP64 is refused), so one call covers the entry.
  const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(read.bytes->data()), static_cast<uInt>(read.bytes->size()));
  if (crc != entry.crc) return Failed("the entry's CRC-32 does not match its data");
  return read;
}

// Null or empty input is refused before any parsing. On success the caller owns the reader, and
// its bytes must outlive it.
ArchiveOpen OpenArchive(const void* data, size_t size) {
  if (data == nullptr || size == 0) return {nullptr, "the archive is empty"};
  auto archive = std::make_unique<ZipArchive>();
  if (!archive->Open(std::string_view(static_cast<const char*>(data), size))) return {nullptr, archive->error()};
  return {std::move(archive), {}};
}

}  // namespace ui
