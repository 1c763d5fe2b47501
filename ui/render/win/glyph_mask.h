#pragma once

#include <cstdint>

#include "ui/render/win/direct_write.h"

namespace ui {

// Laid-out text rasterised by the system's own glyph renderer as a coverage
// mask: grey-scale glyphs (and underlines) in a bitmap of the mask's size,
// one byte of coverage read per pixel. Text drawn this way is blended into a
// render context with the alpha it really has, which drawing into a layered
// window's pixels directly would lose.
class GlyphMask {
 public:
  GlyphMask();
  ~GlyphMask();
  GlyphMask(const GlyphMask&) = delete;
  GlyphMask& operator=(const GlyphMask&) = delete;

  // A cleared mask of the size; false when the system cannot make one.
  bool Create(int width, int height);
  // Adds the layout with its top-left at (x, y) of the mask.
  void Draw(IDWriteTextLayout* layout, float x, float y);
  // Coverage 0..255 at a point inside the mask.
  uint8_t Coverage(int x, int y) const;
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  class Renderer;
  friend class Renderer;
  void FillCoverage(float left, float top, float width, float height);

  Microsoft::WRL::ComPtr<IDWriteBitmapRenderTarget> target_;
  Microsoft::WRL::ComPtr<IDWriteRenderingParams> params_;
  const uint8_t* bits_ = nullptr;  // 32-bit pixels, rows from the top
  int stride_ = 0;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace ui
