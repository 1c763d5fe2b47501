#include "ui/render/font.h"

// Making and the default font are the same for every back end; the back end
// gives the constructor (its own description of the font) and the destructor.
namespace ui {

std::unique_ptr<Font> Font::Create(const std::u16string& face, int pixel_size, bool bold, bool underline,
                                   bool italic) {
  if (face.empty() || pixel_size < 1) return nullptr;
  return std::unique_ptr<Font>(new Font(face, pixel_size, bold, underline, italic));
}

const Font& Font::Default() {
  static const Font* font = new Font(kSystemUiFontFace, 12, false, false, false);
  return *font;
}

}  // namespace ui
