/*
 * Writes ZIP archives in memory. For each entry, the local header, name and data are appended to
 * the output, while the matching central directory record is built in a second string. The two
 * records share one 26-byte block of fields. After the entries, the directory and an end record
 * pointing back at it are appended. The optional size and CRC overrides are copied into both
 * records, and Put16 and Put32 overwrite single fields of a finished archive.
 */
#include "ui/resources/zip_writer.h"

#include <zlib.h>

namespace ui {

namespace {

std::string RawDeflate(const std::string& content) {
  z_stream stream{};
  // Raw deflate with negative window bits, matching what ZipArchive inflates.
  deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  // deflateBound gives enough room for one Z_FINISH call to write the whole stream.
  std::string out(deflateBound(&stream, static_cast<uLong>(content.size())), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(content.data()));
  stream.avail_in = static_cast<uInt>(content.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

// Little-endian: low byte first.
void Append16(std::string& out, uint16_t value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>(value >> 8));
}

void Append32(std::string& out, uint32_t value) {
  Append16(out, static_cast<uint16_t>(value & 0xFFFF));
  Append16(out, static_cast<uint16_t>(value >> 16));
}

}  // namespace

// Overwrites in place, so both bytes must already exist.
void Put16(std::string& bytes, size_t at, uint16_t value) {
  bytes[at] = static_cast<char>(value & 0xFF);
  bytes[at + 1] = static_cast<char>(value >> 8);
}

void Put32(std::string& bytes, size_t at, uint32_t value) {
  Put16(bytes, at, static_cast<uint16_t>(value & 0xFFFF));
  Put16(bytes, at + 2, static_cast<uint16_t>(value >> 16));
}

std::string BuildZip(const std::vector<ZipEntry>& entries, const std::string& comment) {
  std::string out;
  std::string directory;
  for (const ZipEntry& entry : entries) {
    const std::string data = entry.deflate ? RawDeflate(entry.content) : entry.content;
    const uint16_t method = entry.deflate ? 8 : 0;
    // The CRC covers the plain content, not the deflated data, unless a test supplies its own.
    const uint32_t crc = entry.declared_crc.value_or(static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(entry.content.data()), static_cast<uInt>(entry.content.size()))));
    // Only the declared plain size can be overridden. The compressed size written is always the
    // real data length.
    const uint32_t size = entry.declared_size.value_or(static_cast<uint32_t>(entry.content.size()));
    // The local header starts wherever the output currently ends.
    const uint32_t offset = static_cast<uint32_t>(out.size());
    // The fields the local header and the directory record share, from "version needed" on.
    std::string common;
    // These fields total 2+2+2+4+4+4+4+2+2 = 26 bytes. With a 4-byte signature the local header is
    // 30 bytes, and with the fields around it the directory record is 46 bytes.
    Append16(common, 20);
    Append16(common, entry.flags);
    Append16(common, method);
    Append32(common, 0x00210000);  // time and date: 1980-01-01 00:00
    Append32(common, crc);
    Append32(common, static_cast<uint32_t>(data.size()));
    Append32(common, size);
    Append16(common, static_cast<uint16_t>(entry.name.size()));
    Append16(common, 0);  // extra field

    Append32(out, 0x04034b50);
    out += common;
    out += entry.name;
    out += data;

    Append32(directory, 0x02014b50);
    Append16(directory, 20);  // made by
    directory += common;
    Append16(directory, 0);  // comment
    Append16(directory, 0);  // disk
    Append16(directory, 0);  // internal attributes
    Append32(directory, entry.external_attributes);
    Append32(directory, offset);
    directory += entry.name;
  }
  // The directory starts right after the last entry's data.
  const uint32_t directory_offset = static_cast<uint32_t>(out.size());
  out += directory;
  Append32(out, 0x06054b50);
  Append16(out, 0);
  Append16(out, 0);
  // The entries on this disk and the total are the same 16-bit count.
  Append16(out, static_cast<uint16_t>(entries.size()));
  Append16(out, static_cast<uint16_t>(entries.size()));
  Append32(out, static_cast<uint32_t>(directory.size()));
  Append32(out, directory_offset);
  Append16(out, static_cast<uint16_t>(comment.size()));
  out += comment;
  return out;
}

}  // namespace ui
