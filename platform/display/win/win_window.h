#pragma once

#include "platform/display/win/win_api.h"

#include <cstdint>
#include <string>
#include <vector>

#include "platform/display/native_window.h"

// The system side of one top-level window: its HWND, how it was made, whether the
// user may size it, and the device-independent bitmap from which a layered
// window's pixels reach the screen. Internal to platform/display.
namespace platform {

class WinWindow {
 public:
  WinWindow(WindowHandle handle, const NativeWindowParams& params);
  ~WinWindow();
  WinWindow(const WinWindow&) = delete;
  WinWindow& operator=(const WinWindow&) = delete;

  WindowHandle handle() const { return handle_; }
  WindowHandle owner() const { return owner_; }
  HWND hwnd() const { return hwnd_; }
  void set_hwnd(HWND hwnd) { hwnd_ = hwnd; }
  bool layered() const { return layered_; }
  bool popup() const { return popup_; }
  // Set once the procedure has had kNcCreate: from then on the system's messages reach it.
  bool created() const { return created_; }
  void set_created() { created_ = true; }

  bool resizable() const { return resizable_; }
  bool maximizable() const { return maximizable_; }
  // Sizing frame and maximise box on or off; the frame is redrawn.
  void SetSizing(bool resizable, bool maximizable);

  // Copies rect of the premultiplied BGRA image into the window's bitmap and shows
  // it with per-pixel alpha and the constant alpha; a new size resizes the window.
  bool PutLayered(const uint8_t* pixels, int stride, Size size, const Rect& rect, uint8_t alpha);
  // Copies rect of the BGRA image onto a plain window.
  bool PutPlain(const uint8_t* pixels, int stride, Size size, const Rect& rect);
  // The window's region (window coordinates; null: none). A layered window also
  // clears its pixels outside it, as not every system cuts a layered window to
  // its region; they come back with the next full update.
  bool SetRegion(HRGN region);
  // Where text is being typed (client pixels), for the input method's windows;
  // false when nothing is typed into the window yet.
  bool input_caret(Rect* caret) const {
    *caret = input_caret_;
    return has_input_caret_;
  }
  // False when the caret is where it was.
  bool SetInputCaret(const Rect& caret) {
    if (has_input_caret_ && caret == input_caret_) return false;
    input_caret_ = caret;
    has_input_caret_ = true;
    return true;
  }
  // The limits the system would give the window: the work area of its monitor
  // (the whole window is client area, so no frame lies outside it).
  MinMaxInfo DefaultLimits() const;

 private:
  bool EnsureBitmap(Size size);
  void ReleaseBitmap();
  bool ShowBitmap(const Rect& dirty, bool resize);
  // Clears the pixels of rect that lie outside the region.
  void MaskToRegion(const Rect& rect);

  WindowHandle handle_;
  WindowHandle owner_;
  HWND hwnd_ = nullptr;
  bool layered_;
  bool popup_;
  bool created_ = false;
  bool resizable_ = true;
  bool maximizable_ = true;

  HDC bitmap_dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_bitmap_ = nullptr;
  uint8_t* bits_ = nullptr;  // top-down BGRA rows of bitmap_size_
  Size bitmap_size_;
  uint8_t alpha_ = 255;
  std::vector<RECT> region_;
  Rect input_caret_;
  bool has_input_caret_ = false;  // the region's rectangles, in bands from the top; empty: none
};

}  // namespace platform
