#include "platform/display/dragged_rect.h"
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
  Move(w, DraggedRect(drag_.start_rect, drag_.hit, root.x - drag_.start.x, root.y - drag_.start.y, drag_.limits));
}

void XEventSource::EndDrag(Time time) {
  if (!drag_.window) return;
  drag_ = Drag{};
  XUngrabPointer(connection_->display(), time);
  XFlush(connection_->display());
}

void XEventSource::SetCursorForHit(XWindow* w, int hit) { w->SetCursor(connection_->cursor(CursorForHit(hit))); }

}  // namespace platform
