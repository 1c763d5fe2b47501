// The skin package over whichever archive reader the test is linked with: the
// same cases hold for every reader the build can choose.
#include <gtest/gtest.h>

#include <string>

#include "platform/utf.h"
#include "ui/resources/skin_package.h"
#include "ui/resources/zip_writer.h"

namespace ui {
namespace {

TEST(SkinPackageTest, PathNormalisation) {
  const std::pair<const char16_t*, const char16_t*> cases[] = {
      {u"resources\\themes\\default\\basic\\..\\public\\button\\btn_wnd_white_close.png",
       u"resources/themes/default/public/button/btn_wnd_white_close.png"},
      {u"a//b///c", u"a/b/c"},
      {u"./a/./b", u"a/b"},
      {u"../a", u"a"},
      {u"../../a/b/../c", u"a/c"},
      {u"/a", u"a"},
      {u"a\\\\b", u"a/b"},
      {u"a/b/", u"a/b/"},
  };
  for (const auto& [in, out] : cases) {
    EXPECT_EQ(SkinPackage::NormalizePath(in), out) << platform::Utf16ToUtf8(in);
  }
}

TEST(SkinPackageTest, LookupsInAnArchiveInMemory) {
  const std::string big(100000, 'z');
  const std::string zip = BuildZip({{"resources/themes/default/public/button/btn_wnd_white_close.png", "PNG"},
                                    {"public/checkbox/check.png", "check", false},
                                    {"big.bin", big},
                                    {"stored.bin", big, false},
                                    {"empty.txt", ""},
                                    {"Twice.txt", "first"},
                                    {"TWICE.TXT", "second"},
                                    {std::string(300, 'n'), "long"}});
  SkinPackage package;
  EXPECT_FALSE(package.ReadFile(u"big.bin").has_value());  // not open
  ASSERT_TRUE(package.Open(zip.data(), zip.size())) << package.open_error();
  EXPECT_EQ(package.EntryNames().size(), 8u);
  EXPECT_EQ(package.EntryNames()[1], "public/checkbox/check.png");
  EXPECT_EQ(package.ReadFile(u"resources\\themes\\default\\basic\\..\\public\\button\\btn_wnd_white_close.png"),
            "PNG");
  EXPECT_EQ(package.ReadFile(u"public/CheckBox/check.png"), "check");  // ASCII case-blind
  EXPECT_EQ(package.ReadFile(u".//public\\checkbox//CHECK.PNG"), "check");
  EXPECT_EQ(package.ReadFile(u"big.bin"), big);
  EXPECT_EQ(package.ReadFile(u"stored.bin"), big);
  EXPECT_EQ(package.ReadFile(u"empty.txt"), "");
  // Back to an entry before the last one read; of two names equal but for case
  // the first in the archive is found.
  EXPECT_EQ(package.ReadFile(u"public/checkbox/check.png"), "check");
  EXPECT_EQ(package.ReadFile(u"twice.txt"), "first");
  EXPECT_FALSE(package.ReadFile(u"").has_value());
  EXPECT_FALSE(package.ReadFile(u"public/checkbox").has_value());
  EXPECT_NE(package.Read(u"missing.png").error.find("missing.png"), std::string::npos);
  // Names of 256 bytes or more are never found, not even when stored so.
  EXPECT_FALSE(package.ReadFile(std::u16string(300, u'n')).has_value());
  // Non-ASCII letters are compared as they are.
  const std::string wide = BuildZip({{"皮肤/Ä.txt", "a"}});
  ASSERT_TRUE(package.Open(wide.data(), wide.size()));
  EXPECT_EQ(package.ReadFile(u"皮肤/Ä.TXT"), "a");
  EXPECT_FALSE(package.ReadFile(u"皮肤/ä.txt").has_value());

  // Another archive, with its own copy: only its entries are found.
  ASSERT_TRUE(package.OpenCopy(BuildZip({{"other.txt", "other"}})));
  EXPECT_EQ(package.ReadFile(u"OTHER.txt"), "other");
  EXPECT_FALSE(package.ReadFile(u"public/checkbox/check.png").has_value());
  package.Close();
  EXPECT_FALSE(package.IsOpen());
  EXPECT_FALSE(package.ReadFile(u"other.txt").has_value());
}

TEST(SkinPackageTest, ArchivesThatDoNotOpen) {
  const std::string good = BuildZip({{"a.txt", "a"}});
  const std::string cases[] = {
      "",
      "not a zip at all",
      std::string(100, '\0'),
      good.substr(0, good.size() - 30),  // cut short: no end record
  };
  for (const std::string& bytes : cases) {
    SCOPED_TRACE(bytes.size());
    SkinPackage package;
    EXPECT_FALSE(package.OpenCopy(bytes));
    EXPECT_FALSE(package.IsOpen());
    EXPECT_FALSE(package.open_error().empty());
  }
}

TEST(SkinPackageTest, CommentsAndBytesBeforeTheArchive) {
  // An archive behind a stub (as a self-extracting program is), with a comment.
  const std::string zip =
      std::string("stub bytes") + BuildZip({{"a.txt", "alpha"}, {"b.txt", "beta", false}}, std::string(300, 'c'));
  SkinPackage package;
  ASSERT_TRUE(package.Open(zip.data(), zip.size())) << package.open_error();
  EXPECT_EQ(package.ReadFile(u"a.txt"), "alpha");
  EXPECT_EQ(package.ReadFile(u"b.txt"), "beta");
}

TEST(SkinPackageTest, EntriesThatLieAreNotRead) {
  const std::string zeros(1 << 20, '\0');
  struct Case {
    const char* name;
    ZipEntry entry;
    const char* says;  // part of the error every reader gives, or null for any
  };
  const Case cases[] = {
      {"encrypted", {"e", "secret", true, 1}, "encrypted"},
      {"wrong CRC", {"c", "content", true, 0, {}, 0x12345678}, "CRC-32"},
      {"stored, wrong CRC", {"s", "content", false, 0, {}, 0x12345678}, nullptr},
      {"claims more", {"m", "content", true, 0, 100}, nullptr},
      // A bomb: a megabyte of zeros that claims a kilobyte stops at the claim.
      {"claims less", {"l", zeros, true, 0, 1024}, nullptr},
      // A claim over the limit is refused before anything inflates.
      {"over the limit", {"o", "x", true, 0, SkinPackage::kMaxEntryBytes + 1}, "limit"},
  };
  std::vector<ZipEntry> entries{{"good.txt", "good"}};
  for (const Case& c : cases) entries.push_back(c.entry);
  const std::string zip = BuildZip(entries);
  SkinPackage package;
  ASSERT_TRUE(package.Open(zip.data(), zip.size())) << package.open_error();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ArchiveRead read = package.Read(platform::Utf8ToUtf16(c.entry.name));
    EXPECT_FALSE(read.bytes.has_value());
    EXPECT_FALSE(read.error.empty());
    if (c.says != nullptr) {
      EXPECT_NE(read.error.find(c.says), std::string::npos) << read.error;
    }
  }
  // The damaged entries leave the others readable.
  EXPECT_EQ(package.ReadFile(u"good.txt"), "good");

  // Damaged compressed data: flip bytes inside big.bin's deflate stream.
  const std::string big(100000, 'q');
  std::string damaged = BuildZip({{"big.bin", big + "tail"}, {"after.txt", "after"}});
  const size_t data = 30 + 7;  // the first local header and its name
  damaged[data + 2] ^= 0x5A;
  damaged[data + 3] ^= 0x5A;
  ASSERT_TRUE(package.OpenCopy(damaged));
  EXPECT_FALSE(package.ReadFile(u"big.bin").has_value());
  EXPECT_EQ(package.ReadFile(u"after.txt"), "after");
}

}  // namespace
}  // namespace ui
