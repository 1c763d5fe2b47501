/*
 * Gives the signature check its crypto through the CryptoLibrary that SignatureCrypto::Open loads,
 * and Open returns null when that library is not there. OpenSslCrypto keeps the publisher
 * certificate parsed by SetPublisher, and VerifySigner compares the signer against it, so
 * SetPublisher has to come first. StartDigest hands out OpenSslDigest runs: the caller feeds bytes
 * with Update, then calls Finish once. VerifySigner decodes a DER PKCS#7 signature and requires
 * exactly one signer. It checks the content against the signature without building a chain, then
 * trusts the signer only if it is the publisher's certificate or one the publisher issued and
 * signed.
 */
#include <memory>

#include "platform/posix/crypto_library.h"
#include "platform/signature_backend.h"

// The signature check's crypto over libcrypto, loaded with the first check.
namespace platform {

namespace {

// A kUnknown or any unlisted value gives nullptr, which StartDigest turns into a failed start.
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

// Owns its context and frees it through the library on destruction; the CryptoLibrary it refers to
// must outlive it.
class OpenSslDigest : public DigestRun {
 public:
  OpenSslDigest(const CryptoLibrary& crypto, EVP_MD_CTX* context) : crypto_(crypto), context_(context) {}
  ~OpenSslDigest() override { crypto_.md_ctx_free(context_); }

  bool Update(std::span<const uint8_t> bytes) override {
    return crypto_.digest_update(context_, bytes.data(), bytes.size()) == 1;
  }
  bool Finish(std::vector<uint8_t>& digest) override {
    // The vector is sized for the largest digest so the final call always has room, then shrunk to
    // the length it reports; for SHA-256 that is 32 bytes.
    digest.resize(EVP_MAX_MD_SIZE);
    unsigned int length = 0;
    if (crypto_.digest_final(context_, digest.data(), &length) != 1) return false;
    digest.resize(length);
    return true;
  }

 private:
  const CryptoLibrary& crypto_;
  EVP_MD_CTX* context_;
};

class OpenSslCrypto : public SignatureCrypto {
 public:
  // The publisher starts empty, with the library's x509_free as its deleter.
  explicit OpenSslCrypto(const CryptoLibrary& crypto) : crypto_(crypto), publisher_(nullptr, crypto.x509_free) {}
  // The error queue is per thread and would otherwise keep this check's failures.
  ~OpenSslCrypto() override { crypto_.err_clear_error(); }

  bool SetPublisher(std::string_view pem) override {
    std::unique_ptr<BIO, decltype(CryptoLibrary::bio_free)> bio(
        crypto_.bio_new_mem_buf(pem.data(), static_cast<int>(pem.size())), crypto_.bio_free);
    // When the PEM does not parse, reset(nullptr) drops any earlier publisher and the call returns
    // false.
    if (bio) publisher_.reset(crypto_.pem_read_bio_x509(bio.get(), nullptr, nullptr, nullptr));
    return publisher_ != nullptr;
  }

  std::unique_ptr<DigestRun> StartDigest(DigestAlgorithm algorithm) override {
    const EVP_MD* md = DigestOf(crypto_, algorithm);
    EVP_MD_CTX* context = md != nullptr ? crypto_.md_ctx_new() : nullptr;
    if (context == nullptr) return nullptr;
    // The run is made before init so that a failed init frees the context through the run's
    // destructor.
    auto run = std::make_unique<OpenSslDigest>(crypto_, context);
    if (crypto_.digest_init(context, md, nullptr) != 1) return nullptr;
    return run;
  }

  SignatureCheck VerifySigner(std::span<const uint8_t> signature, std::span<const uint8_t> content) override {
    const unsigned char* cursor = signature.data();
    std::unique_ptr<PKCS7, decltype(crypto_.pkcs7_free)> p7(
        crypto_.d2i_pkcs7(nullptr, &cursor, static_cast<long>(signature.size())), crypto_.pkcs7_free);
    if (!p7) return {SignatureVerdict::kMalformed, "the signature cannot be decoded"};
    auto* signer_infos = reinterpret_cast<const OPENSSL_STACK*>(crypto_.pkcs7_get_signer_info(p7.get()));
    // A missing signer list, zero signers or two or more signers are all treated as malformed.
    if (signer_infos == nullptr || crypto_.stack_count(signer_infos) != 1) {
      return {SignatureVerdict::kMalformed, "the signature does not have exactly one signer"};
    }
    std::unique_ptr<BIO, decltype(crypto_.bio_free)> data(
        crypto_.bio_new_mem_buf(content.data(), static_cast<int>(content.size())), crypto_.bio_free);
    // The chain is not built from the system's store: the pin below is the trust.
    if (!data || crypto_.pkcs7_verify(p7.get(), nullptr, nullptr, data.get(), nullptr,
                                      PKCS7_BINARY | PKCS7_NOVERIFY) != 1) {
      return {SignatureVerdict::kBadSignature, "the signature does not verify"};
    }
    // The signer stack returned here is freed below with stack_free, but the certificates in it
    // are not freed there.
    auto* signers = reinterpret_cast<OPENSSL_STACK*>(crypto_.pkcs7_get0_signers(p7.get(), nullptr, 0));
    X509* signer = signers != nullptr && crypto_.stack_count(signers) == 1
                       ? static_cast<X509*>(crypto_.stack_value(signers, 0))
                       : nullptr;
    X509* publisher = publisher_.get();
    // Pinned means the signer certificate compares equal to the publisher's.
    const bool pinned = signer != nullptr && crypto_.x509_cmp(signer, publisher) == 0;
    // Issued means the publisher is named as the signer's issuer and the publisher's public key
    // verifies the signer certificate; this is skipped when the signer is already pinned.
    const bool issued = signer != nullptr && !pinned &&
                        crypto_.x509_check_issued(publisher, signer) == X509_V_OK &&
                        crypto_.x509_verify(signer, crypto_.x509_get0_pubkey(publisher)) == 1;
    if (signers != nullptr) crypto_.stack_free(signers);
    if (!pinned && !issued) return {SignatureVerdict::kUntrustedSigner, "the program was signed by another publisher"};
    return {SignatureVerdict::kTrusted,
            pinned ? "signed by the publisher" : "signed by a certificate the publisher issued"};
  }

 private:
  const CryptoLibrary& crypto_;
  std::unique_ptr<X509, decltype(CryptoLibrary::x509_free)> publisher_;
};

}  // namespace

std::unique_ptr<SignatureCrypto> SignatureCrypto::Open() {
  const CryptoLibrary* crypto = CryptoLibrary::Get();
  if (crypto == nullptr) return nullptr;
  return std::make_unique<OpenSslCrypto>(*crypto);
}

}  // namespace platform
