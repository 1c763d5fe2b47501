/*
 * Parses a PE image's headers in three bounded passes, from the DOS header to the PE signature,
 * from the file header to the optional header, and from the optional header to the certificate
 * table's directory entry. Each offset is checked against the bytes in hand before it is read. The
 * result records where the checksum, that entry and the table lie, so a digest can skip them.
 * SignatureInCertificateTable then takes the table's bytes and strips its single WIN_CERTIFICATE
 * header to expose the PKCS#7 data.
 */
#include "platform/pe_signature_layout.h"

#include <algorithm>

namespace platform {

namespace {

constexpr uint16_t kPe32Magic = 0x10B;
constexpr uint16_t kPe32PlusMagic = 0x20B;
constexpr uint32_t kCertificateTableIndex = 4;
constexpr uint16_t kWinCertRevision2 = 0x0200;
constexpr uint16_t kWinCertTypePkcsSignedData = 0x0002;
constexpr size_t kWinCertHeader = 8;

// These readers do no bounds checks of their own; every caller first proves that at + 2 or at + 4
// fits the span.
uint16_t Le16(std::span<const uint8_t> b, uint64_t at) { return b[at] | b[at + 1] << 8; }
uint32_t Le32(std::span<const uint8_t> b, uint64_t at) {
  return static_cast<uint32_t>(Le16(b, at)) | static_cast<uint32_t>(Le16(b, at + 2)) << 16;
}

PeSignatureLayout Fail(PeSignatureLayout::Status status, std::string problem) {
  PeSignatureLayout layout;
  layout.status = status;
  layout.problem = std::move(problem);
  return layout;
}

}  // namespace

PeSignatureLayout ReadPeSignatureLayout(std::span<const uint8_t> head, uint64_t file_size) {
  using Status = PeSignatureLayout::Status;
  // Caps head at the smallest of its size, file_size and kPeHeadBytes, so an offset checked
  // against head.size() also lies inside the file: a 300-byte file in a 4096-byte buffer is read
  // as 300 bytes.
  head = head.first(std::min<uint64_t>(head.size(), std::min<uint64_t>(file_size, kPeHeadBytes)));
  if (head.size() < 0x40 || head[0] != 'M' || head[1] != 'Z') {
    return Fail(Status::kNotAProgram, "no DOS header");
  }
  // Pass 1: the PE signature and file header that the DOS header points to.
  const uint64_t pe = Le32(head, 0x3C);
  // The 4-byte signature and the 20-byte file header come before the optional header. The sum is
  // taken in 64 bits, so a huge offset cannot wrap past the size check.
  const uint64_t optional = pe + 4 + 20;
  if (optional > head.size() || head[pe] != 'P' || head[pe + 1] != 'E' || head[pe + 2] != 0 ||
      head[pe + 3] != 0) {
    return Fail(Status::kNotAProgram, "no PE header");
  }
  const uint64_t optional_size = Le16(head, pe + 4 + 16);
  const uint64_t optional_end = optional + optional_size;
  // At least two bytes are needed to read the magic below.
  if (optional_size < 2 || optional_end > head.size()) {
    return Fail(Status::kNotAProgram, "the optional header does not fit the headers");
  }
  // Pass 2: the optional header's checksum and data directories (both formats
  // keep the checksum at 64; the directories follow the count).
  const uint16_t magic = Le16(head, optional);
  if (magic != kPe32Magic && magic != kPe32PlusMagic) {
    return Fail(Status::kNotAProgram, "unknown optional header format");
  }
  // The directory count lies 16 bytes later in PE32+. With the optional header at 0x98, a PE32
  // count is read at 0xF4.
  const uint64_t count_at = optional + (magic == kPe32Magic ? 92 : 108);
  if (count_at + 4 > optional_end) return Fail(Status::kNotAProgram, "the optional header is cut short");
  const uint64_t directories = count_at + 4;
  // Each directory is 8 bytes (offset, size); the certificate table is entry 4, which starts 32
  // bytes in.
  const uint64_t entry = directories + 8 * kCertificateTableIndex;
  // Too few directories, or an entry outside the declared optional header, leaves the image unable
  // to declare a table, so it counts as unsigned rather than malformed.
  if (Le32(head, count_at) <= kCertificateTableIndex || entry + 8 > optional_end) {
    return Fail(Status::kUnsigned, "");
  }
  PeSignatureLayout layout;
  layout.checksum = optional + 64;
  layout.directory_entry = entry;
  layout.table_offset = Le32(head, entry);
  layout.table_size = Le32(head, entry + 4);
  // An all-zero entry is returned as unsigned, with the checksum and entry offsets still filled
  // in.
  if (layout.table_offset == 0 && layout.table_size == 0) {
    layout.status = Status::kUnsigned;
    return layout;
  }
  // Pass 3: the table. It ends the file, so no byte outside it escapes the digest.
  if (layout.table_offset < optional_end || layout.table_offset % 8 != 0 ||
      layout.table_size < kWinCertHeader || layout.table_size > kMaxCertificateTable ||
      layout.table_offset + layout.table_size != file_size) {
    return Fail(Status::kMalformed, "the certificate table does not end the file");
  }
  layout.status = Status::kSigned;
  return layout;
}

std::span<const uint8_t> SignatureInCertificateTable(std::span<const uint8_t> table,
                                                     std::string& problem) {
  if (table.size() < kWinCertHeader) {
    problem = "the certificate table is too short";
    return {};
  }
  const uint64_t length = Le32(table, 0);
  // The length includes the 8-byte header, so a length of exactly 8 carries no signature and is
  // refused.
  if (length <= kWinCertHeader || length > table.size()) {
    problem = "the certificate entry does not fit its table";
    return {};
  }
  if (Le16(table, 4) != kWinCertRevision2 || Le16(table, 6) != kWinCertTypePkcsSignedData) {
    problem = "the certificate entry is not a PKCS#7 signature";
    return {};
  }
  // A second entry, or anything but padding, would be bytes nobody verified.
  if (!std::all_of(table.begin() + length, table.end(), [](uint8_t b) { return b == 0; })) {
    problem = "the certificate table carries more than one signature";
    return {};
  }
  // The span aliases the caller's buffer and is valid only as long as that buffer is.
  return table.subspan(kWinCertHeader, length - kWinCertHeader);
}

}  // namespace platform
