#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/authenticode_content.h"
#include "platform/signature_check.h"

// What each system gives the signature check (platform/signature_check.cpp): the
// program file, read without following links, and the crypto that digests it
// and verifies its signer. The check's passes and verdicts are shared.
namespace platform {

// A downloaded program opened for reading. A link is not followed: the file is
// then not opened at all.
class ProgramFile {
 public:
  explicit ProgramFile(const std::string& path);
  ~ProgramFile();
  ProgramFile(const ProgramFile&) = delete;
  ProgramFile& operator=(const ProgramFile&) = delete;

  // The size of a regular file; -1 for anything else or an unopened file.
  int64_t RegularFileSize() const;
  // Exactly `buffer.size()` bytes from `offset`, or false.
  bool ReadAt(uint64_t offset, std::span<uint8_t> buffer) const;

 private:
  intptr_t handle_;  // the system's handle; -1 when not open
};

// One digest being computed.
class DigestRun {
 public:
  virtual ~DigestRun() = default;
  virtual bool Update(std::span<const uint8_t> bytes) = 0;
  virtual bool Finish(std::vector<uint8_t>& digest) = 0;
};

// The system's crypto for one check.
class SignatureCrypto {
 public:
  virtual ~SignatureCrypto() = default;

  // The crypto, or null when the system's crypto library cannot be used.
  static std::unique_ptr<SignatureCrypto> Open();

  // Takes the pinned certificate from its PEM text; false when it holds none.
  virtual bool SetPublisher(std::string_view pem) = 0;
  // Null for an algorithm the system cannot digest.
  virtual std::unique_ptr<DigestRun> StartDigest(DigestAlgorithm algorithm) = 0;
  // Verifies the PKCS#7 `signature` over `content` (the signed SpcIndirectDataContent)
  // and checks its one signer against the publisher. Called after SetPublisher.
  virtual SignatureCheck VerifySigner(std::span<const uint8_t> signature,
                                      std::span<const uint8_t> content) = 0;
};

// The largest pinned certificate read, in PEM text.
inline constexpr size_t kMaxPublisherPem = 64 * 1024;

}  // namespace platform
