/*
 * Computes a dragged window's rectangle: a caption drag moves it, while a border drag moves only
 * the hit's edges and keeps the opposite ones fixed.
 */
#include "platform/display/dragged_rect.h"

#include <algorithm>

namespace platform {

Rect DraggedRect(const Rect& start, int hit, int dx, int dy, const MinMaxInfo& limits) {
  Rect r = start;
  if (hit == kHtCaption) {
    r.Offset(dx, dy);
    return r;
  }
  const bool left = hit == kHtLeft || hit == kHtTopLeft || hit == kHtBottomLeft;
  const bool right = hit == kHtRight || hit == kHtTopRight || hit == kHtBottomRight;
  const bool top = hit == kHtTop || hit == kHtTopLeft || hit == kHtTopRight;
  const bool bottom = hit == kHtBottom || hit == kHtBottomLeft || hit == kHtBottomRight;
  // A maximum of 0 or less means unbounded; when the maximum is below the minimum, the minimum
  // wins.
  auto clamp = [](int v, int lo, int hi) { return std::max(lo, hi > 0 ? std::min(v, hi) : v); };
  const int min_cx = std::max(1, limits.min_track_size.cx);
  const int min_cy = std::max(1, limits.min_track_size.cy);
  // Example: width 300, dx 50, minimum 200 gives width 250 with right kept; dx 150 stops at 200.
  if (left) r.left = r.right - clamp(r.Width() - dx, min_cx, limits.max_track_size.cx);
  if (right) r.right = r.left + clamp(r.Width() + dx, min_cx, limits.max_track_size.cx);
  if (top) r.top = r.bottom - clamp(r.Height() - dy, min_cy, limits.max_track_size.cy);
  if (bottom) r.bottom = r.top + clamp(r.Height() + dy, min_cy, limits.max_track_size.cy);
  return r;
}

}  // namespace platform
