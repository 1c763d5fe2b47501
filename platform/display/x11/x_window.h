#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/display/native_window.h"
#include "platform/display/x11/x_connection.h"
#include "platform/display/x11/x_input_context.h"

// The X side of one top-level window: the X window and its input context, its
// geometry and show state as the layer last set or saw them, the window region,
// and the image through which pixels reach the screen. Internal to platform/display.
namespace platform {

enum class ShowState { kNormal, kMinimized, kMaximized };

class XWindow {
 public:
  XWindow(XConnection* connection, WindowHandle handle, const NativeWindowParams& params, ::Window owner_xid);
  ~XWindow();
  XWindow(const XWindow&) = delete;
  XWindow& operator=(const XWindow&) = delete;

  ::Window xid() const { return xid_; }
  WindowHandle handle() const { return handle_; }
  WindowHandle owner() const { return owner_; }
  bool layered() const { return layered_; }
  bool popup() const { return popup_; }
  bool double_clicks() const { return double_clicks_; }
  XIC input_context() const { return input_context_ ? input_context_->ic() : nullptr; }
  const XInputContext* input_context_object() const { return input_context_.get(); }
  // Made when first needed (a text field's caret in the focused window, or a
  // key press); null without an input method.
  XIC EnsureInputContext();
  // The input method has gone: the context is dropped unused, and made again
  // when next needed.
  void DropInputContext();
  // The caret's foot in client pixels, where an input method composes.
  void SetInputSpot(Point spot);
  // The input method turns the spot into screen pixels when it gets it: once
  // the window has moved, it is sent again.
  void FollowMoveWithInputSpot();
  // Whether pixels have reached the screen since the window was made.
  bool has_shown_pixels() const { return shown_pixels_; }

  const Rect& rect() const { return rect_; }
  void set_rect(const Rect& rect) { rect_ = rect; }
  Size client_size() const { return {rect_.Width(), rect_.Height()}; }
  // Asks the server for the window's place (also under a reparenting manager).
  Rect QueryScreenRect() const;
  void MoveResize(const Rect& rect);
  // Position and, once given, the size limits for a window manager (a fixed
  // window's limits are its size).
  void SetSizeHints(const MinMaxInfo* limits);

  bool enabled() const { return enabled_; }
  void set_enabled(bool enabled) { enabled_ = enabled; }
  bool visible() const { return visible_; }
  void Map(bool activate);
  void Unmap();
  // Tells a window manager that the window is (no longer) maximized, so its
  // frame rules and pagers agree with the size the layer gives it.
  void SetMaximizedState(bool maximized);
  // While the window manager has not yet answered the program's own maximise
  // or restore, its older state says nothing about what the user did: true
  // then (and the answer, once it matches, ends the wait).
  bool AwaitingMaximizedState(bool maximized_now);
  // Asks a window manager to take the window out of full screen.
  void LeaveFullScreen();
  // Whether a window manager may resize and maximise the window (its frame,
  // keys and state requests); a fixed window keeps the size the program gives it.
  void SetSizing(bool resizable, bool maximizable);
  bool resizable() const { return resizable_; }
  bool maximizable() const { return maximizable_; }
  // Asks a window manager to activate the window, which also brings an
  // iconified one back (a map request alone may cross its iconify).
  void RequestActivation(Time time);
  ShowState state() const { return state_; }
  void set_state(ShowState state) { state_ = state; }
  const Rect& normal_rect() const { return normal_rect_; }
  void set_normal_rect(const Rect& rect) { normal_rect_ = rect; }
  Size reported_size() const { return reported_size_; }
  void set_reported_size(Size size) { reported_size_ = size; }
  bool focus_on_map() const { return focus_on_map_; }
  void clear_focus_on_map() { focus_on_map_ = false; }

  void SetTitle(const std::string& utf8_title);
  const std::string& title() const { return title_; }
  void SetCursor(Cursor cursor);

  // Window region (window coordinates); an empty list removes it.
  void SetRegion(std::vector<XRectangle> rects);

  // Copies rect of the BGRA image into the window's image and onto the screen;
  // alpha scales every (premultiplied) channel. False when the image cannot be made.
  bool Put(const uint8_t* pixels, int stride, Size size, const Rect& rect, uint8_t alpha);
  // Puts the part of the last image that an expose uncovered; false when no copy
  // is kept (the window must be painted again).
  bool Repaint(const Rect& rect);

 private:
  // The shared-memory image the window's pixels are copied into; false when
  // shared memory cannot be used.
  bool EnsureShmImage(Size size);
  // The decorations and functions a window manager offers for the window.
  void ApplyMotifHints();
  void ReleaseImage();
  // pixels: the window's current contents, when they changed (used for the shape).
  void ApplyShape(const uint8_t* pixels = nullptr, int stride = 0, Size size = {});
  // Rows of opaque pixels, used as the shape when nothing composites the
  // window's transparency.
  static std::vector<XRectangle> OpaqueRuns(const uint8_t* pixels, int stride, Size size);

  XConnection* connection_;
  ::Display* display_;
  WindowHandle handle_;
  WindowHandle owner_;
  ::Window xid_ = 0;
  int depth_ = 24;
  bool layered_;
  bool popup_;
  bool double_clicks_;
  std::unique_ptr<XInputContext> input_context_;
  bool input_context_tried_ = false;
  Point spot_;
  Point spot_origin_;  // the window's place when the spot was last sent
  // False while a move of the program's own may not have happened yet (a
  // window manager carries it out later): the next configure event sends the
  // spot again.
  bool spot_origin_known_ = false;
  bool shown_pixels_ = false;
  GC gc_ = nullptr;
  Rect rect_;
  Rect normal_rect_;
  Size reported_size_;
  MinMaxInfo limits_{};
  bool has_limits_ = false;
  bool awaiting_state_ = false;
  bool awaited_maximized_ = false;
  bool resizable_ = true;
  bool maximizable_ = true;
  bool enabled_ = true;
  bool visible_ = false;
  bool focus_on_map_ = false;
  ShowState state_ = ShowState::kNormal;
  std::string title_;
  Cursor cursor_ = 0;
  std::vector<XRectangle> region_;
  std::vector<XRectangle> shape_;  // last shape sent: region and opaque runs combined
  bool shaped_ = false;

  XImage* image_ = nullptr;
  XShmSegmentInfo shm_{};
  bool shm_attached_ = false;
  bool shm_busy_ = false;  // the server may still be reading the segment
  bool has_contents_ = false;    // a layered window got its first pixels
  std::vector<uint8_t> scaled_;  // constant alpha applied, without shared memory
};

}  // namespace platform
