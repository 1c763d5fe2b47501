#pragma once

#include <memory>

#include "ui/render/render_context.h"
#include "ui/render/render_resources.h"

namespace ui {

// Makes render contexts over Cairo image surfaces, with Pango text. Creating
// it is cheap: the program's font configuration is loaded on first text use.
class RenderFactory_Cairo : public IRenderFactory {
 public:
  // The contexts look names and numbers up in `resources` (may be null; it
  // must outlive them).
  explicit RenderFactory_Cairo(const IRenderResources* resources = nullptr) : resources_(resources) {}
  std::unique_ptr<IRenderContext> CreateRenderContext() override;

 private:
  const IRenderResources* resources_;
};

}  // namespace ui
