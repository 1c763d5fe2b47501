#include "platform/display/x11/x_event_source.h"

#include <algorithm>
#include <vector>

#include "platform/display/window_defaults.h"
#include "platform/display/x11/x_clipboard.h"
#include "platform/posix/posix_queue_waiter.h"

// The window registry of a thread: creating windows, finding them by handle or X
// id, releasing the destroyed ones, and draining the X connection into the queue.
namespace platform {
namespace {

constexpr char kTimerClass[] = "LumoraDisplayTimers";

// The connection owns the source; this finds it without a look-up.
thread_local XEventSource* t_source = nullptr;

}  // namespace

XEventSource* XEventSource::ForCurrentThread() {
  if (t_source) return t_source;
  XConnection* connection = XConnection::ForCurrentThread();
  if (!connection) return nullptr;
  // Lives as long as the connection, so as long as the thread's queue may call the drain.
  connection->set_event_source(std::unique_ptr<XEventSource>(new XEventSource(connection)));
  t_source = connection->event_source();
  return t_source;
}

XEventSource::XEventSource(XConnection* connection) : connection_(connection) {
  RegisterWindowClass(kTimerClass, &XEventSource::TimerProcedure);
  timer_window_ = CreateMessageWindow(kTimerClass, this);
  RegisterNativeSource(&XEventSource::DrainThunk, this);
  WatchNativeDescriptor(connection_->Fd());
}

XEventSource::~XEventSource() {
  if (t_source == this) t_source = nullptr;
}

void XEventSource::DrainThunk(void* context) { static_cast<XEventSource*>(context)->Drain(); }

LResult XEventSource::TimerProcedure(WindowHandle window, uint32_t message, WParam wparam, LParam lparam) {
  if (message == kTimer && t_source) {
    KillTimer(window, wparam);
    t_source->CheckHover();
    return 0;
  }
  return DefWindowProc(window, message, wparam, lparam);
}

WindowHandle XEventSource::Create(WindowProcedure procedure, void* user_data, const NativeWindowParams& params) {
  const WindowHandle handle = RegisterWindow(procedure, user_data);
  if (!handle) return 0;
  XWindow* owner = params.owner ? Find(params.owner) : nullptr;
  auto window = std::make_unique<XWindow>(connection_, handle, params, owner ? owner->xid() : 0);
  XWindow* w = window.get();
  by_xid_[w->xid()] = w;
  windows_[handle] = std::move(window);
  SetWindowClientSize(handle, w->client_size());
  w->set_reported_size(w->client_size());
  if (!SendCreationMessages(handle, params)) {
    DestroyWindow(handle);
    ReleaseDestroyed();
    return 0;
  }
  return handle;
}

XWindow* XEventSource::Find(WindowHandle window) {
  auto it = windows_.find(window);
  if (it == windows_.end() || !IsWindow(window)) return nullptr;
  return it->second.get();
}

XWindow* XEventSource::FindByXid(::Window xid) {
  auto it = by_xid_.find(xid);
  if (it == by_xid_.end() || !IsWindow(it->second->handle())) return nullptr;
  return it->second;
}

void XEventSource::ReleaseDestroyed() {
  bool again = true;
  while (again) {
    again = false;
    std::vector<WindowHandle> gone;
    for (auto& [handle, w] : windows_) {
      if (!IsWindow(handle)) gone.push_back(handle);
    }
    for (WindowHandle handle : gone) {
      if (capture_ == handle) {
        XUngrabPointer(connection_->display(), CurrentTime);
        capture_ = 0;
      }
      if (drag_.window == handle) EndDrag(CurrentTime);
      if (focus_ == handle) focus_ = 0;
      if (pointer_window_ == handle) pointer_window_ = 0;
      tracking_.erase(handle);
      by_xid_.erase(windows_[handle]->xid());
      windows_.erase(handle);
    }
    // Owned windows go with their owner, as on the desktop system.
    std::vector<WindowHandle> orphans;
    for (auto& [handle, w] : windows_) {
      if (w->owner() && std::find(gone.begin(), gone.end(), w->owner()) != gone.end()) orphans.push_back(handle);
    }
    for (WindowHandle handle : orphans) {
      DestroyWindow(handle);
      again = true;
    }
  }
}

void XEventSource::Drain() {
  if (draining_) return;
  draining_ = true;
  ReleaseDestroyed();
  ::Display* d = connection_->display();
  while (XPending(d)) {
    XEvent ev;
    XNextEvent(d, &ev);
    if (XFilterEvent(&ev, None)) continue;
    HandleEvent(ev);
  }
  XFlush(d);
  draining_ = false;
}

void XEventSource::HandleEvent(XEvent& ev) {
  ::Display* d = connection_->display();
  if (XClipboard::HandleEvent(connection_, ev)) return;
  if (ev.type == MappingNotify) {
    // The keyboard's layout changed (setxkbmap, a layout switch): look keys up anew.
    XRefreshKeyboardMapping(&ev.xmapping);
    return;
  }
  XWindow* w = FindByXid(ev.xany.window);
  if (!w) return;
  switch (ev.type) {
    case KeyPress:
    case KeyRelease:
      connection_->set_last_time(ev.xkey.time);
      HandleKey(w, ev.xkey, ev.type == KeyPress);
      break;
    case ButtonPress:
    case ButtonRelease:
      connection_->set_last_time(ev.xbutton.time);
      HandleButton(w, ev.xbutton, ev.type == ButtonPress);
      break;
    case MotionNotify: {
      // Only the latest of a run of motions matters, as on the desktop system.
      while (XEventsQueued(d, QueuedAlready) > 0) {
        XEvent next;
        XPeekEvent(d, &next);
        if (next.type != MotionNotify || next.xmotion.window != ev.xmotion.window) break;
        XNextEvent(d, &ev);
      }
      connection_->set_last_time(ev.xmotion.time);
      HandleMotion(w, ev.xmotion);
      break;
    }
    case EnterNotify:
    case LeaveNotify:
      HandleCrossing(w, ev.xcrossing, ev.type == EnterNotify);
      break;
    case FocusIn:
    case FocusOut:
      HandleFocus(w, ev.xfocus, ev.type == FocusIn);
      break;
    case Expose: {
      const Rect r{ev.xexpose.x, ev.xexpose.y, ev.xexpose.x + ev.xexpose.width, ev.xexpose.y + ev.xexpose.height};
      // A layered window's last contents are kept in shared memory when the
      // server offers it, so an expose does not need its procedure; otherwise the
      // window is asked to paint.
      if (!w->layered() || !w->Repaint(r)) InvalidateRect(w->handle(), &r);
      break;
    }
    case ConfigureNotify:
      if (ev.xconfigure.window == w->xid()) HandleConfigure(w);
      break;
    case MapNotify:
      // A window manager places its frame between reparenting the window and
      // mapping it, without a configure notice for the window: look again.
      HandleConfigure(w);
      if (w->focus_on_map()) {
        w->clear_focus_on_map();
        XSetInputFocus(d, w->xid(), RevertToParent, CurrentTime);
        ChangeFocus(w->handle());
      }
      break;
    case ClientMessage:
      HandleClientMessage(w, ev.xclient);
      break;
    case PropertyNotify:
      if (ev.xproperty.atom == connection_->atom("_NET_WM_STATE")) HandleStateProperty(w);
      break;
    default:
      break;
  }
}

}  // namespace platform
