/*
 * Builds the DirectWrite objects shared by the Windows renderer: one factory made on first use,
 * and a text format per font made from it. When the factory cannot be made, every text format
 * comes back null.
 */
#include "ui/render/win/direct_write.h"

#include "ui/render/font.h"

namespace ui {

IDWriteFactory* DirectWriteFactory() {
  // The lambda runs once, and C++ makes that first initialisation thread-safe; a failure is cached
  // too, so later calls return null without retrying.
  static IDWriteFactory* factory = [] {
    IDWriteFactory* made = nullptr;
    if (FAILED(DWriteCreateFactory(DWRITE_FACTORY_TYPE_SHARED, __uuidof(IDWriteFactory),
                                   reinterpret_cast<IUnknown**>(&made))))
      return static_cast<IDWriteFactory*>(nullptr);
    return made;  // lives as long as the process
  }();
  return factory;
}

Microsoft::WRL::ComPtr<IDWriteTextFormat> TextFormatOf(const Font* font) {
  Microsoft::WRL::ComPtr<IDWriteTextFormat> format;
  IDWriteFactory* factory = DirectWriteFactory();
  if (!factory) return format;
  if (!font) font = &Font::Default();
  factory->CreateTextFormat(reinterpret_cast<const WCHAR*>(font->face().c_str()), nullptr,
                            font->bold() ? DWRITE_FONT_WEIGHT_BOLD : DWRITE_FONT_WEIGHT_NORMAL,
                            font->italic() ? DWRITE_FONT_STYLE_ITALIC : DWRITE_FONT_STYLE_NORMAL,
                            DWRITE_FONT_STRETCH_NORMAL, static_cast<FLOAT>(font->pixel_size()), L"", &format);
  return format;
}

}  // namespace ui
