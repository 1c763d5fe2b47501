// Feeds arbitrary bytes as a whole downloaded program to the portable parsers
// of the signature check: the PE layout, the certificate table and the signed
// content. Every range they hand back must lie inside the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "platform/authenticode_content.h"
#include "platform/pe_signature_layout.h"

namespace {

bool Inside(std::span<const uint8_t> part, std::span<const uint8_t> whole) {
  return part.empty() || (part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> file(data, size);
  const platform::PeSignatureLayout layout =
      platform::ReadPeSignatureLayout(file.first(std::min(size, platform::kPeHeadBytes)), size);
  if (layout.status != platform::PeSignatureLayout::Status::kSigned) return 0;
  if (layout.checksum + 4 > layout.directory_entry || layout.directory_entry + 8 > layout.table_offset ||
      layout.table_offset + layout.table_size != size) {
    abort();
  }
  const std::span<const uint8_t> table = file.subspan(layout.table_offset, layout.table_size);
  std::string problem;
  const std::span<const uint8_t> signature = platform::SignatureInCertificateTable(table, problem);
  if (!Inside(signature, table)) abort();
  if (signature.empty()) return 0;
  const platform::AuthenticodeContent content = platform::ReadAuthenticodeContent(signature);
  if (!Inside(content.signed_content, signature) || !Inside(content.image_digest, content.signed_content)) {
    abort();
  }
  if (content.ok && content.image_digest.size() != platform::DigestLength(content.algorithm)) abort();
  return 0;
}
