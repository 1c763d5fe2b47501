#pragma once

#include <memory>

#include "ui/render/win/gdiplus_headers.h"

namespace ui {

// A font as GDI+ draws it: the face when installed, else the system's sans
// serif face, at the em height in pixels.
struct FontImpl {
  std::unique_ptr<Gdiplus::Font> font;
};

}  // namespace ui
