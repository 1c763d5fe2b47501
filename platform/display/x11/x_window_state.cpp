/*
 * Sends EWMH requests to the window manager as client messages to the root window: maximise or
 * restore, leave full screen, and activate. SetMaximizedState records which answer it awaits, and
 * AwaitingMaximizedState, called with each state the manager reports, says whether that wait is
 * still on and ends it once the report matches.
 */
#include <X11/Xatom.h>

#include "platform/display/x11/x_window.h"

namespace platform {

void XWindow::SetMaximizedState(bool maximized) {
  const Atom state = connection_->atom("_NET_WM_STATE");
  const Atom vert = connection_->atom("_NET_WM_STATE_MAXIMIZED_VERT");
  const Atom horz = connection_->atom("_NET_WM_STATE_MAXIMIZED_HORZ");
  if (!visible_) {
    // A window not mapped yet carries its state as a property the manager reads on map.
    if (maximized) {
      const Atom atoms[2] = {vert, horz};
      XChangeProperty(display_, xid_, state, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(atoms), 2);
    } else {
      XDeleteProperty(display_, xid_, state);
    }
    return;
  }
  // Only a mapped window's request starts a wait, because an unmapped one just sets the property.
  awaiting_state_ = true;
  awaited_maximized_ = maximized;
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = xid_;
  ev.xclient.message_type = state;
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = maximized ? 1 : 0;  // _NET_WM_STATE_ADD / _REMOVE
  ev.xclient.data.l[1] = static_cast<long>(vert);
  ev.xclient.data.l[2] = static_cast<long>(horz);
  ev.xclient.data.l[3] = 1;  // from an application
  // The manager selects substructure redirect on the root, so this mask delivers the request to
  // it.
  XSendEvent(display_, connection_->root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
}

// After SetMaximizedState(true), a report of false returns true and keeps waiting; a report of
// true returns true and ends the wait; later calls return false.
bool XWindow::AwaitingMaximizedState(bool maximized_now) {
  if (!awaiting_state_) return false;
  if (maximized_now == awaited_maximized_) awaiting_state_ = false;
  return true;
}

void XWindow::LeaveFullScreen() {
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = xid_;
  ev.xclient.message_type = connection_->atom("_NET_WM_STATE");
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = 0;  // _NET_WM_STATE_REMOVE
  ev.xclient.data.l[1] = static_cast<long>(connection_->atom("_NET_WM_STATE_FULLSCREEN"));
  ev.xclient.data.l[3] = 1;
  XSendEvent(display_, connection_->root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
}

void XWindow::RequestActivation(Time time) {
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = xid_;
  ev.xclient.message_type = connection_->atom("_NET_ACTIVE_WINDOW");
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = 1;  // from an application
  // The timestamp of the user action that asked for activation, which the manager may weigh when
  // deciding whether to grant focus.
  ev.xclient.data.l[1] = static_cast<long>(time);
  XSendEvent(display_, connection_->root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
}

}  // namespace platform
