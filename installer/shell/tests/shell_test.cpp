#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "installer/shell/app_resources.h"
#include "installer/shell/registry_strings.h"
#include "installer/shell/server_addresses.h"
#include "installer/shell/shell_utils.h"
#include "installer/shell/unique_id.h"
#include "test_support/scoped_env.h"
#include "test_support/temp_user_hive.h"

namespace {

namespace fs = std::filesystem;

// The user hive in a temporary folder for each test, and no identifier
// remembered from an earlier test of the same process.
class RegistryStringsTest : public ::testing::Test {
 protected:
  void SetUp() override { ForgetUniqueIdForTesting(); }
  void TearDown() override { ForgetUniqueIdForTesting(); }
  TempUserHive hive_;
};

TEST_F(RegistryStringsTest, WriteCreatesTheKeyAndReadGetsTheTextBack) {
  EXPECT_EQ(ReadRegString(kAppInfoKey, u"InstallerPath"), u"");
  EXPECT_EQ(WriteRegString(kAppInfoKey, u"InstallerPath", u"/opt/zorv/lumora 图片"), 0);
  EXPECT_EQ(ReadRegString(kAppInfoKey, u"InstallerPath"), u"/opt/zorv/lumora 图片");
  // Names compare without regard to case, as the desktop registry's do.
  EXPECT_EQ(ReadRegString(u"software\\ZORV\\lumora\\appinfo", u"installerpath"),
            u"/opt/zorv/lumora 图片");
  EXPECT_EQ(ReadRegString(kAppInfoKey, u"Missing"), u"");
}

TEST_F(RegistryStringsTest, ReadBufferHolds259Units) {
  // Counted in UTF-16 units: a character outside the BMP takes two.
  const std::pair<std::u16string, bool> cases[] = {
      {std::u16string(259, u'x'), true},
      {std::u16string(260, u'x'), false},
      {std::u16string(257, u'x') + u"\U0001F600", true},
      {std::u16string(258, u'x') + u"\U0001F600", false},
  };
  for (const auto& [text, fits] : cases) {
    SCOPED_TRACE(text.size());
    ASSERT_EQ(WriteRegString(kAppInfoKey, u"Long", text), 0);
    EXPECT_EQ(ReadRegString(kAppInfoKey, u"Long"), fits ? text : u"");
  }
}

TEST_F(RegistryStringsTest, StoredIdentifierIsUsedUnchangedAndCached) {
  const std::u16string stored = u"0123456789abcdefABCDEF0123456789";
  ASSERT_EQ(WriteRegString(kAppInfoKey, u"UniqueId", stored), 0);
  EXPECT_EQ(GetUniqueId(), stored);
  ASSERT_EQ(WriteRegString(kAppInfoKey, u"UniqueId", u"changed"), 0);
  EXPECT_EQ(GetUniqueId(), stored);
}

// A stored value that is not 32 hexadecimal digits (here one that would add a
// header line to every report) is replaced by a fresh identifier, kept.
TEST_F(RegistryStringsTest, MalformedStoredIdentifierIsReplaced) {
  ASSERT_EQ(WriteRegString(kAppInfoKey, u"UniqueId", u"0123456789ABCDEF0123456789ABCDE\r\nX: 1"), 0);
  const std::u16string id = GetUniqueId();
  ASSERT_EQ(id.size(), 32u);
  EXPECT_TRUE(std::all_of(id.begin(), id.end(), [](char16_t c) { return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F'); }));
  EXPECT_EQ(ReadRegString(kAppInfoKey, u"UniqueId"), id);
}

TEST(AppResources, ChannelAndVersionOfThisExecutable) {
  std::u16string channel = u"untouched";
  ASSERT_TRUE(ReadChannelResource(channel));
  EXPECT_EQ(channel, u"zorv_频道");
  EXPECT_EQ(GetFileVersionText(u""), u"1.6.1.6");
  EXPECT_EQ(GetFileVersionText(u"/some/other/file"), u"1.6.1.6");  // computed once
}

TEST(ShellUtils, NowMillisTextCountsFrom1601) {
  using namespace std::chrono;
  uint64_t unix_ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  uint64_t now = std::stoull(NowMillisText());
  uint64_t expected = unix_ms + 11644473600000ULL;
  EXPECT_LE(expected - 2000, now);
  EXPECT_LE(now, expected + 2000);
}

TEST(ServerAddresses, EnvironmentOverridesTheBuildWithoutTrailingSlash) {
  std::string built;
  {
    test_support::ScopedEnv unset("LUMORA_CDN_SERVER");
    built = CdnServerAddress();
    EXPECT_EQ(built.rfind("http", 0), 0u);
  }
  {
    test_support::ScopedEnv set("LUMORA_CDN_SERVER", "http://127.0.0.1:8080/");
    EXPECT_EQ(CdnServerAddress(), "http://127.0.0.1:8080");
  }
  test_support::ScopedEnv empty("LUMORA_CDN_SERVER", "");
  EXPECT_EQ(CdnServerAddress(), built);
}

}  // namespace
