/*
 * Tests that run the built skin tool as a child process through popen, checking its exit code and
 * standard output. Each fixture writes a small theme into a fresh temporary folder and removes the
 * folder when the test ends. The theme holds a style sheet with colours and a "tile" class, a skin
 * in "basic/" and a 10 by 10 bitmap in "public/". The layout command prints one line per control:
 * depth, type, name (or "-") and left,top,right,bottom. The render command writes a PNG, which is
 * decoded and sampled pixel by pixel. Usage errors exit with 2, and skins that fail to build exit
 * with 1 and print the reason.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "test_support/ui/skin_fixture.h"
#include "ui/render/image_decoder.h"
#include "test_support/ui/test_zip.h"

namespace {

// A small theme: a style sheet, a skin in its own folder and a picture in "public".
class LayoutCommandTest : public ::testing::Test {
 protected:
  LayoutCommandTest()
      : dir_(std::filesystem::temp_directory_path() / ("skin_layout_" + std::to_string(std::random_device{}()))) {
    Write("theme/global.xml",
          "<Global><Font name=\"system\" size=\"12\"/><TextColor name=\"red\" value=\"#ffff0000\"/>"
          "<TextColor name=\"blue\" value=\"#ff0000ff\"/>"
          "<Class name=\"tile\" value=\"width=&quot;20&quot; bkcolor=&quot;blue&quot;\"/></Global>");
    // Within the 100 by 40 window the row has 5 pixels of padding, so its children get a height of
    // 30. "t" takes width 20 from the class, and "pic" sizes itself from its 10 by 10 image.
    Write("theme/basic/main.xml",
          "<Window size=\"100,40\"><HBox name=\"row\" bkcolor=\"red\" padding=\"5,5,5,5\">"
          "<Control name=\"t\" class=\"tile\"/><Control name=\"pic\" width=\"auto\" height=\"auto\" "
          "bkimage=\"../public/pic.bmp\"/></HBox></Window>");
    Write("theme/public/pic.bmp", ui::testing::SolidBmp(10, 10, 0x00ff00));
  }
  ~LayoutCommandTest() override { std::filesystem::remove_all(dir_); }

  void Write(const std::string& name, const std::string& bytes) {
    std::filesystem::create_directories((dir_ / name).parent_path());
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
  }

  // Runs the tool; returns its exit code and fills `out` with its standard output.
  int Tool(const std::string& args, std::string* out) {
    // Standard error is dropped, so `out` holds only standard output. Only the tool path is quoted
    // here, so callers must quote their own paths.
    const std::string command = std::string("'") + LUMORA_SKIN_TOOL + "' " + args + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return -1;
    char buffer[4096];
    out->clear();
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out->append(buffer, n);
    const int status = pclose(pipe);
    // The result is -1 when the child was ended by a signal instead of exiting.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  std::filesystem::path dir_;
};

TEST_F(LayoutCommandTest, PrintsEveryControlWithItsRectangle) {
  std::string out;
  ASSERT_EQ(Tool("layout '" + Path("theme/basic/main.xml") + "' --size 100,40", &out), 0);
  // At 100,40: t spans x 5 to 5+20=25 and y 5 to 40-5=35. pic follows at 25 to 25+10=35, and y 5
  // to 15.
  EXPECT_EQ(out,
            "0 HBox row 0,0,100,40\n"
            "1 Control t 5,5,25,35\n"
            "1 Control pic 25,5,35,15\n");
  ASSERT_EQ(Tool("layout '" + Path("theme/basic/main.xml") + "' --size 150,60 --scale 150", &out), 0);
  // At scale 150: the padding is 5×1.5=7.5, shown as 8. t is 20×1.5=30 wide (8 to 38) and pic is
  // 15 by 15 (38 to 53, 8 to 23).
  EXPECT_EQ(out,
            "0 HBox row 0,0,150,60\n"
            "1 Control t 8,8,38,52\n"
            "1 Control pic 38,8,53,23\n");
}

TEST_F(LayoutCommandTest, ReadsSkinsFromAPackage) {
  ui::testing::WriteZip(dir_ / "skin.zip",
                        {{"res/theme/global.xml", "<Global><Class name=\"tile\" value=\"width=&quot;30&quot;\"/></Global>"},
                         {"res/theme/basic/main.xml",
                          "<Window><HBox><Control name=\"t\" class=\"tile\"/><Control name=\"rest\"/></HBox></Window>"}});
  std::string out;
  ASSERT_EQ(Tool("layout '" + Path("skin.zip") + ":res/theme/basic/main.xml' --size 100,10", &out), 0);
  // The theme is the zip entry's "res/theme" folder, so its class gives "t" width 30. "rest" fills
  // the remaining 30 to 100, and the unnamed HBox prints as "-".
  EXPECT_EQ(out,
            "0 HBox - 0,0,100,10\n"
            "1 Control t 0,0,30,10\n"
            "1 Control rest 30,0,100,10\n");
}

TEST_F(LayoutCommandTest, RendersThePaintedTreeToAPng) {
  std::string out;
  const std::string png = Path("out.png");
  ASSERT_EQ(Tool("render '" + Path("theme/basic/main.xml") + "' --size 100,40 --out '" + png + "'", &out), 0);
  std::unique_ptr<ui::ImageInfo> picture = ui::DecodeImageFile(png);
  ASSERT_NE(picture, nullptr);
  ASSERT_EQ(picture->width, 100);
  ASSERT_EQ(picture->height, 40);
  auto pixel = [&](int x, int y) {
    const ui::ImageFrame* frame = picture->Frame(0);
    const uint8_t* p = frame->data() + y * frame->stride() + x * 4;
    // Each pixel is 4 bytes in the order B, G, R, A. They are packed here as 0xAARRGGBB to compare
    // with the skin's colour values.
    return (uint32_t{p[3]} << 24) | (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
  };
  // (10,20) lies inside t (5..25, 5..35). (30,10) lies inside pic (25..35, 5..15). (30,20) lies
  // below pic, so the row's red shows.
  EXPECT_EQ(pixel(1, 1), 0xffff0000u);    // the row's background
  EXPECT_EQ(pixel(10, 20), 0xff0000ffu);  // the class's colour
  EXPECT_EQ(pixel(30, 10), 0xff00ff00u);  // the picture at its own size
  EXPECT_EQ(pixel(30, 20), 0xffff0000u);
}

TEST_F(LayoutCommandTest, BadArgumentsAndSkins) {
  std::string out;
  // Exit code 2 comes from a missing --size, a scale outside 100, 125 and 150, and render without
  // --out.
  EXPECT_EQ(Tool("layout '" + Path("theme/basic/main.xml") + "'", &out), 2);
  EXPECT_EQ(Tool("layout '" + Path("theme/basic/main.xml") + "' --size 10,10 --scale 130", &out), 2);
  EXPECT_EQ(Tool("render '" + Path("theme/basic/main.xml") + "' --size 10,10", &out), 2);
  Write("theme/basic/bad.xml", "<Window><HBox></Box></Window>");
  EXPECT_EQ(Tool("layout '" + Path("theme/basic/bad.xml") + "' --size 10,10", &out), 1);
  EXPECT_EQ(out, "Unmatched closing tag\n");
  // Hostile skins are parse errors too, not crashes.
  Write("theme/basic/loop.xml", "<Window><HBox><Include source=\"basic/loop.xml\"/></HBox></Window>");
  EXPECT_EQ(Tool("layout '" + Path("theme/basic/loop.xml") + "' --size 10,10", &out), 1);
  EXPECT_EQ(out, "Include of a file that is being built: basic/loop.xml\n");
  Write("theme/basic/class.xml",
        "<Window><Class name=\"c\" value=\"class=&quot;tile c&quot;\"/><HBox class=\"c\"/></Window>");
  EXPECT_EQ(Tool("render '" + Path("theme/basic/class.xml") + "' --size 10,10 --out '" + Path("x.png") + "'", &out), 1);
  EXPECT_EQ(out, "Class expands into itself or too far: c\n");
}

}  // namespace
