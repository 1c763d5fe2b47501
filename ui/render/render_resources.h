#pragma once

#include <cstdint>
#include <string_view>

#include "ui/core/geometry.h"

namespace ui {

class Font;

// What a render context looks up rather than being given: colours by name,
// fonts by their number in the font table, and nine-grid insets scaled to the
// display. Implemented above the render layer, over the skin's tables; a
// context without one draws named colours as nothing, numbered fonts with the
// default font, and insets unscaled.
class IRenderResources {
 public:
  virtual ~IRenderResources() = default;
  virtual uint32_t ColorByName(std::u16string_view name) const = 0;  // 0 draws nothing
  virtual const Font* FontByIndex(int index) const = 0;              // null: the default font
  virtual UiRect ScaleInsets(const UiRect& insets) const = 0;
};

}  // namespace ui
