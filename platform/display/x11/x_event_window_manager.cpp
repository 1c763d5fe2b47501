/*
 * Turns show, move and enable requests into X requests, and turns what the window manager reports
 * back into messages for the window procedure. The XWindow's state, its normal rect and its
 * reported size are kept in step across these paths, and SendSize reads that state. Each caller
 * therefore sets the new state before calling SendSize. Disabling a window also clears the
 * source's capture and drag when they belong to that window.
 */
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include "platform/display/x11/x_event_source.h"

// Window-manager operations: showing, minimizing, maximizing and moving a window,
// the size and limit messages, and what the window manager tells us back
// (configure, protocols, state).
namespace platform {

// A minimized window reports a zero size. Its real client size is still recorded, so a later
// configure with the same size posts nothing. The low 16 bits carry the width and the high 16 the
// height: 800×600 packs to 0x02580320.
void XEventSource::SendSize(XWindow* w) {
  const Size size = w->state() == ShowState::kMinimized ? Size{} : w->client_size();
  const WParam kind = w->state() == ShowState::kMinimized ? kSizeMinimized
                      : w->state() == ShowState::kMaximized ? kSizeMaximized
                                                           : kSizeRestored;
  w->set_reported_size(w->client_size());
  SetWindowClientSize(w->handle(), w->client_size());
  SendMessage(w->handle(), kSize, kind,
              static_cast<LParam>(static_cast<uint32_t>(size.cx & 0xFFFF) | (static_cast<uint32_t>(size.cy & 0xFFFF) << 16)));
}

void XEventSource::HandleConfigure(XWindow* w) {
  Rect r = w->QueryScreenRect();
  const Rect old = w->rect();
  // The new top-left is kept and only the width and height are put back, so a move made together
  // with a forbidden stretch still takes effect.
  if (!w->resizable() && w->state() == ShowState::kNormal && (r.Width() != old.Width() || r.Height() != old.Height())) {
    // Something other than the program stretched a fixed window: keep its size.
    r = {r.left, r.top, r.left + old.Width(), r.top + old.Height()};
    w->MoveResize(r);
    XFlush(connection_->display());
  }
  w->set_rect(r);
  w->FollowMoveWithInputSpot();
  // Only a change of the top-left posts a move, so a pure resize posts only the size message.
  if (r.left != old.left || r.top != old.top) {
    PostMessage(w->handle(), kMove, 0, MakePointParam(r.left, r.top));
  }
  // The comparison is with the last reported size rather than the previous rect, so a size already
  // sent by SendSize or Create is not posted a second time.
  if (Size{r.Width(), r.Height()} != w->reported_size()) {
    SetWindowClientSize(w->handle(), w->client_size());
    w->set_reported_size(w->client_size());
    const WParam kind = w->state() == ShowState::kMaximized ? kSizeMaximized : kSizeRestored;
    PostMessage(w->handle(), kSize, kind,
                static_cast<LParam>(static_cast<uint32_t>(r.Width() & 0xFFFF) |
                                    (static_cast<uint32_t>(r.Height() & 0xFFFF) << 16)));
    // Layered windows are left out here, as in the expose handling, where their kept contents are
    // repainted without the procedure.
    if (!w->layered()) InvalidateRect(w->handle(), nullptr);
  }
}

void XEventSource::HandleClientMessage(XWindow* w, const XClientMessageEvent& ev) {
  if (ev.message_type != connection_->atom("WM_PROTOCOLS")) return;
  // For WM_PROTOCOLS the first data long names the protocol.
  const Atom protocol = static_cast<Atom>(ev.data.l[0]);
  if (protocol == connection_->atom("WM_DELETE_WINDOW")) {
    // A disabled window (under a modal dialog) cannot be closed from its frame.
    if (w->enabled()) PostMessage(w->handle(), kClose, 0, 0);
  } else if (protocol == connection_->atom("_NET_WM_PING")) {
    // The ping is answered by sending the same event back with its window set to the root,
    // delivered with the substructure masks so the window manager receives it.
    XClientMessageEvent reply = ev;
    reply.window = connection_->root();
    XSendEvent(connection_->display(), connection_->root(), False, SubstructureNotifyMask | SubstructureRedirectMask,
               reinterpret_cast<XEvent*>(&reply));
  }
}

void XEventSource::HandleStateProperty(XWindow* w) {
  Atom type = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  bool hidden = false, vert = false, horz = false, full_screen = false;
  // At most 64 longs of the atom list are read, so only the first 64 state atoms are examined.
  if (XGetWindowProperty(connection_->display(), w->xid(), connection_->atom("_NET_WM_STATE"), 0, 64, False, XA_ATOM,
                         &type, &format, &items, &after, &data) == Success && data) {
    const Atom* atoms = reinterpret_cast<const Atom*>(data);
    for (unsigned long i = 0; i < items; ++i) {
      hidden = hidden || atoms[i] == connection_->atom("_NET_WM_STATE_HIDDEN");
      vert = vert || atoms[i] == connection_->atom("_NET_WM_STATE_MAXIMIZED_VERT");
      horz = horz || atoms[i] == connection_->atom("_NET_WM_STATE_MAXIMIZED_HORZ");
      full_screen = full_screen || atoms[i] == connection_->atom("_NET_WM_STATE_FULLSCREEN");
    }
  }
  if (data) XFree(data);
  // Hidden wins over every other state atom. The normal rect is saved only from the normal state,
  // so a maximized window that gets minimized keeps its earlier normal rect.
  if (hidden) {
    if (w->state() != ShowState::kMinimized) {
      if (w->state() == ShowState::kNormal) w->set_normal_rect(w->rect());
      w->set_state(ShowState::kMinimized);
      SendSize(w);
    }
    return;
  }
  // A maximise along only one axis counts as not maximized.
  const bool maximized = vert && horz;
  if (w->AwaitingMaximizedState(maximized)) {
    // The program's own change is under way: its state is the window's.
  } else if (!w->maximizable() && w->state() != ShowState::kMaximized) {
    // A fixed window refuses what the window manager did on its own; the
    // program's own maximise is its business.
    if (maximized) w->SetMaximizedState(false);
    if (full_screen) w->LeaveFullScreen();
    if (maximized || full_screen) {
      w->MoveResize(w->rect());
      XFlush(connection_->display());
    }
  } else if (maximized && w->state() != ShowState::kMaximized) {
    // Maximised by the window manager (its button, keys or a pager): the
    // procedure hears of it as of its own maximise.
    if (w->state() == ShowState::kNormal) w->set_normal_rect(w->rect());
    w->set_state(ShowState::kMaximized);
    w->set_rect(w->QueryScreenRect());
    SendSize(w);
    return;
  } else if (!maximized && w->state() == ShowState::kMaximized) {
    w->set_state(ShowState::kNormal);
    w->set_rect(w->QueryScreenRect());
    SendSize(w);
    return;
  }
  // This point is reached with the window not hidden and no maximise change handled above, so a
  // window that was minimized and is now shown returns to normal.
  if (w->state() == ShowState::kMinimized) {
    w->set_state(ShowState::kNormal);
    SendSize(w);
  }
}

MinMaxInfo XEventSource::QueryLimits(XWindow* w) {
  // max_position is relative to the monitor's origin. A monitor at (0,0) with its work area
  // starting at (0,32) gives {0,32}. The procedure may rewrite any field through kGetMinMaxInfo.
  const MonitorInfo m = connection_->MonitorFromRect(w->rect());
  const Rect screen = connection_->VirtualScreen();
  MinMaxInfo info{};
  info.max_size = {m.work.Width(), m.work.Height()};
  info.max_position = {m.work.left - m.monitor.left, m.work.top - m.monitor.top};
  info.min_track_size = {1, 1};
  info.max_track_size = {screen.Width() + 24, screen.Height() + 24};
  SendMessage(w->handle(), kGetMinMaxInfo, 0, reinterpret_cast<LParam>(&info));
  return info;
}

bool XEventSource::Show(XWindow* w, int command) {
  const bool was_visible = w->visible();
  const WindowHandle h = w->handle();
  switch (command) {
    case kSwHide:
      if (!was_visible) break;
      w->Unmap();
      SendMessage(h, kShowWindow, 0, 0);
      break;
    case kSwMinimize:
    case kSwShowMinimized:
      if (w->state() == ShowState::kMinimized) break;
      if (w->state() == ShowState::kNormal) w->set_normal_rect(w->rect());
      w->set_state(ShowState::kMinimized);
      // With a manager the window is iconified, being mapped first if it was hidden. Without one
      // it is simply unmapped.
      if (connection_->HasMoveResizeManager()) {
        if (!was_visible) w->Map(false);
        XIconifyWindow(connection_->display(), w->xid(), connection_->screen());
      } else {
        w->Unmap();
      }
      SendSize(w);
      break;
    case kSwShowMaximized: {
      if (w->state() == ShowState::kNormal) w->set_normal_rect(w->rect());
      // The limits are queried and the monitor chosen from the normal rect before the state
      // changes. A monitor at (1920,0) with max_position {0,32} and max_size 1920×1048 gives r =
      // {1920,32,3840,1080}.
      const MinMaxInfo info = QueryLimits(w);
      const MonitorInfo m = connection_->MonitorFromRect(w->normal_rect());
      w->set_state(ShowState::kMaximized);
      if (connection_->HasMoveResizeManager()) w->SetMaximizedState(true);
      if (!was_visible || !w->visible()) {
        SendMessage(h, kShowWindow, 1, 0);
      }
      w->Map(true);
      const Rect r{m.monitor.left + info.max_position.x, m.monitor.top + info.max_position.y,
                   m.monitor.left + info.max_position.x + info.max_size.cx,
                   m.monitor.top + info.max_position.y + info.max_size.cy};
      w->MoveResize(r);
      SendSize(w);
      break;
    }
    case kSwShowNormal:
    case kSwRestore: {
      const ShowState before = w->state();
      if (!was_visible) SendMessage(h, kShowWindow, 1, 0);
      w->Map(true);
      // Restoring from minimized asks the window manager to activate the window, using the last
      // input event's time.
      if (before == ShowState::kMinimized && connection_->HasMoveResizeManager()) {
        w->RequestActivation(connection_->last_time());
      }
      if (before != ShowState::kNormal) {
        w->set_state(ShowState::kNormal);
        if (before == ShowState::kMaximized) {
          if (connection_->HasMoveResizeManager()) w->SetMaximizedState(false);
          // Only a restore from maximized moves the window back to its saved normal rect. A
          // restore from minimized keeps the rect it had.
          w->MoveResize(w->normal_rect());
        }
        SendSize(w);
      }
      break;
    }
    case kSwShowNoActivate:
    case kSwShowNa:
      if (!was_visible) SendMessage(h, kShowWindow, 1, 0);
      w->Map(false);
      break;
    default:  // kSwShow and anything else that shows
      if (!was_visible) SendMessage(h, kShowWindow, 1, 0);
      w->Map(true);
      break;
  }
  // Size hints are sent once, when the window first becomes visible, and never for popups.
  if (!was_visible && w->visible() && !w->popup() && connection_->HasMoveResizeManager()) {
    // A window manager resizes by itself: tell it the procedure's limits.
    const MinMaxInfo limits = QueryLimits(w);
    w->SetSizeHints(&limits);
  }
  XFlush(connection_->display());
  // The return value is the visibility before the command, not after it.
  return was_visible;
}

void XEventSource::Move(XWindow* w, const Rect& rect) {
  const Rect old = w->rect();
  w->MoveResize(rect);
  w->SetSizeHints(nullptr);
  XFlush(connection_->display());
  // Here the move and size messages are sent directly, unlike the posted ones in HandleConfigure.
  if (rect.left != old.left || rect.top != old.top) SendMessage(w->handle(), kMove, 0, MakePointParam(rect.left, rect.top));
  if (Size{rect.Width(), rect.Height()} != w->reported_size()) SendSize(w);
}

bool XEventSource::Enable(XWindow* w, bool enable) {
  // Enabling an already enabled window, or disabling a disabled one, sends no message. This method
  // always returns true.
  if (w->enabled() == enable) return true;
  w->set_enabled(enable);
  if (!enable) {
    // A disabled window gives up the pointer capture and any frame drag it holds, so it keeps no
    // grab on the pointer.
    if (capture_ == w->handle()) ReleaseCapture();
    if (drag_.window == w->handle()) EndDrag(CurrentTime);
  }
  SendMessage(w->handle(), kEnable, enable ? 1 : 0, 0);
  return true;
}

}  // namespace platform
