#pragma once

#include <string>
#include <string_view>

// Checks that a downloaded Windows program was signed by the expected publisher
// before it is run: its Authenticode signature (the PKCS#7 signature in the
// program's certificate table) must cover the program's image digest, verify,
// and come from the pinned publisher's certificate or one it issued. Nothing
// is fetched from the network; certificate lifetimes and revocation are not
// consulted (the pin is the whole trust).
namespace platform {

enum class SignatureVerdict {
  kTrusted,          // signed by the pinned publisher or a certificate it issued
  kUnreadable,       // the file cannot be opened or read
  kNotAProgram,      // no valid Windows program headers
  kUnsigned,         // no certificate table
  kMalformed,        // the certificate table or the signature cannot be parsed
  kDigestMismatch,   // the program changed after it was signed
  kBadSignature,     // the signature does not verify
  kUntrustedSigner,  // verified, but signed by someone else
  kNoPublisher,      // no usable pinned certificate: nothing can be trusted
  kNoCryptoLibrary,  // the crypto library is missing: nothing can be checked
};

struct SignatureCheck {
  SignatureVerdict verdict = SignatureVerdict::kUnreadable;
  std::string detail;  // why, in a sentence, for the diagnostics log
  bool trusted() const { return verdict == SignatureVerdict::kTrusted; }
};

// `publisher_pem` is the pinned certificate in PEM form. Every failure is a
// verdict; only kTrusted lets the caller run the file.
SignatureCheck CheckProgramSignature(const std::string& path, std::string_view publisher_pem);

}  // namespace platform
