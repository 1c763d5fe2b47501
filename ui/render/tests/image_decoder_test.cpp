/*
 * Tests the image decoder on a PNG made by the render back end's own writer, on PNG and GIF files
 * under tests/data, and on input that cannot be decoded. Pixels are read as native 32-bit words,
 * so they compare directly with ARGB constants.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ui/render/image_decoder.h"
#include "ui/render/png_writer.h"
#include "ui/render/render_context.h"

namespace ui {
namespace {

uint32_t FramePixel(const ImageFrame& frame, int x, int y) {
  // Each pixel is one native 32-bit word with alpha in the high byte, so it equals the 0xAARRGGBB
  // constants directly.
  return reinterpret_cast<const uint32_t*>(frame.data() + y * frame.stride())[x];
}

// A 3 x 2 PNG: opaque red, half-transparent green, transparent, then blue
// row, written by the render back end's own PNG writer.
std::vector<uint8_t> MakePng() {
  auto context = CreateRenderFactory()->CreateRenderContext();
  context->Resize(3, 2);
  auto* pixels = reinterpret_cast<uint32_t*>(context->GetBits());
  // GetStride is in bytes; dividing by 4 gives the row step in whole pixels for the second row.
  const int stride = context->GetStride() / 4;
  pixels[0] = 0xFFFF0000;
  pixels[1] = 0x80008000;  // premultiplied: green 0x80 at alpha 0x80
  pixels[2] = 0;
  for (int x = 0; x < 3; ++x) pixels[stride + x] = 0xFF0000FF;
  // Direct writes must be followed by MarkBitsDirty before anything else reads the surface.
  context->MarkBitsDirty();
  // The writer takes a path, so the PNG goes through a temporary file that is read back and then
  // removed.
  const auto path = std::filesystem::temp_directory_path() / "lumora-render-made.png";
  EXPECT_TRUE(WritePng(*context, path.string()));
  std::ifstream file(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  file.close();
  std::filesystem::remove(path);
  return bytes;
}

TEST(ImageDecoderTest, PngFromBytes) {
  const std::vector<uint8_t> png = MakePng();
  auto info = DecodeImage(png.data(), png.size());
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->width, 3);
  EXPECT_EQ(info->height, 2);
  // has_alpha is true because the source has translucent pixels, and DecodeImage itself leaves
  // cached false.
  EXPECT_TRUE(info->has_alpha);
  EXPECT_FALSE(info->cached);
  ASSERT_EQ(info->FrameCount(), 1);
  EXPECT_FALSE(info->IsAnimated());
  const ImageFrame& frame = *info->Frame(0);
  EXPECT_EQ(FramePixel(frame, 0, 0), 0xFFFF0000u);
  EXPECT_EQ(FramePixel(frame, 1, 0), 0x80008000u);  // premultiplied again
  EXPECT_EQ(FramePixel(frame, 2, 0), 0u);
  EXPECT_EQ(FramePixel(frame, 2, 1), 0xFF0000FFu);
  EXPECT_EQ(info->Frame(1), nullptr);
  EXPECT_EQ(info->Frame(-1), nullptr);
}

// PNGs of every colour type come out alike: premultiplied, alpha 255 where
// the file has none, 16-bit samples cut to their high byte.
TEST(ImageDecoderTest, PngColourTypes) {
  struct Case {
    const char* file;
    bool has_alpha;
    std::vector<uint32_t> pixels;
  } cases[] = {
      {"tests/data/rgb.png", false, {0xFF0A141E, 0xFFC86432}},
      {"tests/data/gray_alpha.png", true, {0x80323232}},              // grey 100 at alpha 128
      {"tests/data/palette_trns.png", true, {0x00000000, 0xFFFF0000}},  // entry 0 transparent
      {"tests/data/rgba16.png", true, {0x80804000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // The paths are relative, so these tests expect to run from the directory that holds
    // tests/data.
    auto info = DecodeImageFile(c.file);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->has_alpha, c.has_alpha);
    ASSERT_EQ(info->width, static_cast<int>(c.pixels.size()));
    for (size_t x = 0; x < c.pixels.size(); ++x) {
      EXPECT_EQ(FramePixel(*info->Frame(0), static_cast<int>(x), 0), c.pixels[x]) << x;
    }
  }
}

TEST(ImageDecoderTest, AnimatedGifFramesAndDelays) {
  struct Case {
    const char* file;
    int size;
    std::vector<uint32_t> colours;
    std::vector<int> delays_ms;
  } cases[] = {
      // Loops forever: the walk stops when the first frame comes back.
      {"tests/data/anim3.gif", 4, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF}, {100, 200, 300}},
      // Plays once.
      {"tests/data/once2.gif", 2, {0xFFFF0000, 0xFF0000FF}, {100, 400}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    auto info = DecodeImageFile(c.file);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->width, c.size);
    EXPECT_EQ(info->height, c.size);
    ASSERT_EQ(info->FrameCount(), static_cast<int>(c.colours.size()));
    EXPECT_TRUE(info->IsAnimated());
    for (int i = 0; i < info->FrameCount(); ++i) {
      // Each frame is checked by its bottom-right pixel only, together with its delay in
      // milliseconds.
      EXPECT_EQ(FramePixel(*info->Frame(i), c.size - 1, c.size - 1), c.colours[i]) << i;
      EXPECT_EQ(info->FrameDelayMs(i), c.delays_ms[i]) << i;
    }
  }
}

TEST(ImageDecoderTest, UnreadableInputGivesNothing) {
  const std::string junk = "this is not a picture";
  EXPECT_EQ(DecodeImage(reinterpret_cast<const uint8_t*>(junk.data()), junk.size()), nullptr);
  // Null with zero length must give nothing rather than be read.
  EXPECT_EQ(DecodeImage(nullptr, 0), nullptr);
  std::vector<uint8_t> png = MakePng();
  // Half of a valid PNG must be rejected too, not partly decoded.
  png.resize(png.size() / 2);  // truncated
  EXPECT_EQ(DecodeImage(png.data(), png.size()), nullptr);
  EXPECT_EQ(DecodeImageFile("tests/data/no-such-file.png"), nullptr);
  const auto empty = std::filesystem::temp_directory_path() / "lumora-render-empty.png";
  // A zero-byte file opens fine but has no data to decode.
  std::ofstream(empty).close();
  EXPECT_EQ(DecodeImageFile(empty), nullptr);
  std::filesystem::remove(empty);
}

}  // namespace
}  // namespace ui
