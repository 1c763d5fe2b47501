/*
 * Builds a font's GDI+ object once GDI+ has started, combining bold, italic and underline into one
 * style. The named face is tried first, with the generic sans serif family as the fallback.
 * Without GDI+ the impl holds no font.
 */
#include "ui/render/font.h"

#include "ui/render/win/font_impl.h"
#include "ui/render/win/gdiplus_session.h"

namespace ui {

Font::Font(const std::u16string& face, int pixel_size, bool bold, bool underline, bool italic)
    : face_(face),
      pixel_size_(pixel_size),
      bold_(bold),
      underline_(underline),
      italic_(italic),
      impl_(std::make_unique<FontImpl>()) {
  if (!EnsureGdiPlus()) return;
  int style = Gdiplus::FontStyleRegular;
  if (bold) style |= Gdiplus::FontStyleBold;
  if (italic) style |= Gdiplus::FontStyleItalic;
  if (underline) style |= Gdiplus::FontStyleUnderline;
  // The size is the character (em) height in device pixels, like a negative
  // logical-font height.
  const auto em = static_cast<Gdiplus::REAL>(pixel_size);
  impl_->font = std::make_unique<Gdiplus::Font>(reinterpret_cast<const WCHAR*>(face.c_str()), em, style,
                                                Gdiplus::UnitPixel);
  // GetLastStatus is how GDI+ reports a failed construction, such as a face that is not installed,
  // so a usable font exists afterwards.
  if (impl_->font->GetLastStatus() != Gdiplus::Ok) {
    impl_->font = std::make_unique<Gdiplus::Font>(Gdiplus::FontFamily::GenericSansSerif(), em, style,
                                                  Gdiplus::UnitPixel);
  }
}

Font::~Font() = default;

}  // namespace ui
