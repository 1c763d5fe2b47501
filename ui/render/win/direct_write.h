#pragma once

#include "ui/render/win/windows_headers.h"

#include <dwrite.h>
#include <wrl/client.h>

// The system's text layout engine, made once for the process (its factory is
// shared and free-threaded). Null when the system has none.
namespace ui {

class Font;

IDWriteFactory* DirectWriteFactory();
// The text format of a font (the default font for null): its face, weight,
// style and em height in pixels (one pixel per DirectWrite unit). Null on
// failure.
Microsoft::WRL::ComPtr<IDWriteTextFormat> TextFormatOf(const Font* font);

}  // namespace ui
