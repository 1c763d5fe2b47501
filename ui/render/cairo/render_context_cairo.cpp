/*
 * Implements the render context on a Cairo ARGB32 image surface. Shapes, images and text go
 * through a cairo_t, while clearing and alpha restoring write the pixel memory directly through
 * BgraPixels and then mark the surface dirty. An origin stack moves Cairo's matrix by the negated
 * offsets. A clip stack holds device-pixel rectangles and is replayed whole after each pop. The
 * push methods create a 0 x 0 surface when none exists, the drawing methods do nothing without
 * one, and Resize discards the origins and clips. Images are drawn by wrapping a frame's memory
 * and painting each nine-grid piece. Text is laid out by Pango through TextEngine.
 */
#include "ui/render/cairo/render_context_cairo.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ui/render/bgra_pixels.h"
#include "ui/render/font.h"
#include "ui/render/image_info.h"
#include "ui/render/nine_grid.h"
#include "ui/render/render_resources.h"
#include "ui/render/cairo/text_engine.h"

namespace ui {
namespace {

// The colour comes from argb's low 24 bits only; its top byte is ignored in favour of the separate
// alpha.
void SetSourceArgb(cairo_t* cr, uint32_t argb, int alpha) {
  cairo_set_source_rgba(cr, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0,
                        alpha / 255.0);
}

// A rectangle with each corner an ellipse quarter of half the rounding.
void RoundRectPath(cairo_t* cr, const UiRect& r, int round_cx, int round_cy) {
  // The rounding values are diameters: round 10 gives a radius of 5, clamped to half the side so
  // opposite corners never overlap. A zero radius on either axis gives a plain rectangle.
  const double rx = std::min(round_cx / 2.0, r.Width() / 2.0);
  const double ry = std::min(round_cy / 2.0, r.Height() / 2.0);
  if (rx <= 0 || ry <= 0) {
    cairo_rectangle(cr, r.left, r.top, r.Width(), r.Height());
    return;
  }
  // A unit-circle arc drawn under the scale becomes an ellipse quarter. The save and restore keep
  // the scale from affecting later path points.
  auto corner = [cr, rx, ry](double cx, double cy, double from, double to) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, from, to);
    cairo_restore(cr);
  };
  cairo_new_sub_path(cr);
  // The corners go clockwise in Cairo's y-down space, from the top right, so each arc joins the
  // next with a straight edge.
  corner(r.right - rx, r.top + ry, -M_PI / 2, 0);
  corner(r.right - rx, r.bottom - ry, 0, M_PI / 2);
  corner(r.left + rx, r.bottom - ry, M_PI / 2, M_PI);
  corner(r.left + rx, r.top + ry, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

bool Meets(const UiRect& a, const UiRect& b) { return !a.Intersect(b).IsEmpty(); }

double PangoToPixels(int units) { return static_cast<double>(units) / PANGO_SCALE; }

}  // namespace

RenderContext_Cairo::RenderContext_Cairo(const IRenderResources* resources) : resources_(resources) {}

RenderContext_Cairo::~RenderContext_Cairo() {
  if (cr_) cairo_destroy(cr_);
  if (surface_) cairo_surface_destroy(surface_);
}

bool RenderContext_Cairo::Resize(int width, int height) {
  // Negative sizes are clamped to 0. A call with an unchanged size returns false and keeps the
  // pixels; true means a new, blank surface.
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (surface_ && width == width_ && height == height_) return false;
  if (cr_) cairo_destroy(cr_);
  if (surface_) cairo_surface_destroy(surface_);
  // A 0 x 0 image surface is valid in Cairo, so every size gives a usable context.
  surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cr_ = cairo_create(surface_);
  width_ = width;
  height_ = height;
  // The drawing state belongs to the old surface: start over.
  origin_ = {};
  origin_stack_.clear();
  clips_.clear();
  return true;
}

UiSize RenderContext_Cairo::GetSize() const { return {width_, height_}; }

void RenderContext_Cairo::Clear() { ClearRect({0, 0, width_, height_}); }

void RenderContext_Cairo::ClearRect(const UiRect& rect) {
  // The memory is written directly, so Cairo must be told afterwards, or it may keep using cached
  // contents.
  BgraPixels{GetBits(), GetStride(), GetSize()}.Clear(rect);
  MarkBitsDirty();
}

uint8_t* RenderContext_Cairo::GetBits() {
  if (!surface_) return nullptr;
  // Flushing puts pending Cairo drawing into memory before the caller reads it. A caller that
  // writes the memory must call MarkBitsDirty.
  cairo_surface_flush(surface_);
  return cairo_image_surface_get_data(surface_);
}

int RenderContext_Cairo::GetStride() const { return surface_ ? cairo_image_surface_get_stride(surface_) : 0; }

void RenderContext_Cairo::MarkBitsDirty() {
  if (surface_) cairo_surface_mark_dirty(surface_);
}

void RenderContext_Cairo::RestoreAlpha(const UiRect& rect, const UiRect& corner, uint8_t key_alpha) {
  BgraPixels{GetBits(), GetStride(), GetSize()}.RestoreAlpha(rect, corner, key_alpha);
  MarkBitsDirty();
}

// Clips are kept in device pixels, so popping an origin never moves them.
void RenderContext_Cairo::ApplyClip(const Clip& clip) {
  // The path is built under the identity matrix, so the device-pixel rectangle ignores the current
  // origin. cairo_clip comes after cairo_restore because restoring would drop the clip, while the
  // path is not part of the saved state and survives.
  cairo_save(cr_);
  cairo_identity_matrix(cr_);
  cairo_new_path(cr_);
  RoundRectPath(cr_, clip.rect, clip.round_cx, clip.round_cy);
  cairo_restore(cr_);
  cairo_clip(cr_);
}

void RenderContext_Cairo::ApplyClips() {
  // Cairo cannot remove a single clip, so every clip still on the stack is intersected again from
  // scratch.
  cairo_reset_clip(cr_);
  for (const Clip& clip : clips_) ApplyClip(clip);
}

void RenderContext_Cairo::PushRoundClip(const UiRect& rect, int round_cx, int round_cy) {
  if (!cr_) Resize(0, 0);
  Clip clip{rect, std::max(round_cx, 0), std::max(round_cy, 0)};
  // Moves the rectangle from origin-relative to device pixels: with an origin of (10, 5), a left
  // edge of 30 becomes 20.
  clip.rect.Offset(-origin_.x, -origin_.y);
  // An empty clip becomes a zero rectangle that clips everything out, yet it still takes a stack
  // slot for its matching PopClip.
  if (clip.rect.IsEmpty()) clip.rect = {};
  clips_.push_back(clip);
  ApplyClip(clip);
}

void RenderContext_Cairo::PushClip(const UiRect& rect) { PushRoundClip(rect, 0, 0); }

void RenderContext_Cairo::PopClip() {
  if (clips_.empty()) return;
  clips_.pop_back();
  ApplyClips();
}

void RenderContext_Cairo::PushOrigin(const UiPoint& offset) {
  if (!cr_) Resize(0, 0);
  origin_stack_.push_back(origin_);
  origin_.x += offset.x;
  origin_.y += offset.y;
  // The translation adds to the current matrix, so nested origins accumulate.
  cairo_translate(cr_, -offset.x, -offset.y);
}

void RenderContext_Cairo::PopOrigin() {
  if (origin_stack_.empty()) return;
  origin_ = origin_stack_.back();
  origin_stack_.pop_back();
  // The matrix is rebuilt from the restored origin instead of translating back, so it always
  // matches origin_.
  cairo_identity_matrix(cr_);
  cairo_translate(cr_, -origin_.x, -origin_.y);
}

void RenderContext_Cairo::FillRect(const UiRect& rect, uint32_t argb, uint8_t alpha) {
  // The colour's alpha scaled by the extra alpha: 0x80 with alpha 128 gives 128 * 128 / 255 = 64.
  // A result of 0 draws nothing.
  const int a = static_cast<int>(argb >> 24) * alpha / 255;
  if (!cr_ || a == 0 || rect.IsEmpty()) return;
  SetSourceArgb(cr_, argb, a);
  cairo_rectangle(cr_, rect.left, rect.top, rect.Width(), rect.Height());
  cairo_fill(cr_);
}

void RenderContext_Cairo::FillRect(const UiRect& rect, const std::u16string& color_name, uint8_t alpha) {
  // The name is resolved through the resources. Without a name or without resources, nothing is
  // drawn.
  if (color_name.empty() || !resources_) return;
  FillRect(rect, resources_->ColorByName(color_name), alpha);
}

void RenderContext_Cairo::DrawLine(const UiPoint& from, const UiPoint& to, int pen_width, uint32_t argb) {
  const int a = static_cast<int>(argb >> 24);
  if (!cr_ || a == 0 || pen_width < 1) return;
  // An odd pen is centred on a pixel row or column (half a pixel across the
  // line); along the line it covers [from, to).
  const double half = (pen_width % 2) ? 0.5 : 0.0;
  double dx = half, dy = half;
  // The shift is applied only across the line. A vertical one-pixel line from (3, 0) to (3, 10) is
  // stroked at x 3.5, covering column 3 from row 0 up to row 10, with butt caps.
  if (from.x == to.x) dy = 0;
  if (from.y == to.y) dx = 0;
  SetSourceArgb(cr_, argb, a);
  cairo_set_line_width(cr_, pen_width);
  cairo_set_line_cap(cr_, CAIRO_LINE_CAP_BUTT);
  cairo_move_to(cr_, from.x + dx, from.y + dy);
  cairo_line_to(cr_, to.x + dx, to.y + dy);
  cairo_stroke(cr_);
}

void RenderContext_Cairo::DrawRect(const UiRect& rect, int pen_width, uint32_t argb) {
  const int a = static_cast<int>(argb >> 24);
  if (!cr_ || a == 0 || pen_width < 1) return;
  // An odd pen gets the same half-pixel shift on both axes, so a one-pixel border lands on whole
  // pixel columns and rows.
  const double half = (pen_width % 2) ? 0.5 : 0.0;
  SetSourceArgb(cr_, argb, a);
  cairo_set_line_width(cr_, pen_width);
  cairo_set_line_join(cr_, CAIRO_LINE_JOIN_MITER);
  cairo_rectangle(cr_, rect.left + half, rect.top + half, rect.Width(), rect.Height());
  cairo_stroke(cr_);
}

void RenderContext_Cairo::DrawPiece(cairo_surface_t* picture, const UiRect& src, const UiRect& dst,
                                    double opacity) {
  if (src.IsEmpty() || dst.IsEmpty()) return;
  // A sub-surface with padded edges: stretching never samples the
  // neighbouring piece of the picture.
  cairo_surface_t* piece = cairo_surface_create_for_rectangle(picture, src.left, src.top, src.Width(), src.Height());
  cairo_save(cr_);
  cairo_rectangle(cr_, dst.left, dst.top, dst.Width(), dst.Height());
  cairo_clip(cr_);
  cairo_translate(cr_, dst.left, dst.top);
  // Maps the source piece onto the destination rectangle. The clip keeps the padded edges from
  // drawing outside it.
  cairo_scale(cr_, static_cast<double>(dst.Width()) / src.Width(), static_cast<double>(dst.Height()) / src.Height());
  cairo_set_source_surface(cr_, piece, 0, 0);
  cairo_pattern_set_extend(cairo_get_source(cr_), CAIRO_EXTEND_PAD);
  // An unscaled piece uses nearest sampling, so its pixels are copied exactly instead of through
  // the default filter.
  if (dst.Width() == src.Width() && dst.Height() == src.Height())
    cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_NEAREST);
  if (opacity >= 1.0)
    cairo_paint(cr_);
  else
    cairo_paint_with_alpha(cr_, opacity);
  // Restoring releases the source pattern set inside the save, and then the sub-surface is
  // destroyed.
  cairo_restore(cr_);
  cairo_surface_destroy(piece);
}

void RenderContext_Cairo::DrawImage(const UiRect& paint_rect, const ImageFrame* frame, bool /*has_alpha*/,
                                    const UiRect& dest, const UiRect& source, const UiRect& corner, uint8_t fade,
                                    bool xtiled, bool ytiled) {
  // Nothing is drawn when the picture is fully faded, missing, or its destination lies outside the
  // area being painted.
  if (!cr_ || !frame || fade == 0 || !Meets(dest, paint_rect)) return;
  // The source rectangle is cut to the frame, so pieces never read outside its pixels.
  const UiRect src = source.Intersect({0, 0, frame->width(), frame->height()});
  if (src.IsEmpty()) return;
  // Corner insets are given in source pixels. The destination insets pass through the resources'
  // ScaleInsets when there are resources, and are used unchanged otherwise.
  const UiRect dc = resources_ ? resources_->ScaleInsets(corner) : corner;  // destination insets
  const UiRect& sc = corner;                                          // source insets
  const double opacity = fade / 255.0;
  // The frame's memory is already Cairo's ARGB32 layout: wrap it, copy nothing.
  cairo_surface_t* picture =
      cairo_image_surface_create_for_data(const_cast<uint8_t*>(frame->data()), CAIRO_FORMAT_ARGB32, frame->width(),
                                          frame->height(), frame->stride());
  if (cairo_surface_status(picture) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(picture);
    return;
  }

  // Each source-and-destination pair of the nine-grid is painted separately with the same opacity.
  ForEachNineGridPiece(paint_rect, src, dest, sc, dc, xtiled, ytiled,
                       [&](const UiRect& from, const UiRect& to) { DrawPiece(picture, from, to, opacity); });
  // Only the wrapper is destroyed; the frame still owns its memory.
  cairo_surface_destroy(picture);
}

const Font* RenderContext_Cairo::FontByIndex(int index) const {
  return resources_ ? resources_->FontByIndex(index) : nullptr;
}

void RenderContext_Cairo::DrawText(const UiRect& rect, const std::u16string& text, uint32_t argb, int font_index,
                                   uint32_t format, uint8_t alpha, bool line_limit) {
  DrawText(rect, text, argb, FontByIndex(font_index), format, alpha, line_limit);
}

UiRect RenderContext_Cairo::MeasureText(const std::u16string& text, int font_index, uint32_t format,
                                        int width_limit) {
  return MeasureText(text, FontByIndex(font_index), format, width_limit);
}

void RenderContext_Cairo::DrawText(const UiRect& rect, const std::u16string& text, uint32_t argb, const Font* font,
                                   uint32_t format, uint8_t alpha, bool line_limit) {
  if (!cr_ || text.empty()) return;
  int a = static_cast<int>(argb >> 24) * alpha / 255;
  if (a == 0) return;
  if (a == 255) a = 254;
  // A missing font falls back to the default font, so text is always laid out.
  if (!font) font = &Font::Default();
  const TextEngine& engine = TextEngine::Get();
  const bool single_line = format & kTextSingleLine;
  const bool ellipsis = format & kTextEndEllipsis;
  const int width = rect.Width();
  const int height = rect.Height();

  PangoLayout* layout = engine.NewLayout(text, *font, single_line);
  // Horizontal centre wins over right.
  const int h_align = (format & kTextCenter) ? 1 : (format & kTextRight) ? 2 : 0;
  if (single_line) {
    // One line, placed by hand; cut with an ellipsis to the rectangle's width.
    if (ellipsis && width > 0) {
      pango_layout_set_width(layout, width * PANGO_SCALE);
      pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
    }
  } else if (width > 0) {
    // With a width, Pango wraps at words, or at characters inside long words, and aligns each line
    // itself.
    pango_layout_set_width(layout, width * PANGO_SCALE);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    pango_layout_set_alignment(layout, h_align == 1   ? PANGO_ALIGN_CENTER
                                       : h_align == 2 ? PANGO_ALIGN_RIGHT
                                                      : PANGO_ALIGN_LEFT);
    if (ellipsis) {
      // The last line that fits ends with the ellipsis.
      pango_layout_set_height(layout, std::max(height, 1) * PANGO_SCALE);
      pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
    }
  }

  PangoRectangle logical;
  pango_layout_get_extents(layout, nullptr, &logical);
  double text_width = PangoToPixels(logical.width);
  double text_height = PangoToPixels(logical.height);
  if (line_limit) {
    // Only lines that fit whole are shown; they are what gets placed.
    double shown = 0;
    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    do {
      PangoRectangle line;
      pango_layout_iter_get_line_extents(iter, nullptr, &line);
      const double bottom = PangoToPixels(line.y + line.height);
      if (bottom > height) break;
      shown = bottom;
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
    text_height = shown;
    if (shown <= 0) {
      g_object_unref(layout);
      return;
    }
  }

  double x = rect.left;
  // Only here is the text placed by hand, because Pango aligns wrapped text itself. Subtracting
  // logical.x puts the logical rectangle's left edge at x.
  if (single_line || width <= 0) {
    if (h_align == 1)
      x += (width - text_width) / 2;
    else if (h_align == 2)
      x += width - text_width;
    x -= PangoToPixels(logical.x);
  }
  double y = rect.top;
  if (format & kTextVCenter) {
    // For example, a height of 30 and a text height of 16 put the text 7 pixels down.
    y += (height - text_height) / 2;
    // Fonts with the face kSimSunFontFace move one more pixel down, but only when the rectangle is
    // at least 2 pixels taller than the font size.
    if (font->face() == kSimSunFontFace && height >= font->pixel_size() + 2) y += 1;
  } else if (format & kTextBottom) {
    y += height - text_height;
  }

  // Whole pixels keep glyphs crisp and placement predictable.
  x = std::round(x);
  y = std::round(y);
  cairo_save(cr_);
  if (!(format & kTextNoClip)) {
    cairo_rectangle(cr_, rect.left, rect.top, width, height);
    cairo_clip(cr_);
  }
  if (line_limit) {  // hides what lies below the last whole line
    // Very wide so that only the vertical extent is cut, from the text's top to the bottom of the
    // last whole line, rounded up.
    cairo_rectangle(cr_, rect.left - 0x10000, y, 0x20000 + width, std::ceil(text_height));
    cairo_clip(cr_);
  }
  SetSourceArgb(cr_, argb, a);
  cairo_move_to(cr_, x, y);
  pango_cairo_show_layout(cr_, layout);
  cairo_restore(cr_);
  g_object_unref(layout);
}

UiRect RenderContext_Cairo::MeasureText(const std::u16string& text, const Font* font, uint32_t format,
                                        int width_limit) {
  // Empty text still measures 1 x 1.
  if (text.empty()) return {0, 0, 1, 1};
  if (!font) font = &Font::Default();
  const TextEngine& engine = TextEngine::Get();
  const bool single_line = format & kTextSingleLine;
  PangoLayout* layout = engine.NewLayout(text, *font, single_line);
  // -1 and 0 both leave the area unbounded.
  const bool bounded = width_limit > 0;
  if (bounded && !single_line) {
    pango_layout_set_width(layout, width_limit * PANGO_SCALE);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  }
  PangoRectangle logical;
  pango_layout_get_extents(layout, nullptr, &logical);
  g_object_unref(layout);
  double width = PangoToPixels(logical.width);
  double height = PangoToPixels(logical.height);
  if (bounded) width = std::min(width, static_cast<double>(width_limit));
  // Single-line heights are capped at the engine's sample line height unless width_limit is -1, so
  // in this case 0 and -1 differ.
  if (single_line && width_limit != -1) height = std::min(height, engine.SampleLineHeight(*font));
  // One pixel is added and the fraction dropped: a width of 20.3 gives 21.
  return {0, 0, static_cast<int>(width + 1), static_cast<int>(height + 1)};
}

void RenderContext_Cairo::AlphaBlend(const IRenderContext& source, const UiPoint& place, uint8_t alpha) {
  // Only another Cairo context can be blended. Any other source is ignored.
  const auto* cairo_source = dynamic_cast<const RenderContext_Cairo*>(&source);
  if (!cr_ || !cairo_source || !cairo_source->surface_ || alpha == 0) return;
  const UiSize size = cairo_source->GetSize();
  if (size.cx <= 0 || size.cy <= 0) return;
  // Flushing puts the source's pending drawing into its memory before it is read.
  cairo_surface_flush(cairo_source->surface_);
  cairo_save(cr_);
  cairo_rectangle(cr_, place.x, place.y, size.cx, size.cy);
  cairo_clip(cr_);
  cairo_set_source_surface(cr_, cairo_source->surface_, place.x, place.y);
  // Nearest sampling copies the pixels exactly at whole-pixel places. The clip limits the paint to
  // the source's own rectangle.
  cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_NEAREST);
  if (alpha == 255)
    cairo_paint(cr_);
  else
    cairo_paint_with_alpha(cr_, alpha / 255.0);
  cairo_restore(cr_);
}

}  // namespace ui
