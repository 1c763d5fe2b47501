#include "ui/render/render_context.h"
#include "ui/render/win/render_context_gdiplus.h"

namespace ui {
namespace {

// Makes render contexts over memory drawn with GDI+. Cheap: GDI+ starts with
// the first surface or font.
class RenderFactory_GdiPlus : public IRenderFactory {
 public:
  explicit RenderFactory_GdiPlus(const IRenderResources* resources) : resources_(resources) {}
  std::unique_ptr<IRenderContext> CreateRenderContext() override {
    return std::make_unique<RenderContext_GdiPlus>(resources_);
  }

 private:
  const IRenderResources* resources_;
};

}  // namespace

std::unique_ptr<IRenderFactory> CreateRenderFactory(const IRenderResources* resources) {
  return std::make_unique<RenderFactory_GdiPlus>(resources);
}

}  // namespace ui
