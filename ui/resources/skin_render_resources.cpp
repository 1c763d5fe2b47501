/*
 * Forwards each render lookup directly to the global resources: colours by name, font handles by
 * index, and insets through the display scale.
 */
#include "ui/resources/skin_render_resources.h"

#include "ui/resources/global_resources.h"

namespace ui {

uint32_t SkinRenderResources::ColorByName(std::u16string_view name) const { return resources_.LookupColor(name); }

const Font* SkinRenderResources::FontByIndex(int index) const { return resources_.FontHandle(index); }

UiRect SkinRenderResources::ScaleInsets(const UiRect& insets) const { return resources_.ScaleRect(insets); }

}  // namespace ui
