/*
 * Lays out UTF-16 text with Pango for an editable text control and answers the editor's questions
 * about it: caret and selection geometry, hit testing, and cursor, word and line movement. Set
 * turns the text into a UTF-8 display string and builds tables from UTF-16 indices to code points
 * and from code points to display bytes. Each query turns an index into a byte, asks the Pango
 * layout, and turns the byte back into an index. Set creates the layout, so it must run before any
 * other method. Draw paints the selection and recoloured selected text only on a Cairo render
 * context.
 */
#include "ui/render/text_layout.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

#include "ui/render/font.h"
#include "ui/render/render_context_cairo.h"
#include "ui/render/text_engine.h"

namespace ui {
namespace {

// Pango units to whole pixels, rounding down or up: with PANGO_SCALE 1024, 1536 units give 1 and
// 2.
int ToPixels(int units) { return static_cast<int>(std::floor(static_cast<double>(units) / PANGO_SCALE)); }
int ToPixelsUp(int units) { return static_cast<int>(std::ceil(static_cast<double>(units) / PANGO_SCALE)); }

// Encodes one code point as 1 to 4 UTF-8 bytes, chosen by its range: U+00E9 is below 0x800, so it
// becomes C3 A9.
void AppendUtf8(char32_t cp, std::string& out) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

}  // namespace

// Holds the layout and the index tables; cp_byte grows strictly with k, which lets CodePointOfByte
// binary-search it.
struct TextLayout::Impl {
  PangoLayout* layout = nullptr;
  // Selection colouring last applied (changing attributes lays the text out again).
  int colour_from = -1;
  int colour_to = -1;
  uint32_t colour = 0;
  // Per code point k (count + 1 entries): its first UTF-16 index and display byte.
  std::vector<uint32_t> cp_index;
  std::vector<int> cp_byte;
  std::vector<uint32_t> cp_of_index;  // code point at each UTF-16 index (length + 1)
  bool underline = false;

  // Drops this object's reference to the layout, if Set ever created one.
  ~Impl() {
    if (layout) g_object_unref(layout);
  }
  // One entry per code point plus one for the end; valid until the layout changes.
  const PangoLogAttr* Attrs() const {
    int count = 0;
    return pango_layout_get_log_attrs_readonly(layout, &count);
  }
  // upper_bound finds the first code point starting after `byte`, and the one before it holds the
  // byte. For "a测试", cp_byte is {0, 1, 4, 7}, so byte 5 gives code point 2 and byte 7 gives the
  // end entry 3.
  size_t CodePointOfByte(int byte) const {
    auto it = std::upper_bound(cp_byte.begin(), cp_byte.end(), byte);
    return it == cp_byte.begin() ? 0 : static_cast<size_t>(it - cp_byte.begin() - 1);
  }
};

TextLayout::TextLayout() : impl_(std::make_unique<Impl>()) {}
TextLayout::~TextLayout() = default;

// For "a😀" (3 UTF-16 units) this leaves cp_of_index {0, 1, 1, 2}, cp_index {0, 1, 3} and cp_byte
// {0, 1, 5}.
void TextLayout::Set(std::u16string_view text, const TextLayoutOptions& options) {
  Impl& im = *impl_;
  length_ = text.size();
  im.cp_index.clear();
  im.cp_byte.clear();
  // One slot past the text, so index length_ maps to the end entry.
  im.cp_of_index.assign(length_ + 1, 0);
  std::string display;
  display.reserve(text.size() + text.size() / 2);
  for (size_t i = 0; i < text.size();) {
    char32_t cp = text[i];
    size_t units = 1;
    // A high surrogate followed by a low one joins into one code point: D83D DE00 gives 0x10000 +
    // (0x3D << 10) + 0x200 = 0x1F600.
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      units = 2;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;  // an unpaired surrogate
    }
    const uint32_t k = static_cast<uint32_t>(im.cp_index.size());
    // Both units of a pair map to the same code point, so an index inside a pair resolves to the
    // pair's start.
    for (size_t u = 0; u < units; ++u) im.cp_of_index[i + u] = k;
    im.cp_index.push_back(static_cast<uint32_t>(i));
    // Recorded before appending, so this is the first display byte of code point k.
    im.cp_byte.push_back(static_cast<int>(display.size()));
    // The tables are built from the real text above, so indices keep their meaning although each
    // masked character takes 3 display bytes.
    if (options.password) {
      cp = 0x2022;
    } else if (!options.multi_line && (cp == '\r' || cp == '\n')) {
      cp = ' ';
    } else if (cp == 0) {
      cp = 0xFFFD;  // Pango stops at a NUL
    }
    AppendUtf8(cp, display);
    i += units;
  }
  // The end entry: index length_ maps to the code point count, whose byte is the display string's
  // length.
  im.cp_of_index[length_] = static_cast<uint32_t>(im.cp_index.size());
  im.cp_index.push_back(static_cast<uint32_t>(length_));
  im.cp_byte.push_back(static_cast<int>(display.size()));

  const Font& font = options.font ? *options.font : Font::Default();
  // The layout is created on the first Set and reused afterwards.
  if (!im.layout) im.layout = pango_layout_new(TextEngine::Get().context());
  pango_layout_set_font_description(im.layout, font.impl().description);
  pango_layout_set_attributes(im.layout, nullptr);
  im.underline = font.underline();
  // Without a positive width in multi-line mode, -1 leaves lines unlimited.
  const bool wrap = options.multi_line && options.wrap_width > 0;
  pango_layout_set_width(im.layout, wrap ? options.wrap_width * PANGO_SCALE : -1);
  // Breaks at word boundaries, and inside a word only when the word alone does not fit.
  pango_layout_set_wrap(im.layout, PANGO_WRAP_WORD_CHAR);
  pango_layout_set_single_paragraph_mode(im.layout, !options.multi_line);
  // align 1 centres, 2 aligns right, and any other value aligns left.
  pango_layout_set_alignment(im.layout, options.align == 1   ? PANGO_ALIGN_CENTER
                                        : options.align == 2 ? PANGO_ALIGN_RIGHT
                                                             : PANGO_ALIGN_LEFT);
  pango_layout_set_text(im.layout, display.data(), static_cast<int>(display.size()));
  ApplyAttributes(-1, -1, 0);
}

// Rebuilds the attribute list: underline over the whole text when the font has it, and the colour
// on display bytes [from_byte, to_byte) when that range is not empty.
void TextLayout::ApplyAttributes(int from_byte, int to_byte, uint32_t argb) const {
  Impl& im = *impl_;
  if (from_byte == im.colour_from && to_byte == im.colour_to && argb == im.colour) return;
  im.colour_from = from_byte;
  im.colour_to = to_byte;
  im.colour = argb;
  PangoAttrList* list = pango_attr_list_new();
  if (im.underline) pango_attr_list_insert(list, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
  if (from_byte < to_byte) {
    // Scales an 8-bit channel to Pango's 16 bits: 0xFF * 257 = 0xFFFF. The alpha byte is not used.
    auto channel = [argb](int shift) { return static_cast<guint16>(((argb >> shift) & 0xFF) * 257); };
    PangoAttribute* colour = pango_attr_foreground_new(channel(16), channel(8), channel(0));
    colour->start_index = static_cast<guint>(from_byte);
    colour->end_index = static_cast<guint>(to_byte);
    pango_attr_list_insert(list, colour);
  }
  pango_layout_set_attributes(im.layout, list);
  pango_attr_list_unref(list);
}

// Clamps past-the-end indices to the end; an index inside a surrogate pair gives the pair's first
// byte.
int TextLayout::ByteOf(size_t index) const {
  index = std::min(index, length_);
  return impl_->cp_byte[impl_->cp_of_index[index]];
}

size_t TextLayout::IndexOf(int byte) const { return impl_->cp_index[impl_->CodePointOfByte(byte)]; }

// The width reaches the logical right edge and adds any overhang left of 0. With x = -2048 and
// width 40960, the right edge is 38 pixels, plus 2 gives 40.
UiSize TextLayout::NaturalSize() const {
  PangoRectangle logical;
  pango_layout_get_extents(impl_->layout, nullptr, &logical);
  return {ToPixelsUp(logical.x + logical.width) - std::min(0, ToPixels(logical.x)), ToPixelsUp(logical.height)};
}

int TextLayout::LineCount() const { return pango_layout_get_line_count(impl_->layout); }

// Only the first line is measured.
int TextLayout::LineHeight() const {
  PangoRectangle logical;
  pango_layout_line_get_extents(pango_layout_get_line_readonly(impl_->layout, 0), nullptr, &logical);
  return ToPixelsUp(logical.height);
}

// A zero-width rectangle at the strong cursor's x, covering the line's height.
UiRect TextLayout::CaretRect(size_t index) const {
  PangoRectangle strong;
  pango_layout_get_cursor_pos(impl_->layout, ByteOf(index), &strong, nullptr);
  const int x = ToPixels(strong.x);
  return {x, ToPixels(strong.y), x, ToPixelsUp(strong.y + strong.height)};
}

// A non-zero `trailing` means the point falls in the character's later half, so the index moves
// past it, clamped to the end entry.
size_t TextLayout::HitTest(UiPoint point) const {
  int byte = 0;
  int trailing = 0;
  pango_layout_xy_to_index(impl_->layout, point.x * PANGO_SCALE, point.y * PANGO_SCALE, &byte, &trailing);
  const size_t cp = std::min(impl_->CodePointOfByte(byte) + static_cast<size_t>(trailing),
                             impl_->cp_index.size() - 1);
  return impl_->cp_index[cp];
}

// The log attributes have one entry per display code point, and each text code point yields
// exactly one, so k indexes both. The search starts one past the current code point and stops at
// the end entry.
size_t TextLayout::NextCursor(size_t index) const {
  const Impl& im = *impl_;
  const PangoLogAttr* attrs = im.Attrs();
  size_t k = im.cp_of_index[std::min(index, length_)] + 1;
  const size_t last = im.cp_index.size() - 1;
  while (k < last && !attrs[k].is_cursor_position) ++k;
  return im.cp_index[std::min(k, last)];
}

// The search starts one before the current code point and falls back to 0.
size_t TextLayout::PrevCursor(size_t index) const {
  const Impl& im = *impl_;
  const PangoLogAttr* attrs = im.Attrs();
  size_t k = im.cp_of_index[std::min(index, length_)];
  if (k == 0) return 0;
  --k;
  while (k > 0 && !attrs[k].is_cursor_position) --k;
  return im.cp_index[k];
}

size_t TextLayout::MoveVisually(size_t index, bool right) const {
  int byte = 0;
  int trailing = 0;
  // Moves the strong cursor in visual order, so in right-to-left runs "right" can lower the index.
  pango_layout_move_cursor_visually(impl_->layout, TRUE, ByteOf(index), 0, right ? 1 : -1, &byte, &trailing);
  // Pango reports moving before the start as -1 and past the end as G_MAXINT.
  if (byte < 0 || byte == G_MAXINT) return index;  // already at an end
  const size_t cp = std::min(impl_->CodePointOfByte(byte) + static_cast<size_t>(trailing),
                             impl_->cp_index.size() - 1);
  return impl_->cp_index[cp];
}

size_t TextLayout::NextWordEnd(size_t index) const {
  const Impl& im = *impl_;
  const PangoLogAttr* attrs = im.Attrs();
  const size_t last = im.cp_index.size() - 1;
  size_t k = im.cp_of_index[std::min(index, length_)] + 1;
  while (k < last && !attrs[k].is_word_end) ++k;
  return im.cp_index[std::min(k, last)];
}

size_t TextLayout::PrevWordStart(size_t index) const {
  const Impl& im = *impl_;
  const PangoLogAttr* attrs = im.Attrs();
  size_t k = im.cp_of_index[std::min(index, length_)];
  if (k == 0) return 0;
  --k;
  while (k > 0 && !attrs[k].is_word_start) --k;
  return im.cp_index[k];
}

// For "ab cd" at index 2 (the blank, a word end), `inside` fails, so k steps back to 1. That is
// inside "ab", so start = PrevWordStart(1) = 0 and end = NextWordEnd(0) = 2.
void TextLayout::WordAt(size_t index, size_t* start, size_t* end) const {
  const Impl& im = *impl_;
  const PangoLogAttr* attrs = im.Attrs();
  size_t k = im.cp_of_index[std::min(index, length_)];
  // Inside a word when the nearest boundary before is a start, not an end.
  auto inside = [&](size_t at) {
    if (attrs[at].is_word_start) return true;
    for (size_t j = at; j-- > 0;) {
      if (attrs[j].is_word_end && !attrs[j].is_word_start) return false;
      if (attrs[j].is_word_start) return !attrs[at].is_word_end;
    }
    return false;
  };
  // A click right after a word's last character takes that word.
  if (!inside(k) && k > 0 && attrs[k].is_word_end) --k;
  if (!inside(k)) {
    *start = *end = im.cp_index[k];
    return;
  }
  *start = attrs[k].is_word_start ? im.cp_index[k] : PrevWordStart(im.cp_index[k]);
  *end = NextWordEnd(*start);
}

// The line holding the index's byte, and its first byte mapped back to an index.
size_t TextLayout::LineStart(size_t index) const {
  int line = 0;
  pango_layout_index_to_line_x(impl_->layout, ByteOf(index), 0, &line, nullptr);
  return IndexOf(pango_layout_get_line_readonly(impl_->layout, line)->start_index);
}

size_t TextLayout::LineEnd(size_t index) const {
  int line = 0;
  pango_layout_index_to_line_x(impl_->layout, ByteOf(index), 0, &line, nullptr);
  const PangoLayoutLine* l = pango_layout_get_line_readonly(impl_->layout, line);
  // A line's length includes its trailing blank or break, so it can reach the next line's start.
  const int end = l->start_index + l->length;
  if (line + 1 < LineCount()) {
    // A wrapped line ends where the next begins; stop before its last break
    // (the blank a wrap happened at, or the line break itself).
    const int next = pango_layout_get_line_readonly(impl_->layout, line + 1)->start_index;
    if (end >= next) return PrevCursor(IndexOf(next));
  }
  return IndexOf(end);
}

// Past the first or last line the result is the text's start or end. Otherwise Pango is probed at
// x and the target line's vertical middle.
size_t TextLayout::MoveLines(size_t index, int lines, int x) const {
  int line = 0;
  pango_layout_index_to_line_x(impl_->layout, ByteOf(index), 0, &line, nullptr);
  const int target = line + lines;
  if (target < 0) return 0;
  if (target >= LineCount()) return length_;
  PangoLayoutIter* iter = pango_layout_get_iter(impl_->layout);
  for (int i = 0; i < target; ++i) pango_layout_iter_next_line(iter);
  PangoRectangle extents;
  pango_layout_iter_get_line_extents(iter, nullptr, &extents);
  pango_layout_iter_free(iter);
  int byte = 0;
  int trailing = 0;
  pango_layout_xy_to_index(impl_->layout, x * PANGO_SCALE, extents.y + extents.height / 2, &byte, &trailing);
  const size_t cp = std::min(impl_->CodePointOfByte(byte) + static_cast<size_t>(trailing),
                             impl_->cp_index.size() - 1);
  return impl_->cp_index[cp];
}

// Rectangles are in layout pixels, rounded outwards, one per x range on each line the selection
// meets.
std::vector<UiRect> TextLayout::SelectionRects(size_t from, size_t to) const {
  std::vector<UiRect> rects;
  if (from >= to) return rects;
  const int from_byte = ByteOf(from);
  const int to_byte = ByteOf(to);
  PangoLayoutIter* iter = pango_layout_get_iter(impl_->layout);
  do {
    PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter);
    const int start = line->start_index;
    const int end = start + line->length;
    int y0 = 0;
    int y1 = 0;
    pango_layout_iter_get_line_yrange(iter, &y0, &y1);
    if (to_byte <= start && !(to_byte == start && from_byte < start)) break;
    // This line ends before the selection starts.
    if (from_byte > end) continue;
    int* ranges = nullptr;
    int count = 0;
    pango_layout_line_get_x_ranges(line, std::max(from_byte, start), std::min(to_byte, end), &ranges, &count);
    PangoRectangle line_extents;
    pango_layout_iter_get_line_extents(iter, nullptr, &line_extents);
    for (int i = 0; i < count; ++i) {
      int left = ToPixels(ranges[2 * i]);
      int right = ToPixelsUp(ranges[2 * i + 1]);
      // A selected line break shows as a little room after the line.
      if (to_byte > end && i == count - 1) right = std::max(right, left + 4);
      if (right > left) rects.push_back({left, ToPixels(y0), right, ToPixelsUp(y1)});
    }
    // A line the selection crosses but which has no selected range gets a 4-pixel block after its
    // right end.
    if (count == 0 && to_byte > end) {
      const int x = ToPixels(line_extents.x + line_extents.width);
      rects.push_back({x, ToPixels(y0), x + 4, ToPixelsUp(y1)});
    }
    // The ranges were allocated by Pango and must be freed with g_free.
    g_free(ranges);
  } while (pango_layout_iter_next_line(iter));
  pango_layout_iter_free(iter);
  return rects;
}

void TextLayout::Draw(IRenderContext* render, UiPoint origin, uint32_t argb, size_t sel_from, size_t sel_to,
                      uint32_t selection_argb, uint32_t selected_argb) const {
  // Only a Cairo context with a live cairo_t can show a Pango layout; any other context draws
  // nothing.
  auto* cairo_render = dynamic_cast<RenderContext_Cairo*>(render);
  if (!cairo_render || !cairo_render->cairo()) return;
  cairo_t* cr = cairo_render->cairo();
  const bool selected = sel_from < sel_to;
  if (selected && selection_argb) {
    // The selection background goes under the text, moved from layout coordinates to the origin.
    for (UiRect r : SelectionRects(sel_from, sel_to)) {
      r.Offset(origin.x, origin.y);
      render->FillRect(r, selection_argb);
    }
  }
  if (selected && selected_argb) {
    ApplyAttributes(ByteOf(sel_from), ByteOf(sel_to), selected_argb);
  } else {
    ApplyAttributes(-1, -1, 0);
  }
  // Save and restore keep the source colour and current point from reaching later drawing.
  cairo_save(cr);
  cairo_set_source_rgba(cr, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0,
                        std::min(254u, argb >> 24) / 255.0);
  // pango_cairo_show_layout draws with the layout's top-left at the current point.
  cairo_move_to(cr, origin.x, origin.y);
  pango_cairo_show_layout(cr, impl_->layout);
  cairo_restore(cr);
}

}  // namespace ui
