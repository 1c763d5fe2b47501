// What only the Cairo back end can be asked: the faces Pango picked.
#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <string>

#include "ui/render/cairo/render_context_cairo.h"
#include "ui/render/cairo/text_engine.h"
#include "ui/render/font.h"
#include "ui/render/png_writer.h"
#include "ui/resources/global_resources.h"

namespace ui {
namespace {

// Every glyph of the product's name, Latin letters included, comes from the
// one CJK sans face the program maps the UI face to.
TEST(PangoTextTest, TheUiFaceDrawsLatinAndChineseFromOneCjkFace) {
  const std::unique_ptr<Font> font = Font::Create(kSystemUiFontFace, 20);
  PangoLayout* layout = TextEngine::Get().NewLayout(u"Verimo图片转换器", *font, true);
  std::set<std::string> families;
  PangoLayoutIter* iter = pango_layout_get_iter(layout);
  do {
    if (PangoLayoutRun* run = pango_layout_iter_get_run_readonly(iter)) {
      PangoFontDescription* description = pango_font_describe(run->item->analysis.font);
      families.insert(pango_font_description_get_family(description));
      pango_font_description_free(description);
    }
  } while (pango_layout_iter_next_run(iter));
  pango_layout_iter_free(iter);
  EXPECT_EQ(pango_layout_get_unknown_glyphs_count(layout), 0);
  g_object_unref(layout);
  EXPECT_EQ(families, (std::set<std::string>{"Noto Sans CJK SC"}));

  // LUMORA_RENDER_SCREENSHOT=file.png keeps a picture of the label to look at.
  RenderContext_Cairo context(GlobalResources::Instance().RenderResources());
  IRenderContext& render = context;  // the interface carries the default arguments
  context.Resize(240, 48);
  render.FillRect({0, 0, 240, 48}, 0xFFFFFFFF);
  render.DrawText({0, 0, 240, 48}, u"Verimo图片转换器", 0xFF333333, font.get(),
                  kTextSingleLine | kTextCenter | kTextVCenter);
  if (const char* path = std::getenv("LUMORA_RENDER_SCREENSHOT")) {
    EXPECT_TRUE(WritePng(context, path));
  }
  GlobalResources::Instance().Reset();
}

}  // namespace
}  // namespace ui
