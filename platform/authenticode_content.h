#pragma once

#include <cstdint>
#include <span>
#include <string>

// What an Authenticode signature says about the program it signs: the digest
// algorithm and the image digest inside its SpcIndirectDataContent. Pure DER
// parsing of hostile bytes; every length is checked against its container.
namespace platform {

enum class DigestAlgorithm { kUnknown, kSha1, kSha256, kSha384, kSha512 };

struct AuthenticodeContent {
  bool ok = false;
  std::string problem;  // what is wrong, when not ok
  // The bytes the PKCS#7 signature covers: the SpcIndirectDataContent without
  // its own tag and length (what the signed "messageDigest" attribute digests).
  std::span<const uint8_t> signed_content;
  DigestAlgorithm algorithm = DigestAlgorithm::kUnknown;
  std::span<const uint8_t> image_digest;
};

// Reads a DER PKCS#7 ContentInfo: signed data whose content is of the type
// SpcIndirectDataContent (1.3.6.1.4.1.311.2.1.4). The spans point into `pkcs7`.
AuthenticodeContent ReadAuthenticodeContent(std::span<const uint8_t> pkcs7);

// The digest's length in bytes; 0 for kUnknown.
size_t DigestLength(DigestAlgorithm algorithm);

}  // namespace platform
