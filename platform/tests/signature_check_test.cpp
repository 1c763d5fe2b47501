#include "platform/signature_check.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "test_support/temp_folder.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Where the stand-in setups keep their certificate table's directory entry.
constexpr size_t kCertificateDirectory = 0x40 + 4 + 20 + 96 + 4 * 8;
constexpr size_t kChecksum = 0x40 + 4 + 20 + 64;

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
Bytes Fixture(const std::string& name) {
  std::string text = ReadText(fs::path(LUMORA_SIGNATURE_FIXTURES) / (name + ".exe"));
  return Bytes(text.begin(), text.end());
}
void WriteBytes(const fs::path& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
std::string TestCertificate(const std::string& name) {
  return ReadText(fs::path(LUMORA_SOURCE_DIR) / "tools/test-server" / name);
}
uint32_t Le32(const Bytes& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
void PutLe32(Bytes& b, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

class SignatureCheckTest : public ::testing::Test {
 protected:
  SignatureVerdict Check(const Bytes& bytes, const std::string& pem) {
    const fs::path file = dir_.path() / "setup.exe";
    WriteBytes(file, bytes);
    SignatureCheck check = CheckProgramSignature(file.string(), pem);
    EXPECT_FALSE(check.detail.empty());
    return check.verdict;
  }
  test_support::TempDir dir_;
  const std::string publisher_ = TestCertificate("test-publisher-cert.pem");
};

// Each way a setup can be signed, or spoilt after signing, and what comes of it.
TEST_F(SignatureCheckTest, VerdictPerSigning) {
  const struct {
    const char* fixture;
    SignatureVerdict verdict;
  } cases[] = {
      {"signed", SignatureVerdict::kTrusted},
      {"signed-sha1", SignatureVerdict::kTrusted},
      {"issued", SignatureVerdict::kTrusted},  // by a certificate the publisher issued
      {"unsigned", SignatureVerdict::kUnsigned},
      {"foreignkey", SignatureVerdict::kUntrustedSigner},
      {"tampered", SignatureVerdict::kDigestMismatch},
      {"sigcut", SignatureVerdict::kMalformed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture);
    EXPECT_EQ(Check(Fixture(c.fixture), publisher_), c.verdict);
  }
}

// Bytes of a signed setup changed where its layout or signature lives.
TEST_F(SignatureCheckTest, ChangedLayoutOrSignature) {
  const Bytes signed_setup = Fixture("signed");
  const size_t table = Le32(signed_setup, kCertificateDirectory);
  // The signature's DER (30 82 length) ends with the signature value.
  const size_t der_end = table + 8 + 4 + (signed_setup[table + 10] << 8 | signed_setup[table + 11]);
  const struct {
    const char* name;
    std::function<void(Bytes&)> change;
    SignatureVerdict verdict;
  } cases[] = {
      // The checksum is left out of the digest: a tool may rewrite it.
      {"checksum rewritten", [](Bytes& b) { b[kChecksum] ^= 0xFF; }, SignatureVerdict::kTrusted},
      {"a byte after the table", [](Bytes& b) { b.push_back(0); }, SignatureVerdict::kMalformed},
      {"table claims more than the file",
       [](Bytes& b) { PutLe32(b, kCertificateDirectory + 4, Le32(b, kCertificateDirectory + 4) + 8); },
       SignatureVerdict::kMalformed},
      {"table starts inside the headers", [](Bytes& b) { PutLe32(b, kCertificateDirectory, 8); },
       SignatureVerdict::kMalformed},
      {"entry is not PKCS#7", [table](Bytes& b) { b[table + 6] = 1; }, SignatureVerdict::kMalformed},
      {"entry longer than its table", [table](Bytes& b) { PutLe32(b, table, 0x7FFFFFFF); },
       SignatureVerdict::kMalformed},
      {"DER length past the signature", [table](Bytes& b) { b[table + 8 + 2] = 0x7F; },
       SignatureVerdict::kMalformed},
      {"signature value changed", [der_end](Bytes& b) { b[der_end - 1] ^= 1; },
       SignatureVerdict::kBadSignature},
      {"bytes beside the signature in its entry",
       [table](Bytes& b) {
         b.insert(b.begin() + table + Le32(b, table), 8, 'X');
         PutLe32(b, table, Le32(b, table) + 8);
         PutLe32(b, kCertificateDirectory + 4, Le32(b, kCertificateDirectory + 4) + 8);
       },
       SignatureVerdict::kMalformed},
      {"DOS header points past the file", [](Bytes& b) { PutLe32(b, 0x3C, 0xFFFFFFF0u); },
       SignatureVerdict::kNotAProgram},
      {"no PE header", [](Bytes& b) { b[0x40] = 'N'; }, SignatureVerdict::kNotAProgram},
      {"cut to the DOS header", [](Bytes& b) { b.resize(0x40); }, SignatureVerdict::kNotAProgram},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes bytes = signed_setup;
    c.change(bytes);
    EXPECT_EQ(Check(bytes, publisher_), c.verdict);
  }
}

// Without a usable pinned certificate nothing is trusted, and a file that is
// not there is not read.
TEST_F(SignatureCheckTest, PinAndFileProblems) {
  const Bytes signed_setup = Fixture("signed");
  EXPECT_EQ(Check(signed_setup, ""), SignatureVerdict::kNoPublisher);
  EXPECT_EQ(Check(signed_setup, "-----BEGIN CERTIFICATE-----\nAAAA\n-----END CERTIFICATE-----\n"),
            SignatureVerdict::kNoPublisher);
  EXPECT_EQ(Check(signed_setup, TestCertificate("test-other-publisher-cert.pem")),
            SignatureVerdict::kUntrustedSigner);
  // A certificate the publisher issued is no pin for the publisher's own signature.
  EXPECT_EQ(Check(signed_setup, TestCertificate("test-signer-cert.pem")), SignatureVerdict::kUntrustedSigner);

  EXPECT_EQ(CheckProgramSignature((dir_.path() / "missing.exe").string(), publisher_).verdict,
            SignatureVerdict::kUnreadable);
}

// A setup reached through a link is not read: the link may be swapped between
// the check and the start.
TEST_F(SignatureCheckTest, LinkIsNotFollowed) {
  WriteBytes(dir_.path() / "real.exe", Fixture("signed"));
  std::error_code error;
  fs::create_symlink(dir_.path() / "real.exe", dir_.path() / "link.exe", error);
  if (error) GTEST_SKIP() << "no link can be made here: " << error.message();
  EXPECT_EQ(CheckProgramSignature((dir_.path() / "link.exe").string(), publisher_).verdict,
            SignatureVerdict::kUnreadable);
}

}  // namespace
}  // namespace platform
