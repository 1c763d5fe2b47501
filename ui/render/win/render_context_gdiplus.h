#pragma once

#include <memory>
#include <vector>

#include "ui/render/render_context.h"

namespace Gdiplus {
class Bitmap;
class Font;
class Graphics;
}  // namespace Gdiplus

namespace ui {

class IRenderResources;

// The render context over plain memory of premultiplied BGRA pixels (GDI+'s
// 32bppPARGB, rows from the top), drawn with GDI+; text through GDI+ with
// grey-scale anti-aliasing, which keeps alpha right in layered windows.
class RenderContext_GdiPlus : public IRenderContext {
 public:
  // Named colours, numbered fonts and scaled insets come from `resources`
  // (may be null; it must outlive the context).
  explicit RenderContext_GdiPlus(const IRenderResources* resources = nullptr);
  ~RenderContext_GdiPlus() override;
  RenderContext_GdiPlus(const RenderContext_GdiPlus&) = delete;
  RenderContext_GdiPlus& operator=(const RenderContext_GdiPlus&) = delete;

  bool Resize(int width, int height) override;
  UiSize GetSize() const override { return {width_, height_}; }
  void Clear() override;
  void ClearRect(const UiRect& rect) override;
  uint8_t* GetBits() override;
  int GetStride() const override { return width_ * 4; }
  void MarkBitsDirty() override {}
  void RestoreAlpha(const UiRect& rect, const UiRect& corner, uint8_t key_alpha) override;
  void SetAlphaBlendAlways(bool always) override { alpha_blend_always_ = always; }
  bool IsAlphaBlendAlways() const override { return alpha_blend_always_; }

  void PushClip(const UiRect& rect) override;
  void PushRoundClip(const UiRect& rect, int round_cx, int round_cy) override;
  void PopClip() override;
  void PushOrigin(const UiPoint& offset) override;
  void PopOrigin() override;
  UiPoint GetOrigin() const override { return origin_; }

  void FillRect(const UiRect& rect, uint32_t argb, uint8_t alpha) override;
  void FillRect(const UiRect& rect, const std::u16string& color_name, uint8_t alpha) override;
  void DrawLine(const UiPoint& from, const UiPoint& to, int pen_width, uint32_t argb) override;
  void DrawRect(const UiRect& rect, int pen_width, uint32_t argb) override;
  void DrawImage(const UiRect& paint_rect, const ImageFrame* frame, bool has_alpha, const UiRect& dest,
                 const UiRect& source, const UiRect& corner, uint8_t fade, bool xtiled,
                 bool ytiled) override;
  void DrawText(const UiRect& rect, const std::u16string& text, uint32_t argb, int font_index,
                uint32_t format, uint8_t alpha, bool line_limit) override;
  UiRect MeasureText(const std::u16string& text, int font_index, uint32_t format, int width_limit) override;
  void DrawText(const UiRect& rect, const std::u16string& text, uint32_t argb, const Font* font,
                uint32_t format, uint8_t alpha, bool line_limit) override;
  UiRect MeasureText(const std::u16string& text, const Font* font, uint32_t format, int width_limit) override;
  void AlphaBlend(const IRenderContext& source, const UiPoint& place, uint8_t alpha) override;

  // The drawing surface (origin and clips applied) for text drawn by
  // ui/render itself; null for an empty context.
  Gdiplus::Graphics* graphics() const { return graphics_.get(); }

 private:
  struct Clip {
    UiRect rect;  // device pixels
    int round_cx = 0;
    int round_cy = 0;
  };
  // Re-applies the clip stack (kept in device pixels, so independent of the
  // origin pushed since).
  void ApplyClips();
  void ApplyTransform();
  const Font* FontByIndex(int index) const;
  // The text, or its longest start followed by an ellipsis, that fits the width.
  std::u16string EllipsizedLine(const std::u16string& text, const Gdiplus::Font* font, int width);

  const IRenderResources* resources_;
  std::vector<uint32_t> pixels_;
  std::unique_ptr<Gdiplus::Bitmap> bitmap_;
  std::unique_ptr<Gdiplus::Graphics> graphics_;
  int width_ = 0;
  int height_ = 0;
  bool alpha_blend_always_ = false;
  UiPoint origin_;
  std::vector<UiPoint> origin_stack_;
  std::vector<Clip> clips_;
};

}  // namespace ui
