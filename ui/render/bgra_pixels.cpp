#include "ui/render/bgra_pixels.h"

#include <cstddef>
#include <cstring>

namespace ui {

void BgraPixels::Clear(const UiRect& rect) const {
  const UiRect r = rect.Intersect({0, 0, size.cx, size.cy});
  if (r.IsEmpty() || !data) return;
  for (int y = r.top; y < r.bottom; ++y)
    std::memset(data + static_cast<ptrdiff_t>(y) * stride + r.left * 4, 0, static_cast<size_t>(r.Width()) * 4);
}

void BgraPixels::RestoreAlpha(const UiRect& rect, const UiRect& corner, uint8_t key_alpha) const {
  const UiRect r = rect.Intersect({0, 0, size.cx, size.cy});
  if (r.IsEmpty() || !data) return;
  auto in_corner = [&](int x, int y) {
    const bool left = x < corner.left, right = x >= size.cx - corner.right;
    const bool top = y < corner.top, bottom = y >= size.cy - corner.bottom;
    return (top || bottom) && (left || right);
  };
  for (int y = r.top; y < r.bottom; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
    for (int x = r.left; x < r.right; ++x) {
      if (in_corner(x, y)) continue;
      const uint32_t alpha = row[x] >> 24;
      const uint32_t restored = (key_alpha != 0 && alpha == key_alpha) ? 0 : 255;
      row[x] = (row[x] & 0x00FFFFFF) | (restored << 24);
    }
  }
}

}  // namespace ui
