#include "ui/render/win/render_context_gdiplus.h"

#include <algorithm>
#include <climits>

#include "ui/render/bgra_pixels.h"
#include "ui/render/font.h"
#include "ui/render/image_info.h"
#include "ui/render/nine_grid.h"
#include "ui/render/render_resources.h"
#include "ui/render/win/font_impl.h"
#include "ui/render/win/gdiplus_session.h"
#include "ui/render/win/picture_scaler.h"

namespace ui {
namespace {

using Gdiplus::REAL;

Gdiplus::Color ColorOf(uint32_t argb, int alpha) {
  return Gdiplus::Color(static_cast<BYTE>(alpha), static_cast<BYTE>(argb >> 16), static_cast<BYTE>(argb >> 8),
                        static_cast<BYTE>(argb));
}

Gdiplus::RectF RectFOf(const UiRect& r) {
  return Gdiplus::RectF(static_cast<REAL>(r.left), static_cast<REAL>(r.top), static_cast<REAL>(r.Width()),
                        static_cast<REAL>(r.Height()));
}

// A rectangle with each corner an ellipse quarter of half the rounding.
void RoundRectPath(Gdiplus::GraphicsPath* path, const UiRect& r, int round_cx, int round_cy) {
  const REAL rx = std::min(round_cx / 2.0f, r.Width() / 2.0f);
  const REAL ry = std::min(round_cy / 2.0f, r.Height() / 2.0f);
  if (rx <= 0 || ry <= 0) {
    path->AddRectangle(RectFOf(r));
    return;
  }
  const REAL l = static_cast<REAL>(r.left), t = static_cast<REAL>(r.top);
  const REAL rt = static_cast<REAL>(r.right), b = static_cast<REAL>(r.bottom);
  path->AddArc(rt - 2 * rx, t, 2 * rx, 2 * ry, 270, 90);
  path->AddArc(rt - 2 * rx, b - 2 * ry, 2 * rx, 2 * ry, 0, 90);
  path->AddArc(l, b - 2 * ry, 2 * rx, 2 * ry, 90, 90);
  path->AddArc(l, t, 2 * rx, 2 * ry, 180, 90);
  path->CloseFigure();
}

// Draws premultiplied pixels of the destination's size 1:1 into `dst`,
// through the clip. Stretching and fading are done before (see
// picture_scaler.h), so every system places and blends them alike.
void DrawPixels(Gdiplus::Graphics* g, BYTE* pixels, int stride, const UiRect& dst) {
  Gdiplus::Bitmap bitmap(dst.Width(), dst.Height(), stride, PixelFormat32bppPARGB, pixels);
  g->SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);
  g->DrawImage(&bitmap, Gdiplus::Rect(dst.left, dst.top, dst.Width(), dst.Height()), 0, 0, dst.Width(),
               dst.Height(), Gdiplus::UnitPixel);
}

// The string format of the kText* flags.
void SetUpFormat(Gdiplus::StringFormat* format, uint32_t flags, bool line_limit) {
  INT options = format->GetFormatFlags() | Gdiplus::StringFormatFlagsMeasureTrailingSpaces;
  if (flags & kTextSingleLine) options |= Gdiplus::StringFormatFlagsNoWrap;
  if (flags & kTextNoClip) options |= Gdiplus::StringFormatFlagsNoClip;
  if (line_limit) options |= Gdiplus::StringFormatFlagsLineLimit;
  format->SetFormatFlags(options);
  // Horizontal centre wins over right; vertical centre over bottom.
  format->SetAlignment((flags & kTextCenter)  ? Gdiplus::StringAlignmentCenter
                       : (flags & kTextRight) ? Gdiplus::StringAlignmentFar
                                              : Gdiplus::StringAlignmentNear);
  format->SetLineAlignment((flags & kTextVCenter)  ? Gdiplus::StringAlignmentCenter
                           : (flags & kTextBottom) ? Gdiplus::StringAlignmentFar
                                                   : Gdiplus::StringAlignmentNear);
  format->SetTrimming((flags & kTextEndEllipsis) ? Gdiplus::StringTrimmingEllipsisCharacter
                                                 : Gdiplus::StringTrimmingNone);
}

const WCHAR* Wide(const std::u16string& text) { return reinterpret_cast<const WCHAR*>(text.c_str()); }

// Single-line text shows its line breaks as blanks: GDI+ breaks the line at
// them even when it does not wrap.
std::u16string OnOneLine(std::u16string text) {
  std::replace_if(text.begin(), text.end(), [](char16_t c) { return c == u'\r' || c == u'\n'; }, u' ');
  return text;
}

const Gdiplus::Font* GdiFont(const Font* font) {
  if (!font) font = &Font::Default();
  return font->impl().font.get();
}

// Measuring needs a surface even when the context has none.
Gdiplus::Graphics* ScratchGraphics() {
  static Gdiplus::Bitmap* bitmap = new Gdiplus::Bitmap(1, 1, PixelFormat32bppPARGB);
  static Gdiplus::Graphics* graphics = [] {
    auto* g = Gdiplus::Graphics::FromImage(bitmap);
    g->SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAliasGridFit);
    return g;
  }();
  return graphics;
}

constexpr REAL kUnbounded = 1e6f;

}  // namespace

RenderContext_GdiPlus::RenderContext_GdiPlus(const IRenderResources* resources) : resources_(resources) {}

RenderContext_GdiPlus::~RenderContext_GdiPlus() {
  graphics_.reset();  // before the bitmap it draws into
  bitmap_.reset();
}

bool RenderContext_GdiPlus::Resize(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == width_ && height == height_ && (bitmap_ || width == 0 || height == 0)) return false;
  graphics_.reset();
  bitmap_.reset();
  pixels_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  width_ = width;
  height_ = height;
  // The drawing state belongs to the old surface: start over.
  origin_ = {};
  origin_stack_.clear();
  clips_.clear();
  if (width > 0 && height > 0 && EnsureGdiPlus()) {
    // The bitmap draws straight into our memory, which GetBits hands out.
    bitmap_ = std::make_unique<Gdiplus::Bitmap>(width, height, width * 4, PixelFormat32bppPARGB,
                                                reinterpret_cast<BYTE*>(pixels_.data()));
    graphics_.reset(Gdiplus::Graphics::FromImage(bitmap_.get()));
    // Pixel i covers [i, i + 1): integer rectangles fill whole pixels and an
    // odd pen centred at i + 0.5 covers one row.
    graphics_->SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
    graphics_->SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias8x8);
    graphics_->SetCompositingMode(Gdiplus::CompositingModeSourceOver);
    graphics_->SetCompositingQuality(Gdiplus::CompositingQualityHighSpeed);
    // Grey-scale anti-aliasing: sub-pixel colour fringes have no alpha of
    // their own and would leave holes in layered windows.
    graphics_->SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAliasGridFit);
  }
  return true;
}

void RenderContext_GdiPlus::Clear() { ClearRect({0, 0, width_, height_}); }

void RenderContext_GdiPlus::ClearRect(const UiRect& rect) {
  BgraPixels{GetBits(), GetStride(), GetSize()}.Clear(rect);
}

uint8_t* RenderContext_GdiPlus::GetBits() {
  if (graphics_) graphics_->Flush(Gdiplus::FlushIntentionSync);
  return pixels_.empty() ? nullptr : reinterpret_cast<uint8_t*>(pixels_.data());
}

void RenderContext_GdiPlus::RestoreAlpha(const UiRect& rect, const UiRect& corner, uint8_t key_alpha) {
  BgraPixels{GetBits(), GetStride(), GetSize()}.RestoreAlpha(rect, corner, key_alpha);
}

void RenderContext_GdiPlus::ApplyTransform() {
  if (!graphics_) return;
  graphics_->ResetTransform();
  graphics_->TranslateTransform(static_cast<REAL>(-origin_.x), static_cast<REAL>(-origin_.y));
}

void RenderContext_GdiPlus::ApplyClips() {
  if (!graphics_) return;
  graphics_->ResetTransform();
  graphics_->ResetClip();
  for (const Clip& clip : clips_) {
    Gdiplus::GraphicsPath path;
    RoundRectPath(&path, clip.rect, clip.round_cx, clip.round_cy);
    graphics_->SetClip(&path, Gdiplus::CombineModeIntersect);
  }
  ApplyTransform();
}

void RenderContext_GdiPlus::PushRoundClip(const UiRect& rect, int round_cx, int round_cy) {
  Clip clip{rect, std::max(round_cx, 0), std::max(round_cy, 0)};
  clip.rect.Offset(-origin_.x, -origin_.y);
  if (clip.rect.IsEmpty()) clip.rect = {};
  clips_.push_back(clip);
  ApplyClips();
}

void RenderContext_GdiPlus::PushClip(const UiRect& rect) { PushRoundClip(rect, 0, 0); }

void RenderContext_GdiPlus::PopClip() {
  if (clips_.empty()) return;
  clips_.pop_back();
  ApplyClips();
}

void RenderContext_GdiPlus::PushOrigin(const UiPoint& offset) {
  origin_stack_.push_back(origin_);
  origin_.x += offset.x;
  origin_.y += offset.y;
  ApplyTransform();
}

void RenderContext_GdiPlus::PopOrigin() {
  if (origin_stack_.empty()) return;
  origin_ = origin_stack_.back();
  origin_stack_.pop_back();
  ApplyTransform();
}

void RenderContext_GdiPlus::FillRect(const UiRect& rect, uint32_t argb, uint8_t alpha) {
  const int a = static_cast<int>(argb >> 24) * alpha / 255;
  if (!graphics_ || a == 0 || rect.IsEmpty()) return;
  Gdiplus::SolidBrush brush(ColorOf(argb, a));
  graphics_->FillRectangle(&brush, RectFOf(rect));
}

void RenderContext_GdiPlus::FillRect(const UiRect& rect, const std::u16string& color_name, uint8_t alpha) {
  if (color_name.empty() || !resources_) return;
  FillRect(rect, resources_->ColorByName(color_name), alpha);
}

void RenderContext_GdiPlus::DrawLine(const UiPoint& from, const UiPoint& to, int pen_width, uint32_t argb) {
  const int a = static_cast<int>(argb >> 24);
  if (!graphics_ || a == 0 || pen_width < 1) return;
  // Axis-aligned lines are filled as the band of pixels they cover: an odd
  // pen is centred on a pixel row or column, and along the line it covers
  // [from, to). Pens do not place pixels alike in every GDI+.
  const int before = pen_width / 2;
  if (from.y == to.y) {
    FillRect({std::min(from.x, to.x), from.y - before, std::max(from.x, to.x), from.y - before + pen_width}, argb, 255);
    return;
  }
  if (from.x == to.x) {
    FillRect({from.x - before, std::min(from.y, to.y), from.x - before + pen_width, std::max(from.y, to.y)}, argb, 255);
    return;
  }
  const REAL half = (pen_width % 2) ? 0.5f : 0.0f;
  Gdiplus::Pen pen(ColorOf(argb, a), static_cast<REAL>(pen_width));
  pen.SetStartCap(Gdiplus::LineCapFlat);
  pen.SetEndCap(Gdiplus::LineCapFlat);
  graphics_->DrawLine(&pen, from.x + half, from.y + half, to.x + half, to.y + half);
}

void RenderContext_GdiPlus::DrawRect(const UiRect& rect, int pen_width, uint32_t argb) {
  const int a = static_cast<int>(argb >> 24);
  if (!graphics_ || a == 0 || pen_width < 1) return;
  // The pen's band around each edge, as four fills that never overlap (a
  // translucent colour would show twice at the corners): the top and bottom
  // bands run the full width, the sides fill in between.
  const int before = pen_width / 2;
  const int left = rect.left - before, right = rect.right - before + pen_width;
  const int top = rect.top - before, bottom = rect.bottom - before + pen_width;
  const int inner_top = std::min(top + pen_width, bottom);
  const int inner_bottom = std::max(bottom - pen_width, inner_top);
  FillRect({left, top, right, inner_top}, argb, 255);
  FillRect({left, inner_bottom, right, bottom}, argb, 255);
  FillRect({left, inner_top, std::min(left + pen_width, right), inner_bottom}, argb, 255);
  FillRect({std::max(right - pen_width, left + pen_width), inner_top, right, inner_bottom}, argb, 255);
}

void RenderContext_GdiPlus::DrawImage(const UiRect& paint_rect, const ImageFrame* frame, bool /*has_alpha*/,
                                      const UiRect& dest, const UiRect& source, const UiRect& corner, uint8_t fade,
                                      bool xtiled, bool ytiled) {
  if (!graphics_ || !frame || fade == 0 || dest.Intersect(paint_rect).IsEmpty()) return;
  const UiRect src = source.Intersect({0, 0, frame->width(), frame->height()});
  if (src.IsEmpty()) return;
  const UiRect dest_insets = resources_ ? resources_->ScaleInsets(corner) : corner;
  ForEachNineGridPiece(paint_rect, src, dest, corner, dest_insets, xtiled, ytiled,
                       [&](const UiRect& from, const UiRect& to) {
                         // The piece alone, read in place from the frame's memory
                         // (stretched here first), so it never samples its neighbours.
                         auto* first = const_cast<BYTE*>(frame->data()) +
                                       static_cast<ptrdiff_t>(from.top) * frame->stride() + from.left * 4;
                         if (from.Width() == to.Width() && from.Height() == to.Height() && fade == 255) {
                           DrawPixels(graphics_.get(), first, frame->stride(), to);
                           return;
                         }
                         std::vector<uint32_t> scaled = ScalePicture(first, frame->stride(), from.Width(),
                                                                     from.Height(), to.Width(), to.Height());
                         FadePicture(&scaled, fade);
                         DrawPixels(graphics_.get(), reinterpret_cast<BYTE*>(scaled.data()), to.Width() * 4, to);
                       });
}

const Font* RenderContext_GdiPlus::FontByIndex(int index) const {
  return resources_ ? resources_->FontByIndex(index) : nullptr;
}

void RenderContext_GdiPlus::DrawText(const UiRect& rect, const std::u16string& text, uint32_t argb, int font_index,
                                     uint32_t format, uint8_t alpha, bool line_limit) {
  DrawText(rect, text, argb, FontByIndex(font_index), format, alpha, line_limit);
}

UiRect RenderContext_GdiPlus::MeasureText(const std::u16string& text, int font_index, uint32_t format,
                                          int width_limit) {
  return MeasureText(text, FontByIndex(font_index), format, width_limit);
}

void RenderContext_GdiPlus::DrawText(const UiRect& rect, const std::u16string& text, uint32_t argb, const Font* font,
                                     uint32_t format, uint8_t alpha, bool line_limit) {
  if (!graphics_ || text.empty()) return;
  int a = static_cast<int>(argb >> 24) * alpha / 255;
  if (a == 0) return;
  if (a == 255) a = 254;
  if (!font) font = &Font::Default();
  const Gdiplus::Font* gdi_font = GdiFont(font);
  if (!gdi_font) return;
  const bool single_line = format & kTextSingleLine;
  std::u16string shown = single_line ? OnOneLine(text) : text;
  Gdiplus::StringFormat string_format(Gdiplus::StringFormat::GenericTypographic());
  SetUpFormat(&string_format, format, line_limit);
  if (single_line && (format & kTextEndEllipsis) && rect.Width() > 0) {
    // One line cut with an ellipsis, done here: not every GDI+ trims.
    shown = EllipsizedLine(shown, gdi_font, rect.Width());
    string_format.SetTrimming(Gdiplus::StringTrimmingNone);
  }
  Gdiplus::RectF area = RectFOf(rect);
  if ((format & kTextVCenter) && font->face() == kSimSunFontFace && rect.Height() >= font->pixel_size() + 2)
    area.Y += 1;
  // Not every GDI+ draws a line that does not fit whole, nor past the area
  // with NoClip: without a line limit the text gets the room it needs, and
  // is cut to the rectangle here (unless kTextNoClip).
  if (!line_limit) {
    Gdiplus::RectF needed;
    graphics_->MeasureString(Wide(shown), static_cast<INT>(shown.size()), gdi_font,
                             Gdiplus::RectF(0, 0, single_line ? kUnbounded : area.Width, kUnbounded), &string_format,
                             &needed);
    // A line taller than the area stays where the alignment puts it (centred
    // or at the bottom), cut by the clip below instead of left out.
    if (needed.Height > area.Height) {
      const REAL extra = needed.Height - area.Height;
      if (format & kTextVCenter) area.Y -= extra / 2;
      else if (format & kTextBottom) area.Y -= extra;
      area.Height = needed.Height;
    }
    if ((format & kTextNoClip) && needed.Width > area.Width) {
      const REAL extra = needed.Width - area.Width;
      if (format & kTextCenter) area.X -= extra / 2;
      else if (format & kTextRight) area.X -= extra;
      area.Width = needed.Width;
    }
  }
  const bool clip = !(format & kTextNoClip);
  if (clip) PushClip(rect);
  Gdiplus::SolidBrush brush(ColorOf(argb, a));
  graphics_->DrawString(Wide(shown), static_cast<INT>(shown.size()), gdi_font, area, &string_format, &brush);
  if (clip) PopClip();
}

std::u16string RenderContext_GdiPlus::EllipsizedLine(const std::u16string& text, const Gdiplus::Font* font,
                                                     int width) {
  Gdiplus::StringFormat string_format(Gdiplus::StringFormat::GenericTypographic());
  SetUpFormat(&string_format, kTextSingleLine, false);
  auto width_of = [&](const std::u16string& s) {
    Gdiplus::RectF box;
    graphics_->MeasureString(Wide(s), static_cast<INT>(s.size()), font, Gdiplus::RectF(0, 0, kUnbounded, kUnbounded),
                             &string_format, &box);
    return box.Width;
  };
  if (width_of(text) <= static_cast<REAL>(width)) return text;
  // The longest start, cut between code points, that fits with the ellipsis.
  auto cut_at = [&](size_t n) {
    if (n > 0 && n < text.size() && text[n] >= 0xDC00 && text[n] <= 0xDFFF) --n;
    return n;
  };
  size_t low = 0, high = text.size();
  while (low < high) {
    const size_t mid = cut_at((low + high + 1) / 2);
    if (mid > low && width_of(text.substr(0, mid) + u"\u2026") <= static_cast<REAL>(width))
      low = mid;
    else
      high = mid > low ? mid - 1 : low;
  }
  return text.substr(0, cut_at(low)) + u"\u2026";
}

UiRect RenderContext_GdiPlus::MeasureText(const std::u16string& text, const Font* font, uint32_t format,
                                          int width_limit) {
  if (text.empty() || !EnsureGdiPlus()) return {0, 0, 1, 1};
  const Gdiplus::Font* gdi_font = GdiFont(font);
  if (!gdi_font) return {0, 0, 1, 1};
  Gdiplus::Graphics* g = graphics_ ? graphics_.get() : ScratchGraphics();
  Gdiplus::StringFormat string_format(Gdiplus::StringFormat::GenericTypographic());
  SetUpFormat(&string_format, format & (kTextSingleLine), false);
  // -1 and 0 both leave the area unbounded.
  const bool bounded = width_limit > 0;
  const bool single_line = format & kTextSingleLine;
  const Gdiplus::RectF area(0, 0, bounded && !single_line ? static_cast<REAL>(width_limit) : kUnbounded, kUnbounded);
  const std::u16string shown = single_line ? OnOneLine(text) : text;
  Gdiplus::RectF box;
  g->MeasureString(Wide(shown), static_cast<INT>(shown.size()), gdi_font, area, &string_format, &box);
  REAL width = box.Width;
  REAL height = box.Height;
  if (bounded) width = std::min(width, static_cast<REAL>(width_limit));
  if (single_line && width_limit != -1) {
    Gdiplus::RectF sample;
    g->MeasureString(L"测试", 2, gdi_font, Gdiplus::RectF(0, 0, kUnbounded, kUnbounded), &string_format, &sample);
    height = std::min(height, sample.Height);
  }
  return {0, 0, static_cast<int>(width + 1), static_cast<int>(height + 1)};
}

void RenderContext_GdiPlus::AlphaBlend(const IRenderContext& source, const UiPoint& place, uint8_t alpha) {
  const auto* gdi_source = dynamic_cast<const RenderContext_GdiPlus*>(&source);
  if (!graphics_ || !gdi_source || !gdi_source->bitmap_ || alpha == 0) return;
  gdi_source->graphics_->Flush(Gdiplus::FlushIntentionSync);
  const UiSize size = gdi_source->GetSize();
  const UiRect dst{place.x, place.y, place.x + size.cx, place.y + size.cy};
  auto* pixels = reinterpret_cast<BYTE*>(const_cast<uint32_t*>(gdi_source->pixels_.data()));
  if (alpha == 255) {
    DrawPixels(graphics_.get(), pixels, size.cx * 4, dst);
    return;
  }
  std::vector<uint32_t> faded = gdi_source->pixels_;
  FadePicture(&faded, alpha);
  DrawPixels(graphics_.get(), reinterpret_cast<BYTE*>(faded.data()), size.cx * 4, dst);
}

}  // namespace ui
