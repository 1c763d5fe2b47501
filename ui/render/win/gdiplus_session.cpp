/*
 * Starts GDI+ on the first call and caches the result; the token is dropped because shutdown never
 * happens.
 */
#include "ui/render/win/gdiplus_session.h"

#include "ui/render/win/gdiplus_headers.h"

namespace ui {

bool EnsureGdiPlus() {
  static const bool started = [] {
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    return Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok;
  }();
  return started;
}

}  // namespace ui
