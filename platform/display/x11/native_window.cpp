/*
 * Implements the platform window API on X11 by resolving each WindowHandle to the XWindow held by
 * the calling thread's XEventSource, then forwarding to that source, to the XWindow itself, or to
 * Xlib. Handles are found only through the current thread's source, so a call from a thread
 * without one, or with a handle it does not know, returns false, 0 or an empty value. Window
 * rectangles are in screen pixels, and client coordinates come from subtracting the window's
 * top-left corner. Monitor, DPI and compositor queries go straight to the thread's XConnection and
 * need no window.
 */
#include "platform/display/native_window.h"

#include <X11/Xlib.h>

#include <cmath>
#include <vector>

#include "platform/display/window_defaults.h"
#include "platform/display/x11/x_event_source.h"

namespace platform {
namespace {

// A handle made on another thread's event source is not found here, so every caller treats it like
// an unknown handle.
XWindow* Lookup(WindowHandle window) {
  XEventSource* source = XEventSource::ForCurrentThread();
  return source ? source->Find(window) : nullptr;
}

MonitorDescription Describe(const MonitorInfo& m) { return {m.monitor, m.work, m.primary}; }

}  // namespace

WindowHandle CreateNativeWindow(WindowProcedure procedure, void* user_data, const NativeWindowParams& params) {
  XEventSource* source = XEventSource::ForCurrentThread();
  if (!source || !procedure) return 0;
  return source->Create(procedure, user_data, params);
}

LResult DefDisplayProc(WindowHandle window, uint32_t message, WParam wparam, LParam lparam) {
  // The low 16 bits of lparam are passed on as the hit value that picks the pointer shape; 1 means
  // a shape was set, 0 means the handle was unknown.
  if (message == kSetCursor) {
    if (XWindow* w = Lookup(window)) {
      XEventSource::ForCurrentThread()->SetCursorForHit(w, static_cast<int>(lparam & 0xFFFF));
      return 1;
    }
    return 0;
  }
  LResult result = 0;
  // Messages with a shared default answer return here; kSysCommand and the rest fall through to
  // the remaining defaults.
  if (CommonDefault(window, message, wparam, lparam, &result)) return result;
  // Other system commands (moving and sizing by keys) have no default here.
  if (message == kSysCommand) return 0;
  return DefWindowProc(window, message, wparam, lparam);
}

bool ShowWindow(WindowHandle window, int show_command) {
  XWindow* w = Lookup(window);
  return w && XEventSource::ForCurrentThread()->Show(w, show_command);
}

bool IsWindowVisible(WindowHandle window) {
  XWindow* w = Lookup(window);
  return w && w->visible();
}

bool IsIconic(WindowHandle window) {
  XWindow* w = Lookup(window);
  return w && w->state() == ShowState::kMinimized;
}

bool IsZoomed(WindowHandle window) {
  XWindow* w = Lookup(window);
  return w && w->state() == ShowState::kMaximized;
}

bool SetWindowSizing(WindowHandle window, bool resizable, bool maximizable) {
  XWindow* w = Lookup(window);
  if (!w) return false;
  w->SetSizing(resizable, maximizable);
  XFlush(XEventSource::ForCurrentThread()->connection()->display());
  return true;
}

bool MoveWindow(WindowHandle window, const Rect& rect) {
  XWindow* w = Lookup(window);
  // An empty or inverted rectangle is refused before anything reaches the server.
  if (!w || rect.Width() <= 0 || rect.Height() <= 0) return false;
  XEventSource::ForCurrentThread()->Move(w, rect);
  return true;
}

bool GetWindowRect(WindowHandle window, Rect* rect) {
  XWindow* w = Lookup(window);
  if (!w || !rect) return false;
  *rect = w->rect();
  return true;
}

bool GetClientRect(WindowHandle window, Rect* rect) {
  XWindow* w = Lookup(window);
  if (!w || !rect) return false;
  *rect = {0, 0, w->rect().Width(), w->rect().Height()};
  return true;
}

bool ClientToScreen(WindowHandle window, Point* point) {
  XWindow* w = Lookup(window);
  if (!w || !point) return false;
  point->x += w->rect().left;
  point->y += w->rect().top;
  return true;
}

bool ScreenToClient(WindowHandle window, Point* point) {
  XWindow* w = Lookup(window);
  if (!w || !point) return false;
  point->x -= w->rect().left;
  point->y -= w->rect().top;
  return true;
}

bool SetWindowText(WindowHandle window, const std::string& utf8_title) {
  XWindow* w = Lookup(window);
  if (!w) return false;
  w->SetTitle(utf8_title);
  return true;
}

std::string GetWindowText(WindowHandle window) {
  XWindow* w = Lookup(window);
  return w ? w->title() : std::string();
}

WindowHandle GetWindowOwner(WindowHandle window) {
  XWindow* w = Lookup(window);
  return w ? w->owner() : 0;
}

bool EnableWindow(WindowHandle window, bool enable) {
  XWindow* w = Lookup(window);
  return w && XEventSource::ForCurrentThread()->Enable(w, enable);
}

bool IsWindowEnabled(WindowHandle window) {
  XWindow* w = Lookup(window);
  return w && w->enabled();
}

// A null window clears the focus. An unknown non-null handle returns 0 and leaves the focus as it
// was.
WindowHandle SetFocus(WindowHandle window) {
  XEventSource* source = XEventSource::ForCurrentThread();
  if (!source) return 0;
  XWindow* w = window ? source->Find(window) : nullptr;
  if (window && !w) return 0;
  return source->SetFocus(w);
}

WindowHandle GetFocus() {
  XEventSource* source = XEventSource::ForCurrentThread();
  return source ? source->focus() : 0;
}

// Raises the window and, when the window manager supports it, asks it to activate the window;
// local focus is set in both cases.
bool SetForegroundWindow(WindowHandle window) {
  XWindow* w = Lookup(window);
  if (!w) return false;
  XConnection* c = XEventSource::ForCurrentThread()->connection();
  XRaiseWindow(c->display(), w->xid());
  if (c->HasMoveResizeManager()) {
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w->xid();
    ev.xclient.message_type = c->atom("_NET_ACTIVE_WINDOW");
    ev.xclient.format = 32;
    // In _NET_ACTIVE_WINDOW, the value 1 marks the request as coming from an application. The
    // second word carries the last server timestamp seen, which the window manager can use to
    // order requests.
    ev.xclient.data.l[0] = 1;
    ev.xclient.data.l[1] = static_cast<long>(c->last_time());
    XSendEvent(c->display(), c->root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
  }
  XEventSource::ForCurrentThread()->SetFocus(w);
  return true;
}

WindowHandle SetCapture(WindowHandle window) {
  XWindow* w = Lookup(window);
  return w ? XEventSource::ForCurrentThread()->SetCapture(w) : 0;
}

bool ReleaseCapture() {
  XEventSource* source = XEventSource::ForCurrentThread();
  return source && source->ReleaseCapture();
}

WindowHandle GetCapture() {
  XEventSource* source = XEventSource::ForCurrentThread();
  return source ? source->capture() : 0;
}

bool GetCursorPos(Point* point) {
  XEventSource* source = XEventSource::ForCurrentThread();
  if (!source || !point) return false;
  XConnection* c = source->connection();
  ::Window root = 0, child = 0;
  int rx = 0, ry = 0, wx = 0, wy = 0;
  unsigned mask = 0;
  // Only the root-relative coordinates are kept, so the result is in screen pixels whatever window
  // the pointer is over.
  if (!XQueryPointer(c->display(), c->root(), &root, &child, &rx, &ry, &wx, &wy, &mask)) return false;
  *point = {rx, ry};
  return true;
}

void SetCursor(PointerShape shape) {
  if (XEventSource* source = XEventSource::ForCurrentThread()) source->SetCursor(shape);
}

bool TrackMouseEvent(WindowHandle window, bool hover, bool leave, uint32_t hover_ms) {
  XWindow* w = Lookup(window);
  return w && XEventSource::ForCurrentThread()->TrackMouse(w, hover, leave, hover_ms);
}

bool CancelMouseTracking(WindowHandle window) {
  XWindow* w = Lookup(window);
  return w && XEventSource::ForCurrentThread()->CancelTracking(w);
}

// Builds the shape as one 1-pixel-high rectangle per row, narrowed near the top and bottom by the
// corner ellipses. An empty intersection with the client area installs an empty row list.
bool SetWindowRoundRegion(WindowHandle window, const Rect& rect, int cx, int cy) {
  XWindow* w = Lookup(window);
  if (!w) return false;
  std::vector<XRectangle> rows;
  // Rows and spans are clipped to the client area, but insets are measured from the unclipped
  // rect, so a rect that overhangs the window keeps its corner curve.
  const Rect bounds = rect.Intersect({0, 0, w->rect().Width(), w->rect().Height()});
  if (bounds.IsEmpty()) {
    w->SetRegion({});
    return true;
  }
  // Each row of the rectangle, pulled in at the corners along ellipses of size (cx, cy).
  const double a = std::max(0, cx) / 2.0;
  const double b = std::max(0, cy) / 2.0;
  for (int y = bounds.top; y < bounds.bottom; ++y) {
    int inset = 0;
    if (a > 0 && b > 0) {
      const double from_top = y - rect.top + 0.5;
      const double from_bottom = rect.bottom - y - 0.5;
      const double d = std::min(from_top, from_bottom);
      if (d < b) {
        // Worked example with cx = cy = 10 (a = b = 5). The top row has d = 0.5 and t = 0.9, so
        // inset = round(5 - 5*sqrt(0.19)) = 3. Row 4 has d = 4.5 and t = 0.1, so inset =
        // round(0.025) = 0, and rows from 5 down are not pulled in.
        const double t = (b - d) / b;
        inset = static_cast<int>(std::lround(a - a * std::sqrt(std::max(0.0, 1.0 - t * t))));
      }
    }
    const int left = std::max(bounds.left, rect.left + inset);
    const int right = std::min(bounds.right, rect.right - inset);
    // A row whose insets meet or cross is dropped, leaving a gap instead of a zero-width
    // rectangle.
    if (right > left) {
      rows.push_back({static_cast<short>(left), static_cast<short>(y), static_cast<unsigned short>(right - left), 1});
    }
  }
  w->SetRegion(std::move(rows));
  return true;
}

bool ClearWindowRegion(WindowHandle window) {
  XWindow* w = Lookup(window);
  if (!w) return false;
  w->SetRegion({});
  return true;
}

bool UpdateLayeredWindow(WindowHandle window, const uint8_t* pixels, int stride, Size size, uint8_t alpha,
                         const Rect* dirty) {
  XWindow* w = Lookup(window);
  if (!w || !w->layered() || size.cx <= 0 || size.cy <= 0) return false;
  // A buffer of a different size resizes the window and keeps its top-left corner, so the pixels
  // always cover the whole client area.
  if (size != w->client_size()) {
    const Rect r = w->rect();
    XEventSource::ForCurrentThread()->Move(w, {r.left, r.top, r.left + size.cx, r.top + size.cy});
  }
  // With no dirty rectangle, the whole buffer is pushed. Layered windows take the caller's alpha,
  // while PaintWindowPixels below always passes 0xFF.
  return w->Put(pixels, stride, size, dirty ? *dirty : Rect{0, 0, size.cx, size.cy}, alpha);
}

bool PaintWindowPixels(WindowHandle window, const uint8_t* pixels, int stride, Size size, const Rect& rect) {
  XWindow* w = Lookup(window);
  return w && w->Put(pixels, stride, size, rect, 0xFF);
}

MonitorDescription MonitorFromWindow(WindowHandle window) {
  XEventSource* source = XEventSource::ForCurrentThread();
  if (!source) return {};
  // An unknown handle passes an empty rectangle to MonitorFromRect rather than failing.
  XWindow* w = source->Find(window);
  const Rect r = w ? w->rect() : Rect{};
  return Describe(source->connection()->MonitorFromRect(r));
}

MonitorDescription PrimaryMonitor() {
  XConnection* c = XConnection::ForCurrentThread();
  if (!c) return {};
  // Returns an empty description when no monitor is flagged primary.
  for (const MonitorInfo& m : c->Monitors()) {
    if (m.primary) return Describe(m);
  }
  return {};
}

Rect VirtualScreenRect() {
  XConnection* c = XConnection::ForCurrentThread();
  return c ? c->VirtualScreen() : Rect{};
}

int DisplayDpi() {
  XConnection* c = XConnection::ForCurrentThread();
  // Without a connection on this thread, 96 is returned as the DPI.
  return c ? c->Dpi() : 96;
}

bool WindowsCanBeTranslucent() {
  XConnection* connection = XConnection::ForCurrentThread();
  return connection && connection->HasCompositor();
}

bool FlushDisplay() {
  XConnection* c = XConnection::ForCurrentThread();
  if (!c) return false;
  // XSync waits until the server has processed every queued request; False keeps pending events in
  // the queue.
  XSync(c->display(), False);
  return true;
}

uintptr_t NativeWindowHandle(WindowHandle window) {
  XWindow* w = Lookup(window);
  return w ? w->xid() : 0;
}

}  // namespace platform
