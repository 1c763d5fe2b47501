/*
 * Checks a PE program's Authenticode signature against a pinned publisher certificate in three
 * passes. Check first reads the file's layout, the certificate table and the signature's claimed
 * image digest without crypto. It then hashes the file with the libcrypto functions from
 * CryptoLibrary and compares the two digests. Only then does it verify the PKCS#7 signature and
 * match its signer to the pin. Each pass stops at its first problem and returns a SignatureCheck
 * with a verdict and a short reason. CheckProgramSignature wraps Check and clears libcrypto's
 * per-thread error queue afterwards.
 */
#include "platform/signature_check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/authenticode_content.h"
#include "platform/pe_signature_layout.h"
#include "platform/posix/crypto_library.h"

namespace platform {

namespace {

class File {
 public:
  // O_NOFOLLOW refuses a symbolic link as the last path component. A failed open leaves fd_ at -1,
  // which RegularFileSize reports as -1, so Check stops before any read.
  explicit File(const std::string& path)
      : fd_(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY)) {}
  ~File() {
    if (fd_ >= 0) close(fd_);
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // The size of a regular file; -1 for anything else or an unopened file.
  int64_t RegularFileSize() const {
    struct stat status;
    // fstat on the open descriptor, so the size belongs to the same file that is read later.
    if (fd_ < 0 || fstat(fd_, &status) != 0 || !S_ISREG(status.st_mode)) return -1;
    return status.st_size;
  }
  // Exactly `buffer.size()` bytes from `offset`, or false.
  bool ReadAt(uint64_t offset, std::span<uint8_t> buffer) const {
    size_t done = 0;
    while (done < buffer.size()) {
      const ssize_t n = pread(fd_, buffer.data() + done, buffer.size() - done,
                              static_cast<off_t>(offset + done));
      // A return of 0 is end of file: a file shorter than the requested range gives false instead
      // of looping forever.
      if (n <= 0) return false;
      done += static_cast<size_t>(n);
    }
    return true;
  }

 private:
  int fd_;
};

SignatureCheck Verdict(SignatureVerdict verdict, std::string detail) {
  return SignatureCheck{verdict, std::move(detail)};
}

// Only these four algorithms are mapped; kUnknown gives null, which is passed on to ImageDigest.
const EVP_MD* DigestOf(const CryptoLibrary& crypto, DigestAlgorithm algorithm) {
  switch (algorithm) {
    case DigestAlgorithm::kSha1: return crypto.sha1();
    case DigestAlgorithm::kSha256: return crypto.sha256();
    case DigestAlgorithm::kSha384: return crypto.sha384();
    case DigestAlgorithm::kSha512: return crypto.sha512();
    case DigestAlgorithm::kUnknown: break;
  }
  return nullptr;
}

// The Authenticode image digest: the whole file up to the certificate table,
// without the checksum field and the table's directory entry.
bool ImageDigest(const CryptoLibrary& crypto, const File& file, const PeSignatureLayout& layout,
                 const EVP_MD* md, std::vector<uint8_t>& digest) {
  // Skips the 4-byte checksum and the 8-byte directory entry. With the checksum at 216, the entry
  // at 296 and the table at 9000, bytes 0–215, 220–295 and 304–8999 are hashed. A range whose end
  // is not past its start adds nothing.
  const std::pair<uint64_t, uint64_t> ranges[] = {
      {0, layout.checksum},
      {layout.checksum + 4, layout.directory_entry},
      {layout.directory_entry + 8, layout.table_offset},
  };
  // The context is freed through the library's own free function on every return path.
  std::unique_ptr<EVP_MD_CTX, decltype(crypto.md_ctx_free)> context(crypto.md_ctx_new(),
                                                                     crypto.md_ctx_free);
  if (!context || crypto.digest_init(context.get(), md, nullptr) != 1) return false;
  // A 1 MiB buffer is reused for each chunk, so large programs are never held in memory whole.
  std::vector<uint8_t> buffer(1024 * 1024);
  for (auto [offset, end] : ranges) {
    while (offset < end) {
      const size_t chunk = static_cast<size_t>(std::min<uint64_t>(buffer.size(), end - offset));
      if (!file.ReadAt(offset, std::span(buffer).first(chunk)) ||
          crypto.digest_update(context.get(), buffer.data(), chunk) != 1) {
        return false;
      }
      offset += chunk;
    }
  }
  // Sized for the largest digest, then trimmed to what the algorithm produced, for example 32
  // bytes for SHA-256.
  digest.resize(EVP_MAX_MD_SIZE);
  unsigned int length = 0;
  if (crypto.digest_final(context.get(), digest.data(), &length) != 1) return false;
  digest.resize(length);
  return true;
}

// The pinned certificate, or null when the PEM text holds none.
std::unique_ptr<X509, decltype(CryptoLibrary::x509_free)> ReadPublisher(const CryptoLibrary& crypto,
                                                                        std::string_view pem) {
  std::unique_ptr<X509, decltype(CryptoLibrary::x509_free)> certificate(nullptr, crypto.x509_free);
  // Empty text or text over 64 KiB gives null, which Check reports as kNoPublisher.
  if (pem.empty() || pem.size() > 64 * 1024) return certificate;
  std::unique_ptr<BIO, decltype(CryptoLibrary::bio_free)> bio(
      crypto.bio_new_mem_buf(pem.data(), static_cast<int>(pem.size())), crypto.bio_free);
  // Only the first certificate in the PEM text is read.
  if (bio) certificate.reset(crypto.pem_read_bio_x509(bio.get(), nullptr, nullptr, nullptr));
  return certificate;
}

// Verifies the PKCS#7 signature over `content` and checks its one signer
// against the publisher.
SignatureCheck VerifySigner(const CryptoLibrary& crypto, std::span<const uint8_t> signature,
                            std::span<const uint8_t> content, X509* publisher) {
  const unsigned char* cursor = signature.data();
  std::unique_ptr<PKCS7, decltype(crypto.pkcs7_free)> p7(
      crypto.d2i_pkcs7(nullptr, &cursor, static_cast<long>(signature.size())), crypto.pkcs7_free);
  if (!p7) return Verdict(SignatureVerdict::kMalformed, "the signature cannot be decoded");
  auto* signer_infos = reinterpret_cast<const OPENSSL_STACK*>(crypto.pkcs7_get_signer_info(p7.get()));
  // Exactly one signer is required, so the identity comparison below concerns one certificate.
  if (signer_infos == nullptr || crypto.stack_count(signer_infos) != 1) {
    return Verdict(SignatureVerdict::kMalformed, "the signature does not have exactly one signer");
  }
  std::unique_ptr<BIO, decltype(crypto.bio_free)> data(
      crypto.bio_new_mem_buf(content.data(), static_cast<int>(content.size())), crypto.bio_free);
  // The chain is not built from the system's store: the pin below is the trust.
  if (!data || crypto.pkcs7_verify(p7.get(), nullptr, nullptr, data.get(), nullptr,
                                   PKCS7_BINARY | PKCS7_NOVERIFY) != 1) {
    return Verdict(SignatureVerdict::kBadSignature, "the signature does not verify");
  }
  // The returned stack is owned here, but the certificates in it are not, which is why only the
  // stack is freed below.
  auto* signers = reinterpret_cast<OPENSSL_STACK*>(crypto.pkcs7_get0_signers(p7.get(), nullptr, 0));
  X509* signer = signers != nullptr && crypto.stack_count(signers) == 1
                     ? static_cast<X509*>(crypto.stack_value(signers, 0))
                     : nullptr;
  // pinned means the signer equals the publisher. issued covers one level only: the signer's
  // issuer must match the publisher, and its signature must verify with the publisher's key.
  const bool pinned = signer != nullptr && crypto.x509_cmp(signer, publisher) == 0;
  const bool issued = signer != nullptr && !pinned &&
                      crypto.x509_check_issued(publisher, signer) == X509_V_OK &&
                      crypto.x509_verify(signer, crypto.x509_get0_pubkey(publisher)) == 1;
  if (signers != nullptr) crypto.stack_free(signers);
  if (!pinned && !issued) {
    return Verdict(SignatureVerdict::kUntrustedSigner, "the program was signed by another publisher");
  }
  return Verdict(SignatureVerdict::kTrusted, pinned ? "signed by the publisher"
                                                    : "signed by a certificate the publisher issued");
}

SignatureCheck Check(const std::string& path, std::string_view publisher_pem) {
  // Pass 1: the file's layout and the signature's claims, parsed without crypto.
  File file(path);
  const int64_t size = file.RegularFileSize();
  if (size < 0) return Verdict(SignatureVerdict::kUnreadable, "the file cannot be opened");
  // Reads at most kPeHeadBytes; a smaller file is read whole.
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
  // An empty span means the table held no usable signature, and problem says why.
  const std::span<const uint8_t> signature = SignatureInCertificateTable(table, problem);
  if (signature.empty()) return Verdict(SignatureVerdict::kMalformed, problem);
  const AuthenticodeContent content = ReadAuthenticodeContent(signature);
  if (!content.ok) return Verdict(SignatureVerdict::kMalformed, content.problem);

  // Pass 2: the digest of what is on disk against the one that was signed.
  const CryptoLibrary* crypto = CryptoLibrary::Get();
  if (crypto == nullptr) return Verdict(SignatureVerdict::kNoCryptoLibrary, "libcrypto is not available");
  // A missing libcrypto is reported before a missing pin, since the pin is parsed with libcrypto.
  auto publisher = ReadPublisher(*crypto, publisher_pem);
  if (!publisher) return Verdict(SignatureVerdict::kNoPublisher, "no publisher certificate is pinned");
  std::vector<uint8_t> digest;
  if (!ImageDigest(*crypto, file, layout, DigestOf(*crypto, content.algorithm), digest)) {
    return Verdict(SignatureVerdict::kUnreadable, "the program could not be read to the end");
  }
  // The four-iterator std::equal also fails when the lengths differ, for example when the computed
  // digest is shorter than the claimed one.
  if (!std::equal(digest.begin(), digest.end(), content.image_digest.begin(), content.image_digest.end())) {
    return Verdict(SignatureVerdict::kDigestMismatch, "the program was changed after it was signed");
  }

  // Pass 3: the signature itself, and who made it.
  return VerifySigner(*crypto, signature, content.signed_content, publisher.get());
}

}  // namespace

// The verdict is computed before the queue is cleared, so clearing cannot change it.
SignatureCheck CheckProgramSignature(const std::string& path, std::string_view publisher_pem) {
  SignatureCheck check = Check(path, publisher_pem);
  // The error queue is per thread and would otherwise keep this check's failures.
  if (const CryptoLibrary* crypto = CryptoLibrary::Get()) crypto->err_clear_error();
  return check;
}

}  // namespace platform
