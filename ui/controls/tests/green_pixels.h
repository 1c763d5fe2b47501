#pragma once

#include <cstdint>

#include "ui/core/geometry.h"
#include "ui/render/render_context.h"

namespace ui::testing {

// Pixels of (nearly) pure green in a rectangle of a surface: the colour the
// field tests give their prompt, which black text never makes.
inline int GreenPixels(IRenderContext& surface, const UiRect& r) {
  const uint8_t* bits = surface.GetBits();
  int count = 0;
  for (int y = r.top; y < r.bottom; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(bits + static_cast<size_t>(y) * surface.GetStride());
    for (int x = r.left; x < r.right; ++x) {
      const uint32_t p = row[x];
      count += ((p >> 8) & 0xFF) > 0xC0 && ((p >> 16) & 0xFF) < 0x40 && (p & 0xFF) < 0x40;
    }
  }
  return count;
}

}  // namespace ui::testing
