/*
 * Tests resources linked into a program, the channel, version and pinned publisher read back from
 * helper programs, and the set-channel and set-publisher tools that rewrite a built program. A
 * helper without resources exits with code 3. The built helper prints each value in brackets,
 * which makes empty text visible. The rewriting tests work on a copy in a temp folder, so the
 * built helper itself stays as it was.
 */
#include "platform/embedded_resources.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/tests/test_support.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

TEST(EmbeddedResourcesTest, FindsLinkedFileByTypeAndId) {
  // Looked up by type and numeric id; the bytes must equal the source file exactly.
  auto bytes = FindEmbeddedResource("TESTDATA", 7);
  ASSERT_TRUE(bytes.has_value());
  std::string expected = test::ReadFile(fs::path(LUMORA_SOURCE_DIR) / "platform/tests/data/sample.bin");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes->data()), bytes->size()), expected);
  // Type names ignore letter case, as resource type names do.
  EXPECT_TRUE(FindEmbeddedResource("TestData", 7).has_value());
  // Another id, a shorter type and a longer type all miss: the match is exact apart from letter
  // case.
  EXPECT_FALSE(FindEmbeddedResource("TESTDATA", 8).has_value());
  EXPECT_FALSE(FindEmbeddedResource("TESTDAT", 7).has_value());
  EXPECT_FALSE(FindEmbeddedResource("TESTDATAX", 7).has_value());
  // This program carries no channel.
  EXPECT_FALSE(FindEmbeddedResource(kChannelResourceType, kChannelResourceId).has_value());
}

TEST(EmbeddedResourcesTest, ProgramWithoutResourcesFindsNothing) {
  auto result = test::RunHelper(test::HelperPath(), {"channel"});
  EXPECT_EQ(result.code, 3);
  EXPECT_EQ(result.out, "<none>\n");
  result = test::RunHelper(test::HelperPath(), {"version"});
  EXPECT_EQ(result.code, 3);
}

TEST(EmbeddedResourcesTest, ChannelAndVersionOfBuiltProgram) {
  auto result = test::RunHelper(LUMORA_CHANNEL_HELPER, {"channel"});
  EXPECT_EQ(result.code, 0);
  EXPECT_EQ(result.out, "[built_channel_1]\n");
  result = test::RunHelper(LUMORA_CHANNEL_HELPER, {"version"});
  EXPECT_EQ(result.out, "1.6.1.6\n");
}

// tools/set-channel rewrites the slot of a built program; the copy then reads
// the new text, and a text that does not fit is refused without touching it.
TEST(EmbeddedResourcesTest, SetChannelRewritesBuiltProgram) {
  test::TempDir dir;
  fs::path copy = dir.path() / "installer";
  fs::copy_file(LUMORA_CHANNEL_HELPER, copy);
  std::string tool = std::string(LUMORA_SOURCE_DIR) + "/tools/set-channel";

  struct Case {
    std::string text;
    int tool_code;
    std::string channel_out;
  };
  // Empty and non-ASCII texts are accepted, and 260 x's fit. Order matters: the 261-character text
  // comes after the 260-character one, so a refusal must leave that earlier text in place.
  const Case cases[] = {
      {"zorv_baidu_search_10500", 0, "[zorv_baidu_search_10500]\n"},
      {"渠道_upgrade", 0, "[渠道_upgrade]\n"},
      {"", 0, "[]\n"},
      {std::string(260, 'x'), 0, "[" + std::string(260, 'x') + "]\n"},
      {std::string(261, 'y'), 2, "[" + std::string(260, 'x') + "]\n"},  // refused, unchanged
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 30));
    auto set = test::RunHelper(tool, {copy.string(), c.text});
    EXPECT_EQ(set.code, c.tool_code) << set.err;
    if (c.tool_code != 0) {
      EXPECT_NE(set.err.find("at most 260"), std::string::npos) << set.err;
    }
    // The copy is run after every case, refused ones included, to show a refusal leaves the slot
    // unchanged.
    auto read = test::RunHelper(copy.string(), {"channel"});
    EXPECT_EQ(read.code, 0);
    EXPECT_EQ(read.out, c.channel_out);
  }
  // The program keeps its mode and still runs everything else.
  EXPECT_EQ(test::RunHelper(copy.string(), {"version"}).out, "1.6.1.6\n");

  // A program without a slot is refused clearly.
  fs::path plain = dir.path() / "plain";
  fs::copy_file(test::HelperPath(), plain);
  auto set = test::RunHelper(tool, {plain.string(), "x"});
  // Code 1 for a program without a slot, code 2 for missing arguments.
  EXPECT_EQ(set.code, 1);
  EXPECT_NE(set.err.find("no channel slot"), std::string::npos) << set.err;
  auto usage = test::RunHelper(tool, {plain.string()});
  EXPECT_EQ(usage.code, 2);
  EXPECT_NE(usage.err.find("usage"), std::string::npos);
}

// tools/set-publisher pins another certificate in a built program; anything but
// exactly one certificate is refused and leaves the pin as it was.
TEST(EmbeddedResourcesTest, SetPublisherRewritesBuiltProgram) {
  test::TempDir dir;
  fs::path copy = dir.path() / "installer";
  fs::copy_file(LUMORA_CHANNEL_HELPER, copy);
  const std::string tool = std::string(LUMORA_SOURCE_DIR) + "/tools/set-publisher";
  const fs::path certificates = fs::path(LUMORA_SOURCE_DIR) / "tools/test-server";
  auto text = [](const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  // The built helper starts pinned to the test publisher's certificate, printed exactly as its PEM
  // file reads.
  EXPECT_EQ(test::RunHelper(copy.string(), {"publisher"}).out,
            "[" + text(certificates / "test-publisher-cert.pem") + "]\n");

  const std::string other = text(certificates / "test-other-publisher-cert.pem");
  const fs::path both = dir.path() / "both.pem";
  // Two certificates in one file, the other publisher's first.
  std::ofstream(both) << other << text(certificates / "test-publisher-cert.pem");
  const fs::path broken = dir.path() / "broken.pem";
  std::ofstream(broken) << "-----BEGIN CERTIFICATE-----\nAAAA\n-----END CERTIFICATE-----\n";
  struct Case {
    fs::path pem;
    int tool_code;
  };
  // Only the first case succeeds. Each later case fails with code 2, and since every check expects
  // the other certificate, a refusal must keep the pin the first case set.
  const Case cases[] = {
      {certificates / "test-other-publisher-cert.pem", 0},
      {certificates / "test-publisher-key.pem", 2},  // a key, no certificate
      {both, 2},
      {broken, 2},
      {dir.path() / "missing.pem", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pem.filename().string());
    auto set = test::RunHelper(tool, {copy.string(), c.pem.string()});
    EXPECT_EQ(set.code, c.tool_code) << set.err;
    EXPECT_EQ(test::RunHelper(copy.string(), {"publisher"}).out, "[" + other + "]\n");
  }
}

}  // namespace
}  // namespace platform
