/*
 * GoogleTest checks for the resource layer: DPI scaling, language parsing from lines, disk and
 * memory, the weak cache, and GlobalResources' folders, colours, strings, fonts and images, read
 * from disk and from a ZIP package. TempDir gives each test its own directory under the system
 * temp folder and deletes it afterwards. The GlobalResources fixture pairs one TempDir with a
 * GlobalResources that TearDown resets.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <fstream>
#include <string>

#include "ui/markup/markup_document.h"
#include "ui/markup/utf.h"
#include "ui/render/font.h"
#include "ui/render/image_info.h"
#include "ui/resources/dpi_scaler.h"
#include "ui/resources/global_resources.h"
#include "ui/resources/language_file.h"
#include "test_support/ui/test_zip.h"
#include "ui/resources/weak_cache.h"

namespace ui {
namespace {

class TempDir {
 public:
  // A random number in the name keeps separate runs apart in the shared temp folder.
  TempDir() : path_(std::filesystem::temp_directory_path() / ("resources_test_" + std::to_string(std::random_device{}()))) {
    std::filesystem::create_directories(path_);
  }
  ~TempDir() { std::filesystem::remove_all(path_); }
  const std::filesystem::path& path() const { return path_; }
  void Write(const std::string& name, const std::string& bytes) const {
    // Creates parent folders, so names such as "basic/basic.xml" can be written.
    std::filesystem::create_directories((path_ / name).parent_path());
    // Binary mode writes the bytes unchanged, including "\r\n" and zero bytes.
    std::ofstream(path_ / name, std::ios::binary) << bytes;
  }

 private:
  std::filesystem::path path_;
};

// A 2 x 1 PNG, RGBA.
const unsigned char kPng[] = {
    0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52,
    0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0xF4, 0x22, 0x7F,
    0x8A, 0x00, 0x00, 0x00, 0x0E, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0xF8, 0xCF, 0xC0, 0x00,
    0x42, 0x0D, 0x00, 0x0F, 0x7A, 0x03, 0x7E, 0x77, 0xE9, 0x7F, 0x97, 0x00, 0x00, 0x00, 0x00, 0x49,
    0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
// Built with an explicit length, so the zero bytes inside the PNG are kept.
const std::string kPngBytes(reinterpret_cast<const char*>(kPng), sizeof kPng);

TEST(DpiScalerTest, ScaleAt100_125_150) {
  struct Case {
    int dpi;
    bool aware;
    int scale;
    int value_80;
    UiRect rect;
  };
  const Case cases[] = {
      {96, true, 100, 80, {1, 1, 2, 2}},
      {120, true, 125, 100, {1, 1, 2, 2}},  // 1.25 rounds to 1
      {144, true, 150, 120, {2, 2, 4, 4}},  // not (2,2,3,3): the size is scaled, not the edges
      {192, true, 200, 160, {2, 2, 4, 4}},
      {144, false, 150, 80, {1, 1, 2, 2}},  // awareness not granted: nothing scales
  };
  for (const Case& c : cases) {
    // Names the failing density in the failure output.
    SCOPED_TRACE(c.dpi);
    DpiScaler dpi;
    dpi.SetAware(c.aware);
    dpi.SetScaleFromDensity(c.dpi);
    EXPECT_EQ(dpi.Scale(), c.scale);
    EXPECT_EQ(dpi.ScaleValue(80), c.value_80);
    EXPECT_EQ(dpi.ScaleRect({1, 1, 2, 2}), c.rect);
  }
  DpiScaler dpi;
  dpi.SetAware(true);
  dpi.SetScale(150);
  EXPECT_EQ(dpi.ScaleValue(32), 48);
  EXPECT_EQ(dpi.ScaleValue(3), 5);    // 4.5 rounds up
  EXPECT_EQ(dpi.ScaleValue(-3), -5);  // and away from zero below it
  // Left and top scale to 15 and 30. The width 3 becomes 5 and the height 1 becomes 2, so right
  // and bottom are 20 and 32.
  EXPECT_EQ(dpi.ScaleRect({10, 20, 13, 21}), (UiRect{15, 30, 20, 32}));
}

TEST(LanguageFileTest, Lines) {
  StringTable table;
  const char* lines[] = {
      "STRING_OK = 确定",
      ";STRING_X = y",          // comment: ";" in the id
      "A=b=c",                  // three pieces
      "KEY = a = b",
      "  \tSPACED\t =  value with blanks \r\n",
      "EMPTY =",                // one piece
      "==DOUBLE==x",            // empty pieces dropped: two remain
      "NO_EQUALS",
      "REPLACED = first",
      "REPLACED = second",
      "LINES = one\\ntwo\\r",
  };
  for (const char* line : lines) ParseLanguageLine(line, table);
  // Only STRING_OK, SPACED, DOUBLE, REPLACED and LINES make entries.
  EXPECT_EQ(table.size(), 5u);
  EXPECT_EQ(table[u"STRING_OK"], u"确定");
  EXPECT_EQ(table[u"SPACED"], u"value with blanks");
  EXPECT_EQ(table[u"DOUBLE"], u"x");
  EXPECT_EQ(table[u"REPLACED"], u"second");
  // The escapes stay as written here; LookupString turns them into line breaks, as
  // ColoursClassesStrings shows.
  EXPECT_EQ(table[u"LINES"], u"one\\ntwo\\r");
}

TEST(LanguageFileTest, DiskPiecesAndMemoryBlock) {
  TempDir dir;
  // A BOM stays part of the first line; a line over 4,095 bytes is read in
  // pieces, the second of which is a line of its own.
  dir.Write("gdstrings.ini", std::string("\xEF\xBB\xBF; comment\r\nFIRST = 1\r\n") +
                                 std::string(4095, 'x') + "TAIL = t\n" + std::string("ZERO = a\0b\n", 11) +
                                 "LAST = end");
  StringTable disk;
  ASSERT_TRUE(LoadLanguageFile((dir.path() / "gdstrings.ini").string(), disk));
  EXPECT_EQ(disk[u"FIRST"], u"1");
  EXPECT_EQ(disk[u"TAIL"], u"t");  // the 4,095 x's were a piece of their own
  EXPECT_EQ(disk[u"ZERO"], u"a");  // a zero byte ends the line's text
  EXPECT_EQ(disk[u"LAST"], u"end");
  EXPECT_FALSE(LoadLanguageFile((dir.path() / "missing.ini").string(), disk));

  // From memory: no length limit, zero bytes skipped.
  StringTable block;
  // 5,000 bytes on one line, well past the disk reader's 4,095-byte pieces.
  LoadLanguageBlock(std::string(5000, 'y') + "=long\n" + std::string("ZERO = a\0b\n", 11) + "LAST = end", block);
  EXPECT_EQ(block[std::u16string(5000, u'y')], u"long");
  EXPECT_EQ(block[u"ZERO"], u"ab");
  EXPECT_EQ(block[u"LAST"], u"end");
}

TEST(WeakCacheTest, SharesThenForgets) {
  WeakCache<std::string, int> cache;
  std::shared_ptr<int> first = cache.Insert("a", std::make_unique<int>(1));
  std::shared_ptr<int> second = cache.Find("a");
  EXPECT_EQ(first, second);
  EXPECT_EQ(cache.Size(), 1u);
  first.reset();
  // The entry stays while any user still holds it.
  EXPECT_EQ(cache.Size(), 1u);
  second.reset();
  EXPECT_EQ(cache.Size(), 0u);  // the last user gone: the entry went with it
  EXPECT_EQ(cache.Find("a"), nullptr);
  // Objects may outlive their cache.
  std::shared_ptr<int> survivor;
  {
    WeakCache<std::string, int> short_lived;
    survivor = short_lived.Insert("b", std::make_unique<int>(2));
  }
  EXPECT_EQ(*survivor, 2);
}

class GlobalResourcesTest : public ::testing::Test {
 protected:
  // TearDown runs before the members are destroyed, so the resources are reset while dir_ still
  // exists.
  void TearDown() override { resources_.Reset(); }
  GlobalResources resources_;
  TempDir dir_;
};

TEST_F(GlobalResourcesTest, ResourceFolderSeparator) {
  resources_.SetResourceFolder(u"resources/themes/default");
  EXPECT_EQ(resources_.ResourceFolder(), u"resources/themes/default/");
  // A trailing backslash already counts as a separator and is kept; only a folder that ends with
  // neither separator gets a '/' appended.
  resources_.SetResourceFolder(u"x\\");
  EXPECT_EQ(resources_.ResourceFolder(), u"x\\");
  resources_.SetResourceFolder(u"y/");
  EXPECT_EQ(resources_.ResourceFolder(), u"y/");
  // Backslashes become '/' and doubled separators collapse into one.
  EXPECT_EQ(GlobalResources::NativePath(u"resources\\themes\\\\default//x.png"), u"resources/themes/default/x.png");
}

TEST_F(GlobalResourcesTest, RelativeSkinFileNamesUseTheResourceFolder) {
  dir_.Write("skin.xml", "<Global/>");
  dir_.Write("basic/basic.xml", "<Window/>");
  // Relative skin names now resolve under the temporary directory.
  resources_.SetResourceFolder(Utf8ToUtf16(dir_.path().string()));
  MarkupDocument doc;
  EXPECT_TRUE(doc.LoadFromFile(resources_.SkinFilePath(u"skin.xml")));
  EXPECT_EQ(doc.GetRoot().Name(), u"Global");
  // Backslashes written in skins and callers are the platform's separator.
  EXPECT_TRUE(doc.LoadFromFile(resources_.SkinFilePath(u"basic\\basic.xml")));
  EXPECT_EQ(doc.GetRoot().Name(), u"Window");
  // An absolute name is used as it is.
  EXPECT_EQ(resources_.SkinFilePath(u"/abs\\x.xml"), u"/abs/x.xml");
}

TEST_F(GlobalResourcesTest, ColoursClassesStrings) {
  resources_.RegisterColor(u"textdefaultcolor", 0xFF333333);
  EXPECT_EQ(resources_.LookupColor(u"textdefaultcolor"), 0xFF333333u);
  // An unknown colour name gives 0 rather than an error.
  EXPECT_EQ(resources_.LookupColor(u"undefined"), 0u);
  resources_.RegisterClassStyle(u"caption", u"height=\"34\"");
  // A second registration of the same class replaces the first.
  resources_.RegisterClassStyle(u"caption", u"height=\"36\"");
  EXPECT_EQ(resources_.LookupClassStyle(u"caption"), u"height=\"36\"");
  EXPECT_EQ(resources_.LookupClassStyle(u"none"), u"");
  EXPECT_EQ(resources_.DefaultTextColorName(), u"textdefaultcolor");
  EXPECT_EQ(resources_.DefaultDisabledTextColorName(), u"textdefaultdisablecolor");
  resources_.Strings()[u"LINES"] = u"one\\ntwo\\r\\x";
  // Only the backslash-n and backslash-r escapes become line breaks; backslash-x stays as written.
  EXPECT_EQ(resources_.LookupString(u"LINES"), u"one\ntwo\r\\x");
  EXPECT_EQ(resources_.LookupString(u"unknown"), u"");
}

TEST_F(GlobalResourcesTest, InitializeReadsDensityStylesAndLanguage) {
  dir_.Write("lang/zh_CN/gdstrings.ini", "STRING_OK = 确定\n");
  std::u16string root = Utf8ToUtf16(dir_.path().string());
  std::u16string styles;
  // A density of 120 gives the 125% scale, as in the DpiScaler cases.
  resources_.SetDensitySource([] { return 120; });
  // Records the path the style file would be loaded from instead of parsing it.
  resources_.SetStyleLoader([&](std::u16string_view name) {
    styles = resources_.ResourceFolder() + std::u16string(name);
  });
  // The language folder is taken relative to the root, not to the theme, since the file was
  // written at lang/zh_CN.
  resources_.Initialize(root, nullptr, u"themes/default", u"lang/zh_CN");
  EXPECT_EQ(resources_.ResourceFolder(), root + u"/themes/default/");
  EXPECT_TRUE(resources_.Dpi().Aware());
  EXPECT_EQ(resources_.Dpi().Scale(), 125);
  EXPECT_EQ(resources_.ScaleValue(80), 100);
  EXPECT_EQ(styles, root + u"/themes/default/global.xml");
  EXPECT_EQ(resources_.LookupString(u"STRING_OK"), u"确定");
  EXPECT_NE(resources_.RenderFactory(), nullptr);
}

TEST_F(GlobalResourcesTest, LanguageFromThePackage) {
  std::string zip = testing::WriteZip(dir_.path() / "skin.zip",
                                      {{"resources/lang/en_US/gdstrings.ini", "STRING_OK = OK\n"}});
  ASSERT_TRUE(resources_.OpenPackage(zip.data(), zip.size()));
  // Folders written with backslashes still find the package entry
  // "resources/lang/en_US/gdstrings.ini"; none of it is on disk.
  resources_.Initialize(u"resources\\", nullptr, u"themes\\default", u"lang\\en_US");
  EXPECT_EQ(resources_.LookupString(u"STRING_OK"), u"OK");
}

TEST_F(GlobalResourcesTest, FontsScaleAndSystemFace) {
  resources_.Dpi().SetAware(true);
  resources_.Dpi().SetScale(150);
  EXPECT_FALSE(resources_.RegisterFont(u"", 12, false, false, false));  // not made, not numbered
  // At a scale of 150%, size 32 becomes 48, and "system" turns into the face checked below.
  ASSERT_TRUE(resources_.RegisterFont(u"system", 32, true, false, false));
  const FontEntry* entry = resources_.FontInfo(0);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->face, u"微软雅黑");
  EXPECT_EQ(entry->size, 48);
  EXPECT_TRUE(entry->bold);
  ASSERT_NE(resources_.FontHandle(0), nullptr);
  EXPECT_EQ(resources_.FontHandle(0)->pixel_size(), 48);
  // Only one font exists, so index 1 and negative indexes give null.
  EXPECT_EQ(resources_.FontHandle(1), nullptr);
  EXPECT_EQ(resources_.FontHandle(-1), nullptr);
}

// Two users of one picture share it; once both are gone the next request
// decodes it again. Works from the package and from disk.
TEST_F(GlobalResourcesTest, ImageCacheSharesThenForgets) {
  dir_.Write("disk/pic.png", kPngBytes);
  std::u16string disk_path = Utf8ToUtf16((dir_.path() / "disk" / "pic.png").string());
  std::shared_ptr<ImageInfo> a = resources_.LoadImageShared(disk_path);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->width, 2);
  EXPECT_TRUE(a->cached);
  // The doubled slash and the backslash resolve to the same file, so the cache hands back the same
  // object.
  std::shared_ptr<ImageInfo> b = resources_.LoadImageShared(Utf8ToUtf16(dir_.path().string()) + u"//disk\\pic.png");
  EXPECT_EQ(a, b);
  EXPECT_EQ(resources_.CachedImageCount(), 1u);
  a.reset();
  b.reset();
  EXPECT_EQ(resources_.CachedImageCount(), 0u);
  std::shared_ptr<ImageInfo> again = resources_.LoadImageShared(disk_path);
  ASSERT_NE(again, nullptr);
  again.reset();

  std::string zip = testing::WriteZip(dir_.path() / "skin.zip", {{"resources/themes/default/public/pic.png", kPngBytes}});
  ASSERT_TRUE(resources_.OpenPackage(zip.data(), zip.size()));
  // The ".." is resolved, and "PIC.png" matches the entry "pic.png" regardless of ASCII case.
  std::shared_ptr<ImageInfo> packaged = resources_.LoadImageShared(u"resources/themes/default/basic/../public/PIC.png");
  ASSERT_NE(packaged, nullptr);
  EXPECT_EQ(packaged, resources_.LoadImageShared(u"resources\\themes\\default\\public\\PIC.png"));
  EXPECT_EQ(resources_.LoadImageShared(u"resources/none.png"), nullptr);
  // A package without the entry falls back to the disk.
  EXPECT_NE(resources_.LoadImageShared(disk_path), nullptr);
}

}  // namespace
}  // namespace ui
