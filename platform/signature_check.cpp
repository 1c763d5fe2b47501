/*
 * Decides whether a downloaded program may run, in three passes that stop at the first failure.
 * First the headers and the signature's claims are parsed without crypto. Then the bytes on disk
 * are digested and compared with the signed digest. Last, the system crypto verifies the signature
 * and its signer against the pinned certificate. The one ProgramFile opened at the start is read
 * by every pass, and each outcome comes back as a verdict with a one-sentence detail.
 */
#include "platform/signature_check.h"

#include <algorithm>
#include <vector>

#include "platform/authenticode_content.h"
#include "platform/pe_signature_layout.h"
#include "platform/signature_backend.h"

namespace platform {

namespace {

SignatureCheck Verdict(SignatureVerdict verdict, std::string detail) {
  return SignatureCheck{verdict, std::move(detail)};
}

// The Authenticode image digest: the whole file up to the certificate table,
// without the checksum field and the table's directory entry.
bool ImageDigest(SignatureCrypto& crypto, const ProgramFile& file, const PeSignatureLayout& layout,
                 DigestAlgorithm algorithm, std::vector<uint8_t>& digest) {
  // Half-open ranges that skip the 4-byte checksum and the 8-byte directory entry. With checksum
  // 216 and directory_entry 280, the reads cover bytes 0–215, 220–279, and 288 up to table_offset.
  // An empty range is skipped by the while test.
  const std::pair<uint64_t, uint64_t> ranges[] = {
      {0, layout.checksum},
      {layout.checksum + 4, layout.directory_entry},
      {layout.directory_entry + 8, layout.table_offset},
  };
  std::unique_ptr<DigestRun> run = crypto.StartDigest(algorithm);
  if (!run) return false;
  // Reading in 1 MiB pieces keeps memory bounded: a 2.5 MiB range is read as chunks of 1, 1 and
  // 0.5 MiB.
  std::vector<uint8_t> buffer(1024 * 1024);
  for (auto [offset, end] : ranges) {
    while (offset < end) {
      const size_t chunk = static_cast<size_t>(std::min<uint64_t>(buffer.size(), end - offset));
      const std::span<uint8_t> part = std::span(buffer).first(chunk);
      if (!file.ReadAt(offset, part) || !run->Update(part)) return false;
      offset += chunk;
    }
  }
  return run->Finish(digest);
}

}  // namespace

SignatureCheck CheckProgramSignature(const std::string& path, std::string_view publisher_pem) {
  // Pass 1: the file's layout and the signature's claims, parsed without crypto.
  ProgramFile file(path);
  const int64_t size = file.RegularFileSize();
  if (size < 0) return Verdict(SignatureVerdict::kUnreadable, "the file cannot be opened");
  // Reads at most kPeHeadBytes, and fewer for a shorter file, so a tiny file reaches the layout
  // parser instead of failing this read.
  std::vector<uint8_t> head(std::min<uint64_t>(static_cast<uint64_t>(size), kPeHeadBytes));
  if (!file.ReadAt(0, head)) return Verdict(SignatureVerdict::kUnreadable, "the file cannot be read");
  const PeSignatureLayout layout = ReadPeSignatureLayout(head, static_cast<uint64_t>(size));
  switch (layout.status) {
    case PeSignatureLayout::Status::kNotAProgram:
      return Verdict(SignatureVerdict::kNotAProgram, "not a Windows program: " + layout.problem);
    case PeSignatureLayout::Status::kUnsigned:
      return Verdict(SignatureVerdict::kUnsigned, "the program is not signed");
    case PeSignatureLayout::Status::kMalformed:
      return Verdict(SignatureVerdict::kMalformed, layout.problem);
    case PeSignatureLayout::Status::kSigned: break;
  }
  std::vector<uint8_t> table(layout.table_size);
  if (!file.ReadAt(layout.table_offset, table)) {
    return Verdict(SignatureVerdict::kUnreadable, "the certificate table cannot be read");
  }
  std::string problem;
  // signature views bytes inside table, which must stay alive until VerifySigner in pass 3. An
  // empty view means the table could not be parsed, and problem says why.
  const std::span<const uint8_t> signature = SignatureInCertificateTable(table, problem);
  if (signature.empty()) return Verdict(SignatureVerdict::kMalformed, problem);
  const AuthenticodeContent content = ReadAuthenticodeContent(signature);
  if (!content.ok) return Verdict(SignatureVerdict::kMalformed, content.problem);

  // Pass 2: the digest of what is on disk against the one that was signed.
  std::unique_ptr<SignatureCrypto> crypto = SignatureCrypto::Open();
  // Checked only after pass 1, so unsigned files and non-programs still get their own verdict
  // where the crypto library is missing.
  if (!crypto) return Verdict(SignatureVerdict::kNoCryptoLibrary, "the crypto library is not available");
  // An empty, oversized or unparsable pin is refused before any digesting, so no verdict can be
  // trusted without a publisher.
  if (publisher_pem.empty() || publisher_pem.size() > kMaxPublisherPem || !crypto->SetPublisher(publisher_pem)) {
    return Verdict(SignatureVerdict::kNoPublisher, "no publisher certificate is pinned");
  }
  std::vector<uint8_t> digest;
  if (!ImageDigest(*crypto, file, layout, content.algorithm, digest)) {
    return Verdict(SignatureVerdict::kUnreadable, "the program could not be read to the end");
  }
  // The four-iterator equal also fails when the lengths differ.
  if (!std::equal(digest.begin(), digest.end(), content.image_digest.begin(), content.image_digest.end())) {
    return Verdict(SignatureVerdict::kDigestMismatch, "the program was changed after it was signed");
  }

  // Pass 3: the signature itself, and who made it.
  return crypto->VerifySigner(signature, content.signed_content);
}

}  // namespace platform
