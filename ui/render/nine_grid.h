#pragma once

#include <functional>

#include "ui/core/geometry.h"

namespace ui {

// How a picture's nine-grid lands on a destination: the middle stretched, or
// tiled along x, y or both, then the four corners and four edges. `src` is the
// picture's part (already cut to the picture), `source_insets` its corner
// sizes in picture pixels and `dest_insets` the same on the destination.
// `piece` gets each (picture part, destination) whose destination meets
// `paint_rect`, middle first; empty parts are skipped.
void ForEachNineGridPiece(const UiRect& paint_rect, const UiRect& src, const UiRect& dest,
                          const UiRect& source_insets, const UiRect& dest_insets, bool xtiled, bool ytiled,
                          const std::function<void(const UiRect& from, const UiRect& to)>& piece);

}  // namespace ui
