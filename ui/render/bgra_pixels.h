#pragma once

#include <cstdint>

#include "ui/core/geometry.h"

namespace ui {

// Direct work on a surface of premultiplied BGRA pixels (alpha in the high
// byte of each native 32-bit word), the same for every render back end.
// Rectangles are device pixels and are cut to `size`.
struct BgraPixels {
  uint8_t* data = nullptr;
  int stride = 0;  // bytes per row
  UiSize size;

  // Every byte of rect 0.
  void Clear(const UiRect& rect) const;
  // See IRenderContext::RestoreAlpha.
  void RestoreAlpha(const UiRect& rect, const UiRect& corner, uint8_t key_alpha) const;
};

}  // namespace ui
