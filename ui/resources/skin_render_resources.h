#pragma once

#include "ui/render/render_resources.h"

namespace ui {

class GlobalResources;

// The one place where drawing by colour name, font number and unscaled insets
// turns into concrete colours, fonts and pixels: the global colour and font
// tables and the display scale.
class SkinRenderResources : public IRenderResources {
 public:
  explicit SkinRenderResources(GlobalResources& resources) : resources_(resources) {}

  uint32_t ColorByName(std::u16string_view name) const override;
  const Font* FontByIndex(int index) const override;
  UiRect ScaleInsets(const UiRect& insets) const override;

 private:
  GlobalResources& resources_;
};

}  // namespace ui
