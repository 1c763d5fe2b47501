/*
 * Keeps one native window's state for the display: its sizing styles, its region and the pixels it
 * shows. A layered window's pixels live in a 32-bit top-down DIB section selected into a memory
 * DC. PutLayered copies the dirty rows of a caller's image into that bitmap, MaskToRegion clears
 * what lies outside the window's region, and ShowBitmap hands the bitmap to
 * UpdateLayeredWindowIndirect. A plain window instead has each rectangle drawn straight to its DC
 * by PutPlain. SetRegion keeps its own copy of the region's rectangles, so later puts are masked
 * without asking the system again.
 */
#include "platform/display/win/win_window.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace platform {
namespace {

// The part of rect that lies in an image of the size; empty when the image has none.
Rect ClipToImage(const Rect& rect, Size size) { return rect.Intersect({0, 0, size.cx, size.cy}); }

}  // namespace


WinWindow::WinWindow(WindowHandle handle, const NativeWindowParams& params)
    : handle_(handle), owner_(params.owner), layered_(params.layered), popup_(params.popup) {}

WinWindow::~WinWindow() {
  ReleaseBitmap();
  // The user data is cleared before destruction, so the native procedure, which reads it, finds no
  // window for the messages DestroyWindow sends and leaves them to the default.
  if (hwnd_ && ::IsWindow(hwnd_)) {
    ::SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    ::DestroyWindow(hwnd_);
  }
}

void WinWindow::SetSizing(bool resizable, bool maximizable) {
  resizable_ = resizable;
  maximizable_ = maximizable;
  // Before the native window exists only the flags are kept.
  if (!hwnd_) return;
  // SWP_FRAMECHANGED below makes the system take up the changed style at once.
  LONG_PTR style = ::GetWindowLongPtrW(hwnd_, GWL_STYLE);
  style = resizable ? (style | WS_THICKFRAME) : (style & ~static_cast<LONG_PTR>(WS_THICKFRAME));
  style = maximizable ? (style | WS_MAXIMIZEBOX) : (style & ~static_cast<LONG_PTR>(WS_MAXIMIZEBOX));
  ::SetWindowLongPtrW(hwnd_, GWL_STYLE, style);
  ::SetWindowPos(hwnd_, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

bool WinWindow::EnsureBitmap(Size size) {
  // The bitmap is reused while the size holds; any other size makes a new, zeroed bitmap, and the
  // old pixels are lost.
  if (bitmap_ && bitmap_size_ == size) return true;
  ReleaseBitmap();
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = size.cx;
  info.bmiHeader.biHeight = -size.cy;  // rows from the top
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  bitmap_dc_ = ::CreateCompatibleDC(nullptr);
  bitmap_ = ::CreateDIBSection(bitmap_dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  // On any failure everything made so far is released, leaving bitmap_ null and the size empty.
  if (!bitmap_dc_ || !bitmap_ || !bits) {
    ReleaseBitmap();
    return false;
  }
  // old_bitmap_ is kept so ReleaseBitmap can select it back, since GDI does not delete a bitmap
  // still selected into a DC.
  old_bitmap_ = ::SelectObject(bitmap_dc_, bitmap_);
  bits_ = static_cast<uint8_t*>(bits);
  bitmap_size_ = size;
  std::memset(bits_, 0, static_cast<size_t>(size.cx) * 4 * static_cast<size_t>(size.cy));
  return true;
}

void WinWindow::ReleaseBitmap() {
  if (bitmap_dc_ && old_bitmap_) ::SelectObject(bitmap_dc_, old_bitmap_);
  if (bitmap_) ::DeleteObject(bitmap_);
  if (bitmap_dc_) ::DeleteDC(bitmap_dc_);
  bitmap_dc_ = nullptr;
  bitmap_ = nullptr;
  old_bitmap_ = nullptr;
  bits_ = nullptr;
  bitmap_size_ = {};
}


bool WinWindow::PutLayered(const uint8_t* pixels, int stride, Size size, const Rect& rect, uint8_t alpha) {
  if (!hwnd_ || !pixels || size.cx <= 0 || size.cy <= 0 || stride < size.cx * 4) return false;
  // The size is compared before EnsureBitmap changes bitmap_size_.
  const bool resize = size != bitmap_size_;
  if (!EnsureBitmap(size)) return false;
  // A new bitmap holds nothing yet: all of it comes from the image.
  const Rect dirty = resize ? Rect{0, 0, size.cx, size.cy} : ClipToImage(rect, size);
  const size_t row_bytes = static_cast<size_t>(dirty.Width()) * 4;
  // Rows keep the same offsets in both images, with a bitmap stride of size.cx * 4. With dirty
  // {2,1,5,3} and size.cx 10, row 1 copies 12 bytes from source offset stride+8 to bitmap offset
  // 48.
  for (int y = dirty.top; y < dirty.bottom; ++y) {
    std::memcpy(bits_ + (static_cast<size_t>(y) * size.cx + dirty.left) * 4,
                pixels + static_cast<size_t>(y) * stride + static_cast<size_t>(dirty.left) * 4, row_bytes);
  }
  MaskToRegion(dirty);
  const bool alpha_changed = alpha != alpha_;
  alpha_ = alpha;
  // A new constant alpha changes every pixel on screen, not only the dirty ones.
  return ShowBitmap(alpha_changed ? Rect{0, 0, size.cx, size.cy} : dirty, resize);
}

bool WinWindow::SetRegion(HRGN region) {
  if (!hwnd_) {
    if (region) ::DeleteObject(region);
    return false;
  }
  region_.clear();
  // region_ gets the rectangles in the order GetRegionData gives them; a null region leaves it
  // empty, so nothing is masked.
  if (region) {
    const DWORD bytes = ::GetRegionData(region, 0, nullptr);
    std::vector<uint8_t> data(bytes);
    auto* header = reinterpret_cast<RGNDATA*>(data.data());
    if (bytes && ::GetRegionData(region, bytes, header)) {
      const auto* rects = reinterpret_cast<const RECT*>(header->Buffer);
      region_.assign(rects, rects + header->rdh.nCount);
    }
  }
  // The system owns the region from here on.
  if (!::SetWindowRgn(hwnd_, region, TRUE)) {
    if (region) ::DeleteObject(region);
    return false;
  }
  // A layered window shows its bitmap rather than the region, so the whole bitmap is masked again
  // and shown.
  if (layered_ && bitmap_) {
    MaskToRegion({0, 0, bitmap_size_.cx, bitmap_size_.cy});
    ShowBitmap({0, 0, bitmap_size_.cx, bitmap_size_.cy}, false);
    // Pixels a former region cleared come back with the next paint.
    InvalidateRect(handle_, nullptr);
  }
  return true;
}

void WinWindow::MaskToRegion(const Rect& rect) {
  if (region_.empty() || !bits_) return;
  const Rect r = ClipToImage(rect, bitmap_size_);
  for (int y = r.top; y < r.bottom; ++y) {
    uint8_t* row = bits_ + static_cast<size_t>(y) * bitmap_size_.cx * 4;
    // The region's spans on this row, left to right (a band's rectangles are sorted).
    int x = r.left;
    // x walks the row from r.left: each span zeroes the gap before it and moves x past its right
    // edge. With spans [10,20) and [30,40) and r [0,50), this zeroes 0–10 and 20–30, and the tail
    // after the loop zeroes 40–50.
    for (const RECT& span : region_) {
      if (y < span.top || y >= span.bottom || span.right <= x) continue;
      const int gap_end = std::min<int>(span.left, r.right);
      if (gap_end > x) std::memset(row + static_cast<size_t>(x) * 4, 0, static_cast<size_t>(gap_end - x) * 4);
      x = std::max<int>(x, span.right);
      if (x >= r.right) break;
    }
    if (x < r.right) std::memset(row + static_cast<size_t>(x) * 4, 0, static_cast<size_t>(r.right - x) * 4);
  }
}

MinMaxInfo WinWindow::DefaultLimits() const {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  ::GetMonitorInfoW(::MonitorFromWindow(hwnd_, MONITOR_DEFAULTTONEAREST), &monitor);
  MinMaxInfo limits{};
  // The work area is measured relative to its monitor. A 1920x1080 monitor at 0,0 with a 40-pixel
  // bar at the bottom gives max_size 1920x1040 at max_position 0,0.
  limits.max_size = {monitor.rcWork.right - monitor.rcWork.left, monitor.rcWork.bottom - monitor.rcWork.top};
  limits.max_position = {monitor.rcWork.left - monitor.rcMonitor.left, monitor.rcWork.top - monitor.rcMonitor.top};
  limits.min_track_size = {1, 1};
  limits.max_track_size = {::GetSystemMetrics(SM_CXMAXTRACK), ::GetSystemMetrics(SM_CYMAXTRACK)};
  return limits;
}

bool WinWindow::ShowBitmap(const Rect& dirty, bool resize) {
  RECT window{};
  ::GetWindowRect(hwnd_, &window);
  POINT position{window.left, window.top};
  SIZE size{bitmap_size_.cx, bitmap_size_.cy};
  POINT source{0, 0};
  BLENDFUNCTION blend{AC_SRC_OVER, 0, alpha_, AC_SRC_ALPHA};
  RECT dirty_rect{dirty.left, dirty.top, dirty.right, dirty.bottom};
  UPDATELAYEREDWINDOWINFO info{};
  info.cbSize = sizeof info;
  // The destination is passed only on a resize, and it is where the window already is; otherwise
  // the position is left alone.
  info.pptDst = resize ? &position : nullptr;
  info.psize = &size;
  info.hdcSrc = bitmap_dc_;
  info.pptSrc = &source;
  info.pblend = &blend;
  info.dwFlags = ULW_ALPHA;
  // A null dirty rectangle updates the whole bitmap, which happens on a resize or when dirty is
  // empty.
  info.prcDirty = dirty.IsEmpty() || resize ? nullptr : &dirty_rect;
  return ::UpdateLayeredWindowIndirect(hwnd_, &info) != FALSE;
}

bool WinWindow::PutPlain(const uint8_t* pixels, int stride, Size size, const Rect& rect) {
  if (!hwnd_ || !pixels || size.cx <= 0 || size.cy <= 0 || stride < size.cx * 4) return false;
  const Rect r = ClipToImage(rect, size);
  if (r.IsEmpty()) return true;
  // The rectangle alone, as its own top-down image: no offsets into the source to get wrong.
  std::vector<uint8_t> part(static_cast<size_t>(r.Width()) * 4 * static_cast<size_t>(r.Height()));
  // Rows go into a packed buffer, r.Width() * 4 bytes each, which is drawn top-down at r.left,
  // r.top of the window's DC.
  for (int y = r.top; y < r.bottom; ++y) {
    std::memcpy(part.data() + static_cast<size_t>(y - r.top) * r.Width() * 4,
                pixels + static_cast<size_t>(y) * stride + static_cast<size_t>(r.left) * 4,
                static_cast<size_t>(r.Width()) * 4);
  }
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = r.Width();
  info.bmiHeader.biHeight = -r.Height();
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  HDC dc = ::GetDC(hwnd_);
  if (!dc) return false;
  const int lines = ::SetDIBitsToDevice(dc, r.left, r.top, static_cast<DWORD>(r.Width()),
                                        static_cast<DWORD>(r.Height()), 0, 0, 0, static_cast<UINT>(r.Height()),
                                        part.data(), &info, DIB_RGB_COLORS);
  ::ReleaseDC(hwnd_, dc);
  // Any scan line drawn counts as success.
  return lines > 0;
}

}  // namespace platform
