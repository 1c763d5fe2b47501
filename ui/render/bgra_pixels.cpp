#include "ui/render/bgra_pixels.h"

#include <algorithm>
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
  // The corners are left alone: in their rows only the span between them is
  // touched. Spans are worked out once a row, so the pixel loop has no tests
  // but the key's (it runs over every pixel of every frame).
  for (int y = r.top; y < r.bottom; ++y) {
    const bool corner_row = y < corner.top || y >= size.cy - corner.bottom;
    const int left = corner_row ? std::max(r.left, corner.left) : r.left;
    const int right = corner_row ? std::min(r.right, size.cx - corner.right) : r.right;
    auto* row = reinterpret_cast<uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
    if (key_alpha == 0) {
      for (int x = left; x < right; ++x) row[x] |= 0xFF000000u;
    } else {
      for (int x = left; x < right; ++x) {
        const uint32_t restored = (row[x] >> 24) == key_alpha ? 0 : 0xFF000000u;
        row[x] = (row[x] & 0x00FFFFFF) | restored;
      }
    }
  }
}

}  // namespace ui
