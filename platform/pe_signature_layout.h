#pragma once

#include <cstdint>
#include <span>
#include <string>

// Where a Windows program (PE image) keeps its Authenticode signature, and which
// bytes its image digest covers. Pure byte parsing, every offset checked against
// the file: the file comes from the network and may be built to mislead.
namespace platform {

// The bytes the program must start with for the layout to be read.
inline constexpr size_t kPeHeadBytes = 4096;
// A larger certificate table is refused rather than read into memory.
inline constexpr uint64_t kMaxCertificateTable = 1024 * 1024;

struct PeSignatureLayout {
  enum class Status { kSigned, kUnsigned, kNotAProgram, kMalformed };
  Status status = Status::kNotAProgram;
  std::string problem;  // what is wrong, when the status is not kSigned/kUnsigned
  // The image digest covers [0, checksum), [checksum + 4, directory_entry),
  // [directory_entry + 8, table_offset): the checksum field, the certificate
  // table's directory entry and the table itself are left out.
  uint64_t checksum = 0;
  uint64_t directory_entry = 0;
  uint64_t table_offset = 0;
  uint64_t table_size = 0;
};

// Reads the headers in `head` (the first kPeHeadBytes of the file, or all of a
// shorter one). A signed layout's table lies wholly inside the file and ends it.
PeSignatureLayout ReadPeSignatureLayout(std::span<const uint8_t> head, uint64_t file_size);

// The PKCS#7 signature inside a certificate table (its first WIN_CERTIFICATE,
// revision 2, type PKCS#7 signed data). Empty, with `problem` set, when the table
// is malformed or carries anything but zero padding after that entry.
std::span<const uint8_t> SignatureInCertificateTable(std::span<const uint8_t> table,
                                                     std::string& problem);

}  // namespace platform
