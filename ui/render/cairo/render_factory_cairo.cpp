/*
 * Creates Cairo render contexts that share the factory's resources; each is resized to 0 by 0
 * before it is handed back.
 */
#include "ui/render/cairo/render_factory_cairo.h"

#include "ui/render/cairo/render_context_cairo.h"

namespace ui {

std::unique_ptr<IRenderContext> RenderFactory_Cairo::CreateRenderContext() {
  auto context = std::make_unique<RenderContext_Cairo>(resources_);
  context->Resize(0, 0);
  return context;
}

std::unique_ptr<IRenderFactory> CreateRenderFactory(const IRenderResources* resources) {
  return std::make_unique<RenderFactory_Cairo>(resources);
}

}  // namespace ui
