#include <windows.h>
#include <bcrypt.h>
#include <wincrypt.h>

#include <memory>

#include "platform/signature_backend.h"

// The signature check's crypto with the system's own libraries: bcrypt digests
// the image, crypt32 decodes the pinned certificate and verifies the PKCS#7
// signer. Trust comes from the pin alone, as on every system: the signer must
// be the pinned certificate or one it issued. The system's trust store and
// WinVerifyTrust are not asked (a publisher's own root, as the tests' is, would
// not be in it, and the pin is the stronger rule).
namespace platform {

namespace {

constexpr DWORD kEncoding = X509_ASN_ENCODING | PKCS_7_ASN_ENCODING;

const wchar_t* AlgorithmName(DigestAlgorithm algorithm) {
  switch (algorithm) {
    case DigestAlgorithm::kSha1: return BCRYPT_SHA1_ALGORITHM;
    case DigestAlgorithm::kSha256: return BCRYPT_SHA256_ALGORITHM;
    case DigestAlgorithm::kSha384: return BCRYPT_SHA384_ALGORITHM;
    case DigestAlgorithm::kSha512: return BCRYPT_SHA512_ALGORITHM;
    case DigestAlgorithm::kUnknown: break;
  }
  return nullptr;
}

class BcryptDigest : public DigestRun {
 public:
  BcryptDigest(BCRYPT_ALG_HANDLE algorithm, BCRYPT_HASH_HANDLE hash) : algorithm_(algorithm), hash_(hash) {}
  ~BcryptDigest() override {
    if (hash_ != nullptr) BCryptDestroyHash(hash_);
    BCryptCloseAlgorithmProvider(algorithm_, 0);
  }

  bool Update(std::span<const uint8_t> bytes) override {
    // The bytes arrive in chunks of at most a megabyte: they fit a ULONG.
    return BCryptHashData(hash_, const_cast<PUCHAR>(bytes.data()), static_cast<ULONG>(bytes.size()), 0) >= 0;
  }
  bool Finish(std::vector<uint8_t>& digest) override {
    DWORD length = 0;
    ULONG got = 0;
    if (BCryptGetProperty(algorithm_, BCRYPT_HASH_LENGTH, reinterpret_cast<PUCHAR>(&length), sizeof(length), &got,
                          0) < 0 ||
        length == 0 || length > 64) {
      return false;
    }
    digest.resize(length);
    return BCryptFinishHash(hash_, digest.data(), length, 0) >= 0;
  }

 private:
  BCRYPT_ALG_HANDLE algorithm_;
  BCRYPT_HASH_HANDLE hash_;
};

struct CertificateFree {
  void operator()(PCCERT_CONTEXT certificate) const { CertFreeCertificateContext(certificate); }
};
using Certificate = std::unique_ptr<const CERT_CONTEXT, CertificateFree>;

struct MessageClose {
  void operator()(HCRYPTMSG message) const { CryptMsgClose(message); }
};
struct StoreClose {
  void operator()(HCERTSTORE store) const { CertCloseStore(store, 0); }
};

bool SameCertificate(PCCERT_CONTEXT a, PCCERT_CONTEXT b) {
  return a->cbCertEncoded == b->cbCertEncoded && std::equal(a->pbCertEncoded, a->pbCertEncoded + a->cbCertEncoded,
                                                            b->pbCertEncoded);
}

// Whether `issuer` issued `subject`: the names chain, the issuer may sign
// certificates (when it says what its key may do), and its key verifies the
// subject's signature.
bool Issued(PCCERT_CONTEXT issuer, PCCERT_CONTEXT subject) {
  if (!CertCompareCertificateName(X509_ASN_ENCODING, &subject->pCertInfo->Issuer, &issuer->pCertInfo->Subject)) {
    return false;
  }
  BYTE usage = 0;
  if (CertGetIntendedKeyUsage(X509_ASN_ENCODING, issuer->pCertInfo, &usage, 1) &&
      (usage & CERT_KEY_CERT_SIGN_KEY_USAGE) == 0) {
    return false;
  }
  return CryptVerifyCertificateSignatureEx(0, X509_ASN_ENCODING, CRYPT_VERIFY_CERT_SIGN_SUBJECT_CERT,
                                           const_cast<PCERT_CONTEXT>(subject), CRYPT_VERIFY_CERT_SIGN_ISSUER_CERT,
                                           const_cast<PCERT_CONTEXT>(issuer), 0, nullptr) != 0;
}

class SystemCrypto : public SignatureCrypto {
 public:
  bool SetPublisher(std::string_view pem) override {
    DWORD size = 0;
    if (!CryptStringToBinaryA(pem.data(), static_cast<DWORD>(pem.size()), CRYPT_STRING_BASE64HEADER, nullptr, &size,
                              nullptr, nullptr) ||
        size == 0) {
      return false;
    }
    std::vector<BYTE> der(size);
    if (!CryptStringToBinaryA(pem.data(), static_cast<DWORD>(pem.size()), CRYPT_STRING_BASE64HEADER, der.data(),
                              &size, nullptr, nullptr)) {
      return false;
    }
    publisher_.reset(CertCreateCertificateContext(X509_ASN_ENCODING, der.data(), size));
    return publisher_ != nullptr;
  }

  std::unique_ptr<DigestRun> StartDigest(DigestAlgorithm algorithm) override {
    const wchar_t* name = AlgorithmName(algorithm);
    BCRYPT_ALG_HANDLE provider = nullptr;
    if (name == nullptr || BCryptOpenAlgorithmProvider(&provider, name, nullptr, 0) < 0) return nullptr;
    BCRYPT_HASH_HANDLE hash = nullptr;
    const bool created = BCryptCreateHash(provider, &hash, nullptr, 0, nullptr, 0, 0) >= 0;
    auto run = std::make_unique<BcryptDigest>(provider, created ? hash : nullptr);
    if (!created) return nullptr;
    return run;
  }

  SignatureCheck VerifySigner(std::span<const uint8_t> signature, std::span<const uint8_t> content) override {
    // The signature carries its content; the spans point into the same bytes, so
    // the message decoded here digests exactly `content`.
    (void)content;
    std::unique_ptr<void, MessageClose> message(CryptMsgOpenToDecode(kEncoding, 0, 0, 0, nullptr, nullptr));
    if (!message || !CryptMsgUpdate(message.get(), signature.data(), static_cast<DWORD>(signature.size()), TRUE)) {
      return {SignatureVerdict::kMalformed, "the signature cannot be decoded"};
    }
    DWORD signers = 0;
    DWORD size = sizeof(signers);
    if (!CryptMsgGetParam(message.get(), CMSG_SIGNER_COUNT_PARAM, 0, &signers, &size) || signers != 1) {
      return {SignatureVerdict::kMalformed, "the signature does not have exactly one signer"};
    }
    // The signer's certificate, found among those the signature carries.
    size = 0;
    if (!CryptMsgGetParam(message.get(), CMSG_SIGNER_CERT_INFO_PARAM, 0, nullptr, &size) || size == 0) {
      return {SignatureVerdict::kMalformed, "the signature names no signer"};
    }
    std::vector<uint8_t> info_bytes(size);
    auto* signer_info = reinterpret_cast<CERT_INFO*>(info_bytes.data());
    if (!CryptMsgGetParam(message.get(), CMSG_SIGNER_CERT_INFO_PARAM, 0, signer_info, &size)) {
      return {SignatureVerdict::kMalformed, "the signature names no signer"};
    }
    std::unique_ptr<void, StoreClose> carried(
        CertOpenStore(CERT_STORE_PROV_MSG, kEncoding, 0, 0, message.get()));
    Certificate signer(carried ? CertGetSubjectCertificateFromStore(carried.get(), kEncoding, signer_info)
                               : nullptr);
    // The chain is not built from the system's store: the pin below is the trust.
    if (!signer || !CryptMsgControl(message.get(), 0, CMSG_CTRL_VERIFY_SIGNATURE, signer->pCertInfo)) {
      return {SignatureVerdict::kBadSignature, "the signature does not verify"};
    }
    const bool pinned = SameCertificate(signer.get(), publisher_.get());
    if (!pinned && !Issued(publisher_.get(), signer.get())) {
      return {SignatureVerdict::kUntrustedSigner, "the program was signed by another publisher"};
    }
    return {SignatureVerdict::kTrusted,
            pinned ? "signed by the publisher" : "signed by a certificate the publisher issued"};
  }

 private:
  Certificate publisher_;
};

}  // namespace

std::unique_ptr<SignatureCrypto> SignatureCrypto::Open() { return std::make_unique<SystemCrypto>(); }

}  // namespace platform
