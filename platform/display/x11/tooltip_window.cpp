/*
 * Gives TooltipWindow an X11 popup that draws its own text with the dialogs' canvas. Show measures
 * the text, places the popup below the pointer inside the owner's monitor work area, creates or
 * moves the window, and requests a repaint. The window procedure then calls Paint, which redraws
 * from the text_, max_width_ and size_ that Show stored. The canvas and size are set up only in
 * Show, so it must run before the first paint.
 */
#include "platform/display/tooltip_native.h"

#include <algorithm>

#include "platform/display/x11/dialog_canvas.h"
#include "platform/display/native_window.h"

namespace platform {

namespace {

// A popup window of the layer's own, drawn with the dialogs' canvas.
class XTooltip : public TooltipWindow::Native {
 public:
  explicit XTooltip(WindowHandle owner) : owner_(owner) {}
  ~XTooltip() override {
    // The handle may already be destroyed with its owner, so it is checked before use.
    if (window_ && IsWindow(window_)) DestroyWindow(window_);
  }
  XTooltip(const XTooltip&) = delete;
  XTooltip& operator=(const XTooltip&) = delete;

  void Show(const std::string& text, const Rect& tool_rect, int max_width) override;
  void Hide() override {
    if (window_ && IsWindow(window_)) ShowWindow(window_, kSwHide);
  }
  bool visible() const override { return window_ && IsWindowVisible(window_); }
  Rect ScreenRect() const override {
    Rect rect;
    if (!visible() || !GetWindowRect(window_, &rect)) return {};
    return rect;
  }

 private:
  static LResult Procedure(WindowHandle window, uint32_t message, WParam wparam, LParam lparam);
  void Paint();

  WindowHandle owner_;
  WindowHandle window_ = 0;
  std::unique_ptr<DialogCanvas> canvas_;
  std::string text_;
  int max_width_ = 0;
  Size size_;
};

void XTooltip::Show(const std::string& text, const Rect& tool_rect, int max_width) {
  text_ = text;
  max_width_ = max_width;
  // The canvas is created once, at the display DPI of the first Show.
  if (!canvas_) canvas_ = std::make_unique<DialogCanvas>(DisplayDpi());
  PangoLayout* layout = canvas_->Layout(text_, max_width_);
  const Size text_size = DialogCanvas::TextSize(layout);
  g_object_unref(layout);
  const int pad_x = canvas_->Scale(6);
  const int pad_y = canvas_->Scale(3);
  // Example: with 6 and 3 as unscaled padding, a text block of 100 by 16 grows by twice each
  // padding on each axis.
  size_ = {text_size.cx + 2 * pad_x, text_size.cy + 2 * pad_y};

  // Below the pointer, clear of its arrow, and kept inside the monitor's work area.
  Point at;
  // Without a pointer position, the popup anchors at the tool's bottom-left corner, turned from
  // owner client pixels into screen pixels.
  if (!GetCursorPos(&at)) {
    at = {tool_rect.left, tool_rect.bottom};
    ClientToScreen(owner_, &at);
  }
  Rect work = MonitorFromWindow(owner_).work;
  Rect r{at.x, at.y + canvas_->Scale(20), at.x + size_.cx, at.y + canvas_->Scale(20) + size_.cy};
  if (!work.IsEmpty()) {
    // Example: with a work-area right edge of 1920 and r.right at 2000, the popup shifts 80 pixels
    // left. The left check runs second, so a popup wider than the work area stays aligned on its
    // left edge.
    if (r.right > work.right) r.Offset(work.right - r.right, 0);
    if (r.left < work.left) r.Offset(work.left - r.left, 0);
    // When it would pass the bottom, the popup moves above the pointer, its bottom Scale(4) over
    // the pointer's y.
    if (r.bottom > work.bottom) r.Offset(0, at.y - canvas_->Scale(4) - r.bottom);
  }
  if (!window_ || !IsWindow(window_)) {
    NativeWindowParams params;
    params.owner = owner_;
    params.popup = true;
    params.rect = r;
    window_ = CreateNativeWindow(&XTooltip::Procedure, this, params);
    if (!window_) return;
  } else {
    MoveWindow(window_, r);
  }
  ShowWindow(window_, kSwShowNa);
  // Invalidating the window lets kPaint redraw it with the new text and size.
  InvalidateRect(window_, nullptr);
}

LResult XTooltip::Procedure(WindowHandle window, uint32_t message, WParam wparam, LParam lparam) {
  auto* self = static_cast<XTooltip*>(GetWindowUserData(window));
  // Paint messages are handled only for this tooltip's current window; other messages go to the
  // defaults.
  if (self && message == kPaint && self->window_ == window) {
    self->Paint();
    ValidateRect(window, nullptr);
    return 0;
  }
  // Answering kHtClient for every point makes the whole popup count as client area.
  if (message == kNcHitTest) return kHtClient;
  return DefDisplayProc(window, message, wparam, lparam);
}

void XTooltip::Paint() {
  cairo_t* cr = canvas_->Begin(size_);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_set_source_rgb(cr, 0x76 / 255.0, 0x76 / 255.0, 0x76 / 255.0);
  cairo_set_line_width(cr, 1);
  // Half-pixel offsets centre the 1-pixel stroke on the outermost pixels, so the border is exactly
  // one pixel wide.
  cairo_rectangle(cr, 0.5, 0.5, size_.cx - 1, size_.cy - 1);
  cairo_stroke(cr);
  // The layout is rebuilt with the same width limit as in Show, so the text wraps as it was
  // measured.
  PangoLayout* layout = canvas_->Layout(text_, max_width_);
  cairo_set_source_rgb(cr, 0x57 / 255.0, 0x57 / 255.0, 0x57 / 255.0);
  cairo_move_to(cr, canvas_->Scale(6), canvas_->Scale(3));
  pango_cairo_show_layout(cr, layout);
  g_object_unref(layout);
  canvas_->Present(window_);
}

}  // namespace

std::unique_ptr<TooltipWindow::Native> TooltipWindow::Native::Create(WindowHandle owner) {
  return std::make_unique<XTooltip>(owner);
}

}  // namespace platform
