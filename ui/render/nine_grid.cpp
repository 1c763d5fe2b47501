/*
 * Splits a nine-grid draw into pairs of source and destination rectangles and hands each pair to a
 * callback. The middle goes first, stretched whole or cut into tiles the size of the source
 * middle. The eight border pieces follow, each only when its source inset is positive.
 */
#include "ui/render/nine_grid.h"

#include <algorithm>

namespace ui {

void ForEachNineGridPiece(const UiRect& paint_rect, const UiRect& src, const UiRect& dest,
                          const UiRect& source_insets, const UiRect& dest_insets, bool xtiled, bool ytiled,
                          const std::function<void(const UiRect& from, const UiRect& to)>& piece) {
  const UiRect& sc = source_insets;
  const UiRect& dc = dest_insets;
  auto emit = [&](const UiRect& s, const UiRect& d) {
    // Pieces with an empty source, an empty destination, or a destination outside paint_rect are
    // dropped here, so callers see only pieces worth drawing.
    if (!s.IsEmpty() && !d.IsEmpty() && !d.Intersect(paint_rect).IsEmpty()) piece(s, d);
  };

  // Pass 1: the middle, stretched or tiled.
  const UiRect sm{src.left + sc.left, src.top + sc.top, src.right - sc.right, src.bottom - sc.bottom};
  const UiRect dm{dest.left + dc.left, dest.top + dc.top, dest.right - dc.right, dest.bottom - dc.bottom};
  // The whole middle is tested once, so a middle that is off screen runs no tiling loop.
  if (!sm.IsEmpty() && !dm.IsEmpty() && !dm.Intersect(paint_rect).IsEmpty()) {
    const int sw = sm.Width(), sh = sm.Height();
    if (xtiled && ytiled) {
      for (int y = dm.top; y < dm.bottom; y += sh) {
        const int h = std::min(sh, dm.bottom - y);
        for (int x = dm.left; x < dm.right; x += sw) {
          // Tiles are not scaled, and the last one is cut short. With a 10-wide source middle and
          // a 25-wide destination, tiles start at dm.left, +10 and +20, and the last is 5 wide,
          // taking the source's leftmost 5 pixels.
          const int w = std::min(sw, dm.right - x);
          emit({sm.left, sm.top, sm.left + w, sm.top + h}, {x, y, x + w, y + h});
        }
      }
    } else if (xtiled) {
      for (int x = dm.left; x < dm.right; x += sw) {
        const int w = std::min(sw, dm.right - x);
        emit({sm.left, sm.top, sm.left + w, sm.bottom}, {x, dm.top, x + w, dm.bottom});
      }
    } else if (ytiled) {
      for (int y = dm.top; y < dm.bottom; y += sh) {
        const int h = std::min(sh, dm.bottom - y);
        emit({sm.left, sm.top, sm.right, sm.top + h}, {dm.left, y, dm.right, y + h});
      }
    } else {
      emit(sm, dm);
    }
  }

  // Pass 2: corners and edges, top row first.
  if (sc.left > 0 && sc.top > 0) emit({src.left, src.top, sm.left, sm.top}, {dest.left, dest.top, dm.left, dm.top});
  // Edges span the middle: the source edge is as wide as the source middle and lands across the
  // destination middle, so it is stretched to fit.
  if (sc.top > 0) emit({sm.left, src.top, sm.right, sm.top}, {dm.left, dest.top, dm.right, dm.top});
  if (sc.right > 0 && sc.top > 0)
    emit({sm.right, src.top, src.right, sm.top}, {dm.right, dest.top, dest.right, dm.top});
  if (sc.left > 0) emit({src.left, sm.top, sm.left, sm.bottom}, {dest.left, dm.top, dm.left, dm.bottom});
  if (sc.right > 0) emit({sm.right, sm.top, src.right, sm.bottom}, {dm.right, dm.top, dest.right, dm.bottom});
  if (sc.left > 0 && sc.bottom > 0)
    emit({src.left, sm.bottom, sm.left, src.bottom}, {dest.left, dm.bottom, dm.left, dest.bottom});
  if (sc.bottom > 0) emit({sm.left, sm.bottom, sm.right, src.bottom}, {dm.left, dm.bottom, dm.right, dest.bottom});
  if (sc.right > 0 && sc.bottom > 0)
    emit({sm.right, sm.bottom, src.right, src.bottom}, {dm.right, dm.bottom, dest.right, dest.bottom});
}

}  // namespace ui
