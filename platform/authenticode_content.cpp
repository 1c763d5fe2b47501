/*
 * Walks a DER PKCS#7 signature in three passes, each opening one nesting level with a new
 * DerReader over the previous reader's contents, and returns the signed program digest with its
 * algorithm or a problem text. A failed read yields an empty span, so a reader built over it fails
 * on its first read; this lets each pass check only some readers' failed flags.
 */
#include "platform/authenticode_content.h"

#include <algorithm>
#include <array>

namespace platform {

namespace {

constexpr uint8_t kTagInteger = 0x02;
constexpr uint8_t kTagOctetString = 0x04;
constexpr uint8_t kTagOid = 0x06;
constexpr uint8_t kTagSequence = 0x30;
constexpr uint8_t kTagSet = 0x31;
constexpr uint8_t kTagExplicit0 = 0xA0;

constexpr uint8_t kOidSignedData[] = {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x07, 0x02};
constexpr uint8_t kOidSpcIndirectData[] = {0x2B, 0x06, 0x01, 0x04, 0x01, 0x82, 0x37, 0x02, 0x01, 0x04};

// Pairs the contents of a digest algorithm's OID element with its enum value.
struct KnownDigest {
  std::span<const uint8_t> oid;
  DigestAlgorithm algorithm;
};
constexpr uint8_t kOidSha1[] = {0x2B, 0x0E, 0x03, 0x02, 0x1A};
constexpr uint8_t kOidSha256[] = {0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x02, 0x01};
constexpr uint8_t kOidSha384[] = {0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x02, 0x02};
constexpr uint8_t kOidSha512[] = {0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x02, 0x03};
constexpr std::array<KnownDigest, 4> kKnownDigests = {{
    {kOidSha1, DigestAlgorithm::kSha1},
    {kOidSha256, DigestAlgorithm::kSha256},
    {kOidSha384, DigestAlgorithm::kSha384},
    {kOidSha512, DigestAlgorithm::kSha512},
}};

// One DER element after another inside a span. Any malformed or overlong
// element stops the reader for good: every later read fails too.
class DerReader {
 public:
  explicit DerReader(std::span<const uint8_t> bytes) : rest_(bytes) {}

  // The next element's contents when its tag is `tag`; empty and failed otherwise.
  std::span<const uint8_t> Read(uint8_t tag) {
    // Fewer than two bytes cannot hold a tag and a short length, so this also stops an exhausted
    // reader.
    if (failed_ || rest_.size() < 2 || rest_[0] != tag) return Failed();
    size_t header = 2;
    uint64_t length = rest_[1];
    if (length & 0x80) {
      // Long form: one to four length bytes; 0x80 alone (indefinite) is not DER.
      const size_t count = length & 0x7F;
      if (count == 0 || count > 4 || rest_.size() < 2 + count) return Failed();
      length = 0;
      // Example: 30 82 01 00 gives count 2, length 256 and a four-byte header.
      for (size_t i = 0; i < count; ++i) length = length << 8 | rest_[2 + i];
      header += count;
    }
    // Subtracting instead of adding keeps a four-byte length from overflowing; the earlier size
    // checks ensure rest_ holds at least header bytes.
    if (length > rest_.size() - header) return Failed();
    std::span<const uint8_t> contents = rest_.subspan(header, length);
    // Steps past the whole element, so the next Read sees its sibling.
    rest_ = rest_.subspan(header + length);
    return contents;
  }
  bool failed() const { return failed_; }
  std::span<const uint8_t> rest() const { return rest_; }

 private:
  // Clearing rest_ makes every later Read fail at the size check.
  std::span<const uint8_t> Failed() {
    failed_ = true;
    rest_ = {};
    return {};
  }

  std::span<const uint8_t> rest_;
  bool failed_ = false;
};

// Needs equal lengths as well as bytes, so the empty span of a failed read never equals a known
// identifier.
bool Same(std::span<const uint8_t> a, std::span<const uint8_t> b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

AuthenticodeContent Problem(std::string text) {
  AuthenticodeContent content;
  content.problem = std::move(text);
  return content;
}

}  // namespace

size_t DigestLength(DigestAlgorithm algorithm) {
  switch (algorithm) {
    case DigestAlgorithm::kSha1: return 20;
    case DigestAlgorithm::kSha256: return 32;
    case DigestAlgorithm::kSha384: return 48;
    case DigestAlgorithm::kSha512: return 64;
    case DigestAlgorithm::kUnknown: break;
  }
  return 0;
}

AuthenticodeContent ReadAuthenticodeContent(std::span<const uint8_t> pkcs7) {
  // Pass 1: ContentInfo { signedData, [0] SignedData }, then at most the zero
  // padding that aligns the certificate entry: no bytes beside the signature.
  DerReader whole(pkcs7);
  DerReader outer(whole.Read(kTagSequence));
  const std::span<const uint8_t> after = whole.rest();
  // Up to seven zero bytes pass; eight bytes or any nonzero byte fail. If the first Read failed,
  // rest is empty and passes here, and the empty outer reader fails below.
  if (after.size() >= 8 || !std::all_of(after.begin(), after.end(), [](uint8_t b) { return b == 0; })) {
    return Problem("the certificate entry holds more than its signature");
  }
  const bool is_signed_data = Same(outer.Read(kTagOid), kOidSignedData);
  // Not checked itself: if either read fails, signed_data is empty and its first read in pass 2
  // fails.
  DerReader signed_data(DerReader(outer.Read(kTagExplicit0)).Read(kTagSequence));
  if (outer.failed() || !is_signed_data) return Problem("the signature is not PKCS#7 signed data");

  // Pass 2: SignedData { version, digestAlgorithms, contentInfo, ... }.
  signed_data.Read(kTagInteger);
  signed_data.Read(kTagSet);
  DerReader content_info(signed_data.Read(kTagSequence));
  const bool is_indirect = Same(content_info.Read(kTagOid), kOidSpcIndirectData);
  DerReader explicit_content(content_info.Read(kTagExplicit0));
  std::span<const uint8_t> indirect = explicit_content.Read(kTagSequence);
  if (signed_data.failed() || content_info.failed() || explicit_content.failed() || !is_indirect) {
    return Problem("the signature does not sign a program digest");
  }

  // Pass 3: SpcIndirectDataContent { data, DigestInfo { algorithm, digest } }.
  DerReader fields(indirect);
  fields.Read(kTagSequence);
  DerReader digest_info(fields.Read(kTagSequence));
  DerReader algorithm(digest_info.Read(kTagSequence));
  std::span<const uint8_t> algorithm_oid = algorithm.Read(kTagOid);
  // A failed read leaves digest empty, which the length check rejects for every known algorithm.
  std::span<const uint8_t> digest = digest_info.Read(kTagOctetString);
  if (fields.failed() || digest_info.failed() || algorithm.failed()) {
    return Problem("the signed program digest cannot be read");
  }
  AuthenticodeContent content;
  // The identifiers all differ, so at most one matches; no match leaves kUnknown.
  for (const KnownDigest& known : kKnownDigests) {
    if (Same(algorithm_oid, known.oid)) content.algorithm = known.algorithm;
  }
  if (content.algorithm == DigestAlgorithm::kUnknown) {
    return Problem("the signature uses a digest algorithm this program does not know");
  }
  if (digest.size() != DigestLength(content.algorithm)) {
    return Problem("the signed program digest has the wrong length");
  }
  content.ok = true;
  // These spans point into pkcs7, which must outlive their use.
  content.signed_content = indirect;
  content.image_digest = digest;
  return content;
}

}  // namespace platform
