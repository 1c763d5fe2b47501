/*
 * Keeps a vertical scroll position within [0, content - view] and maps it to a thumb on the track.
 * Press pages by one view or starts a drag that Drag follows until Release, and Paint draws the
 * track and thumb from ThumbRect.
 */
#include "ui/controls/scroll_bar.h"

#include <algorithm>

#include "ui/render/render_context.h"

namespace ui {

void ScrollBar::SetRange(int content, int view) {
  content_ = std::max(content, 0);
  view_ = std::max(view, 0);
  SetScrollPos(pos_);
}

void ScrollBar::SetScrollPos(int pos) { pos_ = std::clamp(pos, 0, MaxPos()); }

UiRect ScrollBar::ThumbRect() const {
  const int track = rect_.Height();
  if (content_ <= view_ || track <= 0) return rect_;
  // Track 100, view 50 and content 200 give a 25-pixel thumb, and kMinThumb keeps small shares
  // large enough to grab.
  const int thumb = std::min(track, std::max(kMinThumb, static_cast<int>(static_cast<int64_t>(track) * view_ / content_)));
  // MaxPos is nonzero here since content exceeds view: pos 75 of 150 on that track puts the thumb
  // 75*75/150 = 37 pixels down.
  const int top = rect_.top + static_cast<int>(static_cast<int64_t>(track - thumb) * pos_ / MaxPos());
  return {rect_.left, top, rect_.right, top + thumb};
}

bool ScrollBar::Press(UiPoint point) {
  if (!rect_.Contains(point)) return false;
  const UiRect thumb = ThumbRect();
  if (point.y < thumb.top) {
    SetScrollPos(pos_ - view_);
  } else if (point.y >= thumb.bottom) {
    SetScrollPos(pos_ + view_);
  } else {
    dragging_ = true;
    drag_offset_ = point.y - thumb.top;
  }
  return true;
}

bool ScrollBar::Drag(UiPoint point) {
  if (!dragging_) return false;
  const UiRect thumb = ThumbRect();
  const int room = rect_.Height() - thumb.Height();
  if (room > 0) {
    const int top = std::clamp(point.y - drag_offset_ - rect_.top, 0, room);
    // Adding room/2 rounds the thumb's offset to the nearest position instead of truncating it.
    SetScrollPos(static_cast<int>((static_cast<int64_t>(top) * MaxPos() + room / 2) / room));
  }
  return true;
}

bool ScrollBar::Release() {
  const bool was = dragging_;
  dragging_ = false;
  return was;
}

void ScrollBar::Paint(IRenderContext* render, uint32_t track_argb, uint32_t thumb_argb) const {
  render->FillRect(rect_, track_argb);
  UiRect thumb = ThumbRect();
  thumb.left += 2;
  thumb.right -= 2;
  render->FillRect(thumb, thumb_argb);
}

}  // namespace ui
