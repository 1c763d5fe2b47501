/*
 * Creates and drives one X top-level window. The constructor picks a 32-bit visual only when a
 * compositor can blend it, then sets the protocols, class, pid, window type, Motif hints and size
 * hints a window manager reads. Pixels go through Put, which copies into a shared-memory image
 * when it can and keeps that copy so Repaint can serve exposes; otherwise a temporary image wraps
 * the caller's buffer. For a layered window without a compositor, Put hands the pixels to
 * ApplyShape, which cuts the window to its opaque rows intersected with the SetRegion region. The
 * input context is made lazily, and MoveResize clears spot_origin_known_ so
 * FollowMoveWithInputSpot resends the spot after the move.
 */
#include "platform/display/x11/x_window.h"

#include <X11/Xatom.h>
#include <X11/extensions/shape.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace platform {
namespace {

// EnsureInputContext reselects this same mask plus the input method's filter events, so a change
// here affects both selections.
constexpr long kEventMask = ExposureMask | StructureNotifyMask | KeyPressMask | KeyReleaseMask | ButtonPressMask |
                            ButtonReleaseMask | PointerMotionMask | EnterWindowMask | LeaveWindowMask |
                            FocusChangeMask | PropertyChangeMask;

// Decoration hints understood by window managers (the "Motif" hints layout).
struct MotifHints {
  // The five fields are written as five 32-bit-format items by ApplyMotifHints, so their order and
  // count must stay as they are.
  unsigned long flags;
  unsigned long functions;
  unsigned long decorations;
  long input_mode;
  unsigned long status;
};

// Replaces the property with exactly one atom.
void SetAtomProperty(::Display* d, ::Window w, Atom property, Atom value) {
  XChangeProperty(d, w, property, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&value), 1);
}

}  // namespace

XWindow::XWindow(XConnection* connection, WindowHandle handle, const NativeWindowParams& params, ::Window owner_xid)
    : connection_(connection),
      display_(connection->display()),
      handle_(handle),
      owner_(params.owner),
      layered_(params.layered),
      popup_(params.popup),
      double_clicks_(params.double_clicks),
      rect_(params.rect),
      normal_rect_(params.rect) {
  // The screen's default visual and depth, unless the layered branch below swaps in the ARGB ones.
  Visual* visual = DefaultVisual(display_, connection->screen());
  depth_ = DefaultDepth(display_, connection->screen());
  XSetWindowAttributes attrs{};
  // With no background pixmap the server does not fill exposed areas, and north-west bit gravity
  // keeps the old contents anchored at the top-left on resize.
  unsigned long mask = CWBackPixmap | CWBorderPixel | CWEventMask | CWBitGravity | CWOverrideRedirect;
  attrs.background_pixmap = None;
  attrs.border_pixel = 0;
  attrs.event_mask = kEventMask;
  attrs.bit_gravity = NorthWestGravity;
  // Override-redirect popups are neither placed nor decorated by the window manager.
  attrs.override_redirect = params.popup ? True : False;
  // Per-pixel alpha needs a compositing manager to blend the window. Without one
  // the server would keep a 32-bit window off screen and copy it without
  // blending, so the window uses the screen's own visual and is cut to its
  // opaque pixels instead.
  if (layered_ && connection->argb_visual() && connection->HasCompositor()) {
    // A visual other than the root's needs a colormap of that visual, so the ARGB colormap is
    // passed along with it.
    visual = connection->argb_visual();
    depth_ = 32;
    attrs.colormap = connection->argb_colormap();
    mask |= CWColormap;
  }
  // X rejects windows of zero width or height, so an empty rect still makes a 1×1 window.
  const int width = std::max(1, rect_.Width());
  const int height = std::max(1, rect_.Height());
  xid_ = XCreateWindow(display_, connection->root(), rect_.left, rect_.top, static_cast<unsigned>(width),
                       static_cast<unsigned>(height), 0, depth_, InputOutput, visual, mask, &attrs);
  gc_ = XCreateGC(display_, xid_, 0, nullptr);

  // WM_DELETE_WINDOW lets the manager ask the window to close, and _NET_WM_PING lets it check that
  // the program answers; the count 2 must match the array.
  Atom protocols[] = {connection->atom("WM_DELETE_WINDOW"), connection->atom("_NET_WM_PING")};
  XSetWMProtocols(display_, xid_, protocols, 2);
  XClassHint class_hint{const_cast<char*>("lumora"), const_cast<char*>("Lumora")};
  XSetClassHint(display_, xid_, &class_hint);
  const long pid = static_cast<long>(getpid());
  XChangeProperty(display_, xid_, connection->atom("_NET_WM_PID"), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&pid), 1);
  if (owner_xid) XSetTransientForHint(display_, xid_, owner_xid);
  // Popups are tooltips, windows with an X owner are dialogs, and all others are normal windows.
  SetAtomProperty(display_, xid_, connection->atom("_NET_WM_WINDOW_TYPE"),
                  connection->atom(params.popup ? "_NET_WM_WINDOW_TYPE_TOOLTIP"
                                                 : (owner_xid ? "_NET_WM_WINDOW_TYPE_DIALOG"
                                                              : "_NET_WM_WINDOW_TYPE_NORMAL")));
  // Both run with resizable_ and maximizable_ still at their defaults; SetSizing sends them again
  // when those change.
  ApplyMotifHints();
  SetSizeHints(nullptr);
  XWMHints wm_hints{};
  // An input hint of True means the window accepts keyboard focus from the window manager.
  wm_hints.flags = InputHint | StateHint;
  wm_hints.input = True;
  wm_hints.initial_state = NormalState;
  XSetWMHints(display_, xid_, &wm_hints);
  SetTitle(params.title);

}

void XWindow::ApplyMotifHints() {
  // flags says which fields are valid: functions always, decorations only for layered windows.
  constexpr unsigned long kFunctions = 1, kDecorations = 2;
  constexpr unsigned long kResize = 2, kMove = 4, kMinimize = 8, kMaximize = 16, kClose = 32;
  // Decorations stay 0, so where the decorations flag is set the manager draws no frame at all.
  MotifHints hints{kFunctions, kMove | kMinimize | kClose, 0, 0, 0};
  if (resizable_) hints.functions |= kResize;
  if (maximizable_) hints.functions |= kMaximize;
  // The whole of a layered window is client area: the skin draws its own frame.
  if (layered_) hints.flags |= kDecorations;
  const Atom motif = connection_->atom("_MOTIF_WM_HINTS");
  // Five 32-bit items, with the property's own atom as its type.
  XChangeProperty(display_, xid_, motif, motif, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&hints), 5);
}

void XWindow::SetSizing(bool resizable, bool maximizable) {
  resizable_ = resizable;
  maximizable_ = maximizable;
  ApplyMotifHints();
  SetSizeHints(nullptr);
}

// Create runs at most once per window; a failed attempt stays failed until DropInputContext clears
// input_context_tried_.
XIC XWindow::EnsureInputContext() {
  if (input_context_tried_) return input_context();
  input_context_tried_ = true;
  input_context_ = XInputContext::Create(connection_, xid_, handle_, spot_);
  // The input method may need events the window does not select itself, so the whole selection is
  // replaced with both masks.
  if (input_context_) XSelectInput(display_, xid_, kEventMask | input_context_->filter_events());
  return input_context();
}

void XWindow::DropInputContext() {
  // Abandon comes first, so the reset that follows neither uses nor destroys a context on a server
  // that has ended.
  if (input_context_) input_context_->Abandon();
  input_context_.reset();
  input_context_tried_ = false;
}

void XWindow::SetInputSpot(Point spot) {
  // Kept even without a context, so a context made later by EnsureInputContext starts at the
  // current spot.
  spot_ = spot;
  if (input_context_) input_context_->SetSpot(spot, false);
}

void XWindow::FollowMoveWithInputSpot() {
  if (!input_context_) return;
  // The spot is resent only when the window's origin changed since the last send: a configure at
  // (100, 50) after a send at (100, 50) does nothing, while one at (120, 50) resends with force.
  if (spot_origin_known_ && spot_origin_.x == rect_.left && spot_origin_.y == rect_.top) return;
  spot_origin_ = {rect_.left, rect_.top};
  spot_origin_known_ = true;
  input_context_->SetSpot(spot_, true);
}

XWindow::~XWindow() {
  // The image and input context go before the window they belong to, and the flush sends the
  // destroy requests at once.
  ReleaseImage();
  input_context_.reset();
  if (gc_) XFreeGC(display_, gc_);
  if (xid_) XDestroyWindow(display_, xid_);
  XFlush(display_);
}

// Translating the client origin to root coordinates gives the real screen place even when a
// manager has reparented the window into a frame; if the attributes cannot be read, the cached
// rect_ is returned.
Rect XWindow::QueryScreenRect() const {
  ::Window child = 0;
  int x = 0, y = 0;
  XWindowAttributes attrs{};
  if (!XGetWindowAttributes(display_, xid_, &attrs)) return rect_;
  XTranslateCoordinates(display_, xid_, connection_->root(), 0, 0, &x, &y, &child);
  return {x, y, x + attrs.width, y + attrs.height};
}

void XWindow::MoveResize(const Rect& rect) {
  rect_ = rect;
  // A fixed window's limits follow the sizes the program gives it.
  if (!resizable_) SetSizeHints(nullptr);
  XMoveResizeWindow(display_, xid_, rect.left, rect.top, static_cast<unsigned>(std::max(1, rect.Width())),
                    static_cast<unsigned>(std::max(1, rect.Height())));
  // The move's configure event sends the spot again, once the window is there.
  spot_origin_known_ = false;
}

// A null limits pointer keeps the limits given earlier; a non-null one replaces and remembers
// them.
void XWindow::SetSizeHints(const MinMaxInfo* limits) {
  if (limits) {
    limits_ = *limits;
    has_limits_ = true;
  } else if (has_limits_) {
    limits = &limits_;  // a move keeps the limits given before
  }
  XSizeHints* hints = XAllocSizeHints();
  // The position is always sent, so managers place the window at rect_ instead of choosing a place
  // themselves.
  hints->flags = USPosition | PPosition;
  hints->x = rect_.left;
  hints->y = rect_.top;
  if (!resizable_) {
    // Equal limits are what window managers read as "not resizable": no resize
    // by the frame or keys, no maximise, no full screen.
    hints->flags |= PMinSize | PMaxSize;
    hints->min_width = hints->max_width = std::max(1, rect_.Width());
    hints->min_height = hints->max_height = std::max(1, rect_.Height());
  } else if (limits) {
    // A minimum is sent when either side is positive and a maximum only when both are. For
    // example, min {300, 0} gives min width 300 and height 0, while max {800, 0} sends no maximum.
    if (limits->min_track_size.cx > 0 || limits->min_track_size.cy > 0) {
      hints->flags |= PMinSize;
      hints->min_width = limits->min_track_size.cx;
      hints->min_height = limits->min_track_size.cy;
    }
    if (limits->max_track_size.cx > 0 && limits->max_track_size.cy > 0) {
      hints->flags |= PMaxSize;
      hints->max_width = limits->max_track_size.cx;
      hints->max_height = limits->max_track_size.cy;
    }
  }
  XSetWMNormalHints(display_, xid_, hints);
  // The hints come from XAllocSizeHints and are freed with XFree.
  XFree(hints);
}

void XWindow::Map(bool activate) {
  // A user time of 0 asks the window manager not to give the new window the focus.
  const long user_time = 0;
  const Atom time_atom = connection_->atom("_NET_WM_USER_TIME");
  if (activate) {
    // With no user-time property, the manager's usual focus rules decide activation.
    XDeleteProperty(display_, xid_, time_atom);
  } else {
    XChangeProperty(display_, xid_, time_atom, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&user_time), 1);
  }
  // Popups never take focus on map.
  focus_on_map_ = activate && !popup_;
  visible_ = true;
  XMapRaised(display_, xid_);
}

void XWindow::Unmap() {
  visible_ = false;
  focus_on_map_ = false;
  XUnmapWindow(display_, xid_);
  // Override-redirect popups are unknown to the window manager, so only other windows get the
  // synthetic unmap.
  if (!popup_) {
    // A withdrawn top-level is announced to the window manager by a synthetic unmap.
    XEvent ev{};
    ev.xunmap.type = UnmapNotify;
    ev.xunmap.event = connection_->root();
    ev.xunmap.window = xid_;
    XSendEvent(display_, connection_->root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
  }
}

void XWindow::SetTitle(const std::string& utf8_title) {
  title_ = utf8_title;
  const Atom utf8 = connection_->atom("UTF8_STRING");
  // Both the EWMH name and the legacy WM_NAME carry the UTF-8 bytes with type UTF8_STRING, and the
  // length is a byte count.
  XChangeProperty(display_, xid_, connection_->atom("_NET_WM_NAME"), utf8, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(utf8_title.data()), static_cast<int>(utf8_title.size()));
  XChangeProperty(display_, xid_, XA_WM_NAME, utf8, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(utf8_title.data()), static_cast<int>(utf8_title.size()));
}

void XWindow::SetCursor(Cursor cursor) {
  if (cursor == cursor_) return;
  cursor_ = cursor;
  XDefineCursor(display_, xid_, cursor);
}

void XWindow::SetRegion(std::vector<XRectangle> rects) {
  region_ = std::move(rects);
  ApplyShape();
}

// Alpha is byte 3 of each BGRA pixel, and only fully opaque pixels count. Each maximal run becomes
// a one-pixel-high rectangle, so alphas 00 FF FF 80 FF in row 0 give runs x=1 w=2 and x=4 w=1.
// Rows come top to bottom and runs left to right, which is YX-banded order.
std::vector<XRectangle> XWindow::OpaqueRuns(const uint8_t* pixels, int stride, Size size) {
  std::vector<XRectangle> runs;
  for (int y = 0; y < size.cy; ++y) {
    const uint8_t* row = pixels + static_cast<size_t>(y) * stride;
    int x = 0;
    while (x < size.cx) {
      while (x < size.cx && row[x * 4 + 3] != 0xFF) ++x;
      const int start = x;
      while (x < size.cx && row[x * 4 + 3] == 0xFF) ++x;
      if (x > start) {
        runs.push_back({static_cast<short>(start), static_cast<short>(y), static_cast<unsigned short>(x - start), 1});
      }
    }
  }
  return runs;
}

void XWindow::ApplyShape(const uint8_t* pixels, int stride, Size size) {
  if (!connection_->has_shape()) return;
  // Transparency of a layered window is only real under a compositor; otherwise cut
  // the window down to its opaque pixels, so shadows do not show as black.
  const bool cut_to_content = layered_ && has_contents_ && !connection_->HasCompositor();
  if (!cut_to_content && region_.empty()) {
    // The bounding shape is removed only if one was set before.
    if (shaped_) XShapeCombineMask(display_, xid_, ShapeBounding, 0, 0, None, ShapeSet);
    shaped_ = false;
    shape_.clear();
    return;
  }
  std::vector<XRectangle> shape;
  if (!cut_to_content) {
    shape = region_;
  } else if (pixels) {
    shape = OpaqueRuns(pixels, stride, size);
  } else {
    shape = shape_;  // the contents did not change, only the region
  }
  const bool same = shaped_ && shape.size() == shape_.size() &&
                    std::equal(shape.begin(), shape.end(), shape_.begin(), [](const XRectangle& a, const XRectangle& b) {
                      return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
                    });
  // Sending is skipped only when Put brings pixels whose runs equal the last shape and no region
  // must be intersected. SetRegion passes no pixels, so its changes are always sent.
  if (same && !(cut_to_content && !region_.empty()) && pixels) return;
  XShapeCombineRectangles(display_, xid_, ShapeBounding, 0, 0, shape.data(), static_cast<int>(shape.size()), ShapeSet,
                          cut_to_content ? YXBanded : Unsorted);
  if (cut_to_content && !region_.empty()) {
    XShapeCombineRectangles(display_, xid_, ShapeBounding, 0, 0, region_.data(), static_cast<int>(region_.size()),
                            ShapeIntersect, Unsorted);
  }
  shape_ = std::move(shape);
  shaped_ = true;
}

bool XWindow::EnsureShmImage(Size size) {
  // An image of the same size is reused as is; any other size releases it and builds a new one.
  if (image_ && image_->width == size.cx && image_->height == size.cy) return true;
  ReleaseImage();
  if (!connection_->has_shm() || size.cx <= 0 || size.cy <= 0) return false;
  Visual* visual = depth_ == 32 ? connection_->argb_visual() : DefaultVisual(display_, connection_->screen());
  image_ = XShmCreateImage(display_, visual, static_cast<unsigned>(depth_), ZPixmap, nullptr, &shm_,
                           static_cast<unsigned>(size.cx), static_cast<unsigned>(size.cy));
  // Put copies four bytes per pixel, so only a 32-bit-per-pixel layout takes the shared-memory
  // path.
  if (image_ && image_->bits_per_pixel == 32) {
    shm_.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(image_->bytes_per_line) * image_->height, IPC_CREAT | 0600);
    if (shm_.shmid >= 0) {
      shm_.shmaddr = image_->data = static_cast<char*>(shmat(shm_.shmid, nullptr, 0));
      shm_.readOnly = False;
      if (shm_.shmaddr != reinterpret_cast<char*>(-1) && XShmAttach(display_, &shm_)) {
        // The sync makes the server's attach complete before the segment is marked for removal
        // below.
        XSync(display_, False);
        // Marked for removal now, so the segment goes away with the last detach.
        shmctl(shm_.shmid, IPC_RMID, nullptr);
        shm_attached_ = true;
        return true;
      }
      if (shm_.shmaddr != reinterpret_cast<char*>(-1)) shmdt(shm_.shmaddr);
      shmctl(shm_.shmid, IPC_RMID, nullptr);
    }
  }
  if (image_) {
    // The data pointer is cleared first because XDestroyImage would otherwise free memory that
    // Xlib did not allocate.
    image_->data = nullptr;
    XDestroyImage(image_);
    image_ = nullptr;
  }
  return false;
}

void XWindow::ReleaseImage() {
  if (!image_) return;
  if (shm_attached_) {
    // The server detaches, and the sync waits for it, before the segment is unmapped locally.
    XShmDetach(display_, &shm_);
    XSync(display_, False);
    shmdt(shm_.shmaddr);
    shm_attached_ = false;
    shm_busy_ = false;
  }
  image_->data = nullptr;
  XDestroyImage(image_);
  image_ = nullptr;
}

bool XWindow::Put(const uint8_t* pixels, int stride, Size size, const Rect& rect, uint8_t alpha) {
  if (!pixels || size.cx <= 0 || size.cy <= 0) return false;
  shown_pixels_ = true;
  // Only the part of rect inside the image is copied and put, so the rest of the kept image keeps
  // its earlier contents.
  const Rect r = rect.Intersect({0, 0, size.cx, size.cy});
  // Constant alpha only means something where a compositor blends the window.
  const bool scale = alpha != 0xFF && layered_ && connection_->HasCompositor();
  if (layered_) has_contents_ = true;

  if (EnsureShmImage(size)) {
    // Copied into the segment the server reads from; the copy also serves exposes.
    if (shm_busy_) {
      XSync(display_, False);  // the previous put must be read before it is overwritten
      shm_busy_ = false;
    }
    const size_t bytes = static_cast<size_t>(r.Width()) * 4;
    for (int y = r.top; y < r.bottom; ++y) {
      const uint8_t* src = pixels + static_cast<size_t>(y) * stride + static_cast<size_t>(r.left) * 4;
      uint8_t* dst = reinterpret_cast<uint8_t*>(image_->data) + static_cast<size_t>(y) * image_->bytes_per_line +
                     static_cast<size_t>(r.left) * 4;
      if (!scale) {
        std::memcpy(dst, src, bytes);
      } else {
        // Each channel rounds to nearest: 255 with alpha 128 gives (32640 + 127) / 255 = 128.
        for (size_t i = 0; i < bytes; ++i) dst[i] = static_cast<uint8_t>((src[i] * alpha + 127) / 255);
      }
    }
    // The shape is taken from the whole kept image, not just the updated rect.
    if (layered_) ApplyShape(reinterpret_cast<uint8_t*>(image_->data), image_->bytes_per_line, size);
    Repaint(r);
    return true;
  }

  // Without shared memory the caller's pixels go straight into the request.
  const uint8_t* source = pixels;
  int source_stride = stride;
  if (scale) {
    // The whole image is scaled, not just r, because ApplyShape reads every row; the copy is
    // tightly packed at size.cx * 4 bytes per row.
    scaled_.resize(static_cast<size_t>(size.cx) * 4 * size.cy);
    for (int y = 0; y < size.cy; ++y) {
      const uint8_t* src = pixels + static_cast<size_t>(y) * stride;
      uint8_t* dst = scaled_.data() + static_cast<size_t>(y) * size.cx * 4;
      for (int i = 0; i < size.cx * 4; ++i) dst[i] = static_cast<uint8_t>((src[i] * alpha + 127) / 255);
    }
    source = scaled_.data();
    source_stride = size.cx * 4;
  }
  // The shape is updated before the empty-rect check, so even a put with nothing to draw reshapes
  // the window.
  if (layered_) ApplyShape(source, source_stride, size);
  if (r.IsEmpty()) return true;
  Visual* visual = depth_ == 32 ? connection_->argb_visual() : DefaultVisual(display_, connection_->screen());
  // The XImage only wraps the source buffer, with the given stride and a row padding of 32 bits.
  XImage* image = XCreateImage(display_, visual, static_cast<unsigned>(depth_), ZPixmap, 0,
                               reinterpret_cast<char*>(const_cast<uint8_t*>(source)), static_cast<unsigned>(size.cx),
                               static_cast<unsigned>(size.cy), 32, source_stride);
  if (!image) return false;
  // Any pixel layout other than 32 bits makes the put fail with nothing drawn.
  const bool ok = image->bits_per_pixel == 32;
  if (ok) {
    XPutImage(display_, xid_, gc_, image, r.left, r.top, r.left, r.top, static_cast<unsigned>(r.Width()),
              static_cast<unsigned>(r.Height()));
    // The flush sends the request now instead of when the output buffer next fills.
    XFlush(display_);
  }
  image->data = nullptr;  // the pixels belong to the caller
  XDestroyImage(image);
  return ok;
}

bool XWindow::Repaint(const Rect& rect) {
  if (!image_) return false;
  const Rect r = rect.Intersect({0, 0, image_->width, image_->height});
  if (r.IsEmpty()) return true;
  // No completion event is asked for, so shm_busy_ marks the segment as possibly still being read;
  // the next Put syncs before writing into it.
  XShmPutImage(display_, xid_, gc_, image_, r.left, r.top, r.left, r.top, static_cast<unsigned>(r.Width()),
               static_cast<unsigned>(r.Height()), False);
  shm_busy_ = true;
  XFlush(display_);
  return true;
}

}  // namespace platform
