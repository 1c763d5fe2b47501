#pragma once

#include "ui/core/geometry.h"

namespace ui {

class IRenderContext;

// The smallest vertical scroll bar that works: a track with a thumb sized to
// the visible share of the content, dragged with the mouse or moved by a click
// on the track (one page). Its owner places it, paints it and hands it the
// mouse; the owner reads the scroll position back.
class ScrollBar {
 public:
  static constexpr int kWidth = 10;  // unscaled
  static constexpr int kMinThumb = 16;

  void SetRect(const UiRect& rect) { rect_ = rect; }
  const UiRect& rect() const { return rect_; }
  // Content and view heights; the position is kept within [0, content - view].
  void SetRange(int content, int view);
  void SetScrollPos(int pos);
  int scroll_pos() const { return pos_; }
  int MaxPos() const { return content_ > view_ ? content_ - view_ : 0; }
  bool IsDragging() const { return dragging_; }

  UiRect ThumbRect() const;
  // Mouse in the owner's coordinates. Press answers whether the point was on
  // the bar; Drag and Release whether a drag is going on.
  bool Press(UiPoint point);
  bool Drag(UiPoint point);
  bool Release();

  void Paint(IRenderContext* render, uint32_t track_argb, uint32_t thumb_argb) const;

 private:
  UiRect rect_;
  int content_ = 0;
  int view_ = 0;
  int pos_ = 0;
  bool dragging_ = false;
  int drag_offset_ = 0;  // pointer y minus the thumb's top when the drag began
};

}  // namespace ui
