#include <algorithm>

#include "platform/display/x11/frame_hits.h"
#include "platform/display/x11/x_event_source.h"

// Moving and resizing from the frame hit areas: handed to the window manager when
// one runs (_NET_WM_MOVERESIZE), otherwise done here under a pointer grab.
namespace platform {

void XEventSource::StartDrag(XWindow* w, int hit, Point root, Time time) {
  ::Display* d = connection_->display();
  if (connection_->HasMoveResizeManager()) {
    // The window manager runs the move or resize; it needs the implicit grab released.
    XUngrabPointer(d, time);
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w->xid();
    ev.xclient.message_type = connection_->atom("_NET_WM_MOVERESIZE");
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = root.x;
    ev.xclient.data.l[1] = root.y;
    ev.xclient.data.l[2] = MoveResizeDirection(hit);
    ev.xclient.data.l[3] = Button1;
    ev.xclient.data.l[4] = 1;  // source: an application
    XSendEvent(d, connection_->root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
    XFlush(d);
    return;
  }
  drag_.window = w->handle();
  drag_.hit = hit;
  drag_.start = root;
  drag_.start_rect = w->rect();
  drag_.limits = QueryLimits(w);
  XGrabPointer(d, w->xid(), False, ButtonReleaseMask | PointerMotionMask, GrabModeAsync, GrabModeAsync, None,
               connection_->cursor(hit == kHtCaption ? CursorKind::kSizeAll : CursorForHit(hit)), time);
  XFlush(d);
}

void XEventSource::ContinueDrag(Point root) {
  XWindow* w = Find(drag_.window);
  if (!w) {
    EndDrag(CurrentTime);
    return;
  }
  const int dx = root.x - drag_.start.x;
  const int dy = root.y - drag_.start.y;
  Rect r = drag_.start_rect;
  if (drag_.hit == kHtCaption) {
    r.Offset(dx, dy);
    Move(w, r);
    return;
  }
  const int h = drag_.hit;
  const bool left = h == kHtLeft || h == kHtTopLeft || h == kHtBottomLeft;
  const bool right = h == kHtRight || h == kHtTopRight || h == kHtBottomRight;
  const bool top = h == kHtTop || h == kHtTopLeft || h == kHtTopRight;
  const bool bottom = h == kHtBottom || h == kHtBottomLeft || h == kHtBottomRight;
  const MinMaxInfo& lim = drag_.limits;
  auto clamp = [](int v, int lo, int hi) { return std::max(lo, hi > 0 ? std::min(v, hi) : v); };
  if (left) r.left = r.right - clamp(r.Width() - dx, std::max(1, lim.min_track_size.cx), lim.max_track_size.cx);
  if (right) r.right = r.left + clamp(r.Width() + dx, std::max(1, lim.min_track_size.cx), lim.max_track_size.cx);
  if (top) r.top = r.bottom - clamp(r.Height() - dy, std::max(1, lim.min_track_size.cy), lim.max_track_size.cy);
  if (bottom) r.bottom = r.top + clamp(r.Height() + dy, std::max(1, lim.min_track_size.cy), lim.max_track_size.cy);
  Move(w, r);
}

void XEventSource::EndDrag(Time time) {
  if (!drag_.window) return;
  drag_ = Drag{};
  XUngrabPointer(connection_->display(), time);
  XFlush(connection_->display());
}

void XEventSource::SetCursorForHit(XWindow* w, int hit) { w->SetCursor(connection_->cursor(CursorForHit(hit))); }

}  // namespace platform
