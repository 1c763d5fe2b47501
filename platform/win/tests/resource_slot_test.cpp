#include "platform/embedded_resources.h"

#include <gtest/gtest.h>

#include <string>

// The resources of this test program come from a resource script (THEME-like
// data, the channel slot, the version); the reader finds them through the system.
namespace platform {
namespace {

std::string Text(std::span<const uint8_t> bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

TEST(ResourceSlotTest, FindsDataByTypeAndIdWithoutRegardToCase) {
  auto bytes = FindEmbeddedResource("TESTDATA", 7);
  ASSERT_TRUE(bytes.has_value());
  EXPECT_FALSE(bytes->empty());
  EXPECT_TRUE(FindEmbeddedResource("TestData", 7).has_value());
  EXPECT_FALSE(FindEmbeddedResource("TESTDATA", 8).has_value());
  EXPECT_FALSE(FindEmbeddedResource("TESTDAT", 7).has_value());
  EXPECT_FALSE(FindEmbeddedResource("", 7).has_value());
  EXPECT_FALSE(FindEmbeddedResource("TESTDATA", 0x10000).has_value());
}

// The channel resource is the whole slot; the reader gives only the text.
TEST(ResourceSlotTest, ChannelIsTheSlotsText) {
  auto channel = FindEmbeddedResource(kChannelResourceType, kChannelResourceId);
  ASSERT_TRUE(channel.has_value());
  EXPECT_EQ(Text(*channel), "zorv_频道_win");
}

TEST(ResourceSlotTest, VersionResourceGivesTheFileVersion) {
  auto version = EmbeddedFileVersion();
  ASSERT_TRUE(version.has_value());
  EXPECT_EQ(version->major, 1);
  EXPECT_EQ(version->minor, 6);
  EXPECT_EQ(version->build, 1);
  EXPECT_EQ(version->revision, 6);
}

}  // namespace
}  // namespace platform
