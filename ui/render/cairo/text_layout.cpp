/*
 * Lays out an editable text as a list of paragraphs, each with its own Pango layout made from a
 * display string, and answers caret, hit, selection and line questions. Each answer converts
 * between whole-text UTF-16 indexes, paragraph-local indexes, code points and display bytes. Set
 * splits the text, keeps unchanged paragraphs, builds the rest and stacks them by running start,
 * top and first line; most queries Locate the paragraph first and then ask its layout. Layouts are
 * made lazily by Paragraph::Layout and stamped with a use counter, and Set keeps only the
 * kLiveLayouts most recently used. Draw fills selection rects through the render context, then
 * shows the visible paragraphs on its Cairo context with the selected bytes recoloured.
 */
#include "ui/render/text_layout.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

#include "platform/utf.h"
#include "ui/render/font.h"
#include "ui/render/paragraph_list.h"
#include "ui/render/cairo/render_context_cairo.h"
#include "ui/render/cairo/text_engine.h"

namespace ui {
namespace {

// Converts Pango units to whole pixels, rounding down or up; with PANGO_SCALE 1024, 1500 units
// gives 1 from ToPixels and 2 from ToPixelsUp, and -100 gives -1 from ToPixels.
int ToPixels(int units) { return static_cast<int>(std::floor(static_cast<double>(units) / PANGO_SCALE)); }
int ToPixelsUp(int units) { return static_cast<int>(std::ceil(static_cast<double>(units) / PANGO_SCALE)); }

// Paragraph layouts kept alive at most (the text of a few screens); the
// others are made again when a position in them is asked for or drawn.
constexpr size_t kLiveLayouts = 128;

// Compares every option that Build bakes into a paragraph (font pointer, wrapping, wrap width,
// alignment, password); the text itself is not part of the comparison.
bool SameLook(const TextLayoutOptions& a, const TextLayoutOptions& b) {
  return a.font == b.font && a.multi_line == b.multi_line && a.wrap_width == b.wrap_width && a.align == b.align &&
         a.password == b.password;
}

}  // namespace

// One paragraph (the whole text of a single-line field): its own Pango layout
// and the maps between its UTF-16 indexes, code points and display bytes.
struct TextLayout::Paragraph {
  std::u16string text;  // without the line break that ends it
  // start, top and first_line are reassigned by Set on every call, so a kept paragraph follows
  // edits made in paragraphs above it.
  size_t start = 0;     // index of its first unit in the whole text
  int top = 0;          // Pango units from the layout's top
  int height = 0;       // Pango units
  int width_px = 0;
  int first_line = 0;
  int line_count = 1;
  // Made on demand and dropped when many paragraphs are out of use (see
  // kLiveLayouts); what it is made from is kept.
  mutable PangoLayout* layout_ = nullptr;
  // Stamp taken from the counter in Layout; Set drops the layouts with the smallest stamps.
  mutable uint64_t last_used = 0;
  std::string display;
  PangoFontDescription* font = nullptr;  // a copy, so it outlives any font table
  int wrap_width = -1;                   // Pango units, -1: no wrapping
  PangoAlignment alignment = PANGO_ALIGN_LEFT;
  // Per code point k (count + 1 entries): its first UTF-16 index and display byte.
  std::vector<uint32_t> cp_index;
  std::vector<int> cp_byte;
  std::vector<uint32_t> cp_of_index;  // code point at each UTF-16 index (size + 1)
  bool underline = false;
  // Selection colouring last applied (changing attributes lays the text out again).
  mutable int colour_from = -2;
  // The value -2 never equals a real request (-1 means no colour), so the first ApplyAttributes
  // after a layout is made always installs an attribute list.
  mutable int colour_to = -2;
  mutable uint32_t colour = 0;

  // Releases the lazily made layout and the copied font description, both owned by the paragraph.
  ~Paragraph() {
    Drop();
    if (font) pango_font_description_free(font);
  }

  PangoLayout* Layout() const {
    static uint64_t clock = 0;  // UI thread only
    // Every call advances the counter and restamps the paragraph, even when the layout already
    // exists, so pruning in Set spares whatever was asked for last.
    last_used = ++clock;
    if (!layout_) {
      layout_ = pango_layout_new(TextEngine::Get().context());
      pango_layout_set_font_description(layout_, font);
      pango_layout_set_width(layout_, wrap_width);
      pango_layout_set_wrap(layout_, PANGO_WRAP_WORD_CHAR);
      pango_layout_set_single_paragraph_mode(layout_, TRUE);
      pango_layout_set_alignment(layout_, alignment);
      pango_layout_set_text(layout_, display.data(), static_cast<int>(display.size()));
      // A new layout carries no attributes, so the cache is reset before underline alone is
      // applied.
      colour_from = colour_to = -2;  // none applied yet
      ApplyAttributes(-1, -1, 0);
    }
    return layout_;
  }
  bool HasLayout() const { return layout_ != nullptr; }
  void Drop() const {
    if (layout_) g_object_unref(layout_);
    layout_ = nullptr;
  }

  size_t length() const { return text.size(); }
  // Position of the end entry in cp_index, which equals the number of code points.
  size_t last_cp() const { return cp_index.size() - 1; }
  // One entry per code point plus one for the end; valid until the layout changes.
  const PangoLogAttr* Attrs() const {
    int count = 0;
    return pango_layout_get_log_attrs_readonly(Layout(), &count);
  }
  // Indexes past the end clamp to the end entry; both units of a surrogate pair map to the same
  // code point, so ByteOf gives the same byte for either half.
  size_t CpOf(size_t local) const { return cp_of_index[std::min(local, length())]; }
  // The marks the caret and word moves read (see paragraph_list.h).
  bool IsCursorStop(size_t k) const { return Attrs()[k].is_cursor_position; }
  bool IsWordStart(size_t k) const { return Attrs()[k].is_word_start; }
  bool IsWordEnd(size_t k) const { return Attrs()[k].is_word_end; }
  int ByteOf(size_t local) const { return cp_byte[CpOf(local)]; }
  // Finds the last code point whose first byte is at or before byte: with cp_byte {0, 1, 5, 6},
  // byte 3 gives 1 and byte 9 gives 3, the end entry; a byte before 0 gives 0.
  size_t CodePointOfByte(int byte) const {
    auto it = std::upper_bound(cp_byte.begin(), cp_byte.end(), byte);
    return it == cp_byte.begin() ? 0 : static_cast<size_t>(it - cp_byte.begin() - 1);
  }
  size_t IndexOfByte(int byte) const { return cp_index[CodePointOfByte(byte)]; }
  // A Pango position (byte and trailing characters) as a local index.
  size_t IndexOfHit(int byte, int trailing) const {
    // Pango reports a trailing edge as a count of characters to add to the hit one; the sum is
    // clamped to the end entry so it never runs past the paragraph.
    return cp_index[std::min(CodePointOfByte(byte) + static_cast<size_t>(trailing), last_cp())];
  }

  // Builds the maps and the display string, then measures. For u"a😀b" (four units) cp_index is {0,
  // 1, 3, 4}, cp_of_index is {0, 1, 1, 2, 3} and cp_byte is {0, 1, 5, 6}; with password set, every
  // code point shows as a 3-byte bullet, giving cp_byte {0, 3, 6, 9}.
  void Build(std::u16string_view source, const TextLayoutOptions& options) {
    text.assign(source);
    cp_index.clear();
    cp_byte.clear();
    cp_of_index.assign(text.size() + 1, 0);
    display.clear();
    display.reserve(text.size() + text.size() / 2);
    for (size_t i = 0; i < text.size();) {
      char32_t cp = text[i];
      size_t units = 1;
      // A high surrogate followed by a low one forms one code point of two units: 0xD83D 0xDE00
      // gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
        cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
        units = 2;
      } else if (cp >= 0xD800 && cp <= 0xDFFF) {
        cp = 0xFFFD;  // an unpaired surrogate
      }
      const uint32_t k = static_cast<uint32_t>(cp_index.size());
      for (size_t u = 0; u < units; ++u) cp_of_index[i + u] = k;
      cp_index.push_back(static_cast<uint32_t>(i));
      cp_byte.push_back(static_cast<int>(display.size()));
      // The maps above already hold the real positions; only the display text is replaced here,
      // one code point for one, so byte and index maps stay aligned.
      if (options.password) {
        cp = 0x2022;
      } else if (cp == '\r' || cp == '\n') {
        cp = ' ';  // only a single-line field has them inside a paragraph
      } else if (cp == 0) {
        cp = 0xFFFD;  // Pango stops at a NUL
      }
      platform::AppendCodePointUtf8(cp, display);
      i += units;
    }
    // The end entry lets a caret after the last character map to a byte and code point like any
    // other index.
    cp_of_index[text.size()] = static_cast<uint32_t>(cp_index.size());
    cp_index.push_back(static_cast<uint32_t>(text.size()));
    cp_byte.push_back(static_cast<int>(display.size()));

    // The font description is copied so the paragraph does not depend on the Font object; a null
    // options.font uses Font::Default().
    const Font& face = options.font ? *options.font : Font::Default();
    font = pango_font_description_copy(face.impl().description);
    underline = face.underline();
    const bool wrap = options.multi_line && options.wrap_width > 0;
    // A 200-pixel wrap width becomes 200 * PANGO_SCALE = 204800 units; a single-line field or a
    // width of 0 or less gets -1, which Pango takes as no wrapping.
    wrap_width = wrap ? options.wrap_width * PANGO_SCALE : -1;
    // Option align 1 centres, 2 aligns right, and any other value aligns left.
    alignment = options.align == 1 ? PANGO_ALIGN_CENTER : options.align == 2 ? PANGO_ALIGN_RIGHT : PANGO_ALIGN_LEFT;
    PangoRectangle logical;
    // Measuring goes through Layout, so a freshly built paragraph holds a live layout until Set
    // drops it.
    pango_layout_get_extents(Layout(), nullptr, &logical);
    height = logical.height;
    // Counts from the further left of pixel 0 and the logical left edge to the logical right edge:
    // logical x -2048 and width 10240 give ceil(8192 / 1024) - (-2) = 10 pixels.
    width_px = ToPixelsUp(logical.x + logical.width) - std::min(0, ToPixels(logical.x));
    line_count = pango_layout_get_line_count(Layout());
  }

  // Underline and the selected part's colour (bytes; from >= to: none).
  void ApplyAttributes(int from_byte, int to_byte, uint32_t argb) const {
    // Setting attributes makes Pango lay the text out again, so an unchanged range and colour
    // return early.
    if (from_byte == colour_from && to_byte == colour_to && argb == colour) return;
    colour_from = from_byte;
    colour_to = to_byte;
    colour = argb;
    PangoAttrList* list = pango_attr_list_new();
    if (underline) pango_attr_list_insert(list, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    if (from_byte < to_byte) {
      // Each 8-bit channel is scaled by 257 into Pango's 16-bit range, so 0xFF becomes 0xFFFF and
      // 0x80 becomes 0x8080; the alpha byte of argb is not used.
      auto channel = [argb](int shift) { return static_cast<guint16>(((argb >> shift) & 0xFF) * 257); };
      PangoAttribute* attribute = pango_attr_foreground_new(channel(16), channel(8), channel(0));
      // The colour covers display bytes from from_byte up to but not including to_byte.
      attribute->start_index = static_cast<guint>(from_byte);
      attribute->end_index = static_cast<guint>(to_byte);
      pango_attr_list_insert(list, attribute);
    }
    pango_layout_set_attributes(layout_, list);
    pango_attr_list_unref(list);
  }

  // Pango's line holding a local index.
  int LineOf(size_t local) const {
    int line = 0;
    // Only the line number is read; the x position output is not wanted.
    pango_layout_index_to_line_x(Layout(), ByteOf(local), 0, &line, nullptr);
    return line;
  }
};

TextLayout::TextLayout() = default;
TextLayout::~TextLayout() = default;

// Running sums place every paragraph, kept or new: each start skips one unit for the break before
// the next paragraph, so paragraphs "ab" and "cde" start at 0 and 3.
void TextLayout::Set(std::u16string_view text, const TextLayoutOptions& options) {
  const std::vector<std::u16string_view> pieces = SplitParagraphs(text, options.multi_line);
  // Paragraphs equal at the start and at the end keep their layouts.
  paragraphs_ = KeepUnchangedParagraphs(std::move(paragraphs_), pieces, SameLook(options, options_));
  // Stored only after the comparison above, which needs the options the old paragraphs were built
  // with.
  options_ = options;
  size_t start = 0;
  int top = 0;
  int line = 0;
  size_t built = 0;
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (!paragraphs_[i]) {
      paragraphs_[i] = std::make_unique<Paragraph>();
      paragraphs_[i]->Build(pieces[i], options);
      // A long new text is measured paragraph by paragraph without keeping every layout.
      if (++built > kLiveLayouts) paragraphs_[i]->Drop();
    }
    Paragraph& p = *paragraphs_[i];
    p.start = start;
    p.top = top;
    p.first_line = line;
    start += p.length() + 1;
    top += p.height;
    line += p.line_count;
  }
  // Counts the whole text, breaks between paragraphs included.
  length_ = text.size();

  // A long text keeps only the layouts used last.
  std::vector<const Paragraph*> live;
  // Collects every paragraph now holding a layout, kept ones as well as new ones.
  for (const auto& p : paragraphs_) {
    if (p->HasLayout()) live.push_back(p.get());
  }
  // nth_element moves the kLiveLayouts largest stamps to the range starting at keep_from, in no
  // particular order; everything before it is dropped, so 130 live layouts lose their 2 least
  // recently used.
  if (live.size() > kLiveLayouts) {
    const auto keep_from = live.end() - kLiveLayouts;
    std::nth_element(live.begin(), keep_from, live.end(),
                     [](const Paragraph* a, const Paragraph* b) { return a->last_used < b->last_used; });
    for (auto it = live.begin(); it != keep_from; ++it) (*it)->Drop();
  }
}

TextLayout::Place TextLayout::Locate(size_t index) const {
  const ParagraphPlace at = LocateIn(paragraphs_, index, length_);
  return {at.paragraph, at.local};
}

// No bounds check: paragraph must be below the paragraph count, as Locate gives.
size_t TextLayout::Global(size_t paragraph, size_t local) const { return paragraphs_[paragraph]->start + local; }

int TextLayout::FirstLineOf(size_t paragraph) const { return paragraphs_[paragraph]->first_line; }

// Width is the widest paragraph and height runs to the bottom of the last one, rounded up; back()
// is read, so Set must have produced at least one paragraph.
UiSize TextLayout::NaturalSize() const {
  int width = 0;
  for (const auto& p : paragraphs_) width = std::max(width, p->width_px);
  const Paragraph& last = *paragraphs_.back();
  return {width, ToPixelsUp(last.top + last.height)};
}

// Adds the last paragraph's first line and its own count: paragraphs of 2 and 3 lines give 2 + 3 =
// 5.
int TextLayout::LineCount() const {
  const Paragraph& last = *paragraphs_.back();
  return last.first_line + last.line_count;
}

// Measured on the first line of the first paragraph only, rounded up to whole pixels.
int TextLayout::LineHeight() const {
  PangoRectangle logical;
  pango_layout_line_get_extents(pango_layout_get_line_readonly(paragraphs_[0]->Layout(), 0), nullptr, &logical);
  return ToPixelsUp(logical.height);
}

// A zero-width rectangle at the strong cursor's x spanning the cursor's height; the paragraph's
// top moves y into whole-layout coordinates.
UiRect TextLayout::CaretRect(size_t index) const {
  const Place at = Locate(index);
  const Paragraph& p = *paragraphs_[at.paragraph];
  PangoRectangle strong;
  pango_layout_get_cursor_pos(p.Layout(), p.ByteOf(at.local), &strong, nullptr);
  const int x = ToPixels(strong.x);
  return {x, ToPixels(p.top + strong.y), x, ToPixelsUp(p.top + strong.y + strong.height)};
}

// Picks the last paragraph whose top is at or above the point, or the first when the point lies
// above them all, then lets Pango choose the nearest position in that paragraph.
size_t TextLayout::HitTest(UiPoint point) const {
  const int y = point.y * PANGO_SCALE;
  auto it = std::upper_bound(paragraphs_.begin(), paragraphs_.end(), y,
                             [](int value, const std::unique_ptr<Paragraph>& p) { return value < p->top; });
  const size_t paragraph = it == paragraphs_.begin() ? 0 : static_cast<size_t>(it - paragraphs_.begin() - 1);
  const Paragraph& p = *paragraphs_[paragraph];
  int byte = 0;
  int trailing = 0;
  pango_layout_xy_to_index(p.Layout(), point.x * PANGO_SCALE, y - p.top, &byte, &trailing);
  return Global(paragraph, p.IndexOfHit(byte, trailing));
}

size_t TextLayout::NextCursor(size_t index) const { return NextCursorIn(paragraphs_, index, length_); }

size_t TextLayout::PrevCursor(size_t index) const { return PrevCursorIn(paragraphs_, index, length_); }

// Pango returns -1 when the move leaves the start of the layout and G_MAXINT when it leaves the
// end; these step to the end of the previous paragraph (p.start - 1, just before its break) or the
// start of the next, or stay put at the text's ends.
size_t TextLayout::MoveVisually(size_t index, bool right) const {
  const Place at = Locate(index);
  const Paragraph& p = *paragraphs_[at.paragraph];
  int byte = 0;
  int trailing = 0;
  pango_layout_move_cursor_visually(p.Layout(), TRUE, p.ByteOf(at.local), 0, right ? 1 : -1, &byte, &trailing);
  if (byte < 0) return at.paragraph > 0 ? p.start - 1 : index;
  if (byte == G_MAXINT) return at.paragraph + 1 < paragraphs_.size() ? Global(at.paragraph + 1, 0) : index;
  return Global(at.paragraph, p.IndexOfHit(byte, trailing));
}

size_t TextLayout::NextWordEnd(size_t index) const { return NextWordEndIn(paragraphs_, index, length_); }

size_t TextLayout::PrevWordStart(size_t index) const { return PrevWordStartIn(paragraphs_, index, length_); }

void TextLayout::WordAt(size_t index, size_t* start, size_t* end) const {
  WordAtIn(paragraphs_, index, length_, start, end);
}

size_t TextLayout::LineStart(size_t index) const {
  const Place at = Locate(index);
  const Paragraph& p = *paragraphs_[at.paragraph];
  const int line = p.LineOf(at.local);
  // The start byte of the index's Pango line is mapped back to a local index, then to a whole-text
  // one.
  return Global(at.paragraph, p.IndexOfByte(pango_layout_get_line_readonly(p.Layout(), line)->start_index));
}

size_t TextLayout::LineEnd(size_t index) const {
  const Place at = Locate(index);
  const Paragraph& p = *paragraphs_[at.paragraph];
  const int line = p.LineOf(at.local);
  // On a paragraph's last line the end is the paragraph's end, just before its break.
  if (line + 1 >= p.line_count) return Global(at.paragraph, p.length());
  // A wrapped line ends where the next begins; stop before its last character
  // (the blank the line was wrapped at).
  const int next = pango_layout_get_line_readonly(p.Layout(), line + 1)->start_index;
  const size_t next_index = Global(at.paragraph, p.IndexOfByte(next));
  return PrevCursor(next_index);
}

// target counts lines across the whole text and clamps to index 0 or the text end when it falls
// outside; otherwise the hit is taken at x on the middle of the target line.
size_t TextLayout::MoveLines(size_t index, int lines, int x) const {
  const Place at = Locate(index);
  const int target = FirstLineOf(at.paragraph) + paragraphs_[at.paragraph]->LineOf(at.local) + lines;
  if (target < 0) return 0;
  if (target >= LineCount()) return length_;
  auto it = std::upper_bound(paragraphs_.begin(), paragraphs_.end(), target,
                             [](int value, const std::unique_ptr<Paragraph>& p) { return value < p->first_line; });
  const size_t paragraph = static_cast<size_t>(it - paragraphs_.begin() - 1);
  const Paragraph& p = *paragraphs_[paragraph];
  PangoLayoutIter* iter = pango_layout_get_iter(p.Layout());
  for (int i = p.first_line; i < target; ++i) pango_layout_iter_next_line(iter);
  PangoRectangle extents;
  pango_layout_iter_get_line_extents(iter, nullptr, &extents);
  pango_layout_iter_free(iter);
  int byte = 0;
  int trailing = 0;
  // extents.y is measured from the paragraph layout's top, which is the space xy_to_index expects.
  pango_layout_xy_to_index(p.Layout(), x * PANGO_SCALE, extents.y + extents.height / 2, &byte, &trailing);
  return Global(paragraph, p.IndexOfHit(byte, trailing));
}

// Walks from the paragraph holding from until one starts at or after to, clipping the selection to
// each paragraph's bytes and asking every Pango line for the x ranges inside it; rects are in
// layout pixels.
std::vector<UiRect> TextLayout::SelectionRects(size_t from, size_t to) const {
  std::vector<UiRect> rects;
  if (from >= to) return rects;
  for (size_t i = Locate(from).paragraph; i < paragraphs_.size(); ++i) {
    const Paragraph& p = *paragraphs_[i];
    if (p.start >= to) break;
    // A selection starting before the paragraph clamps to its start, and one ending past it clamps
    // to its length.
    const int from_byte = p.ByteOf(from > p.start ? from - p.start : 0);
    const int to_byte = p.ByteOf(std::min(to - p.start, p.length()));
    // The break after this paragraph counts as selected when to passes its end and another
    // paragraph follows; the last paragraph has no break.
    const bool break_selected = to > p.start + p.length() && i + 1 < paragraphs_.size();
    PangoLayoutIter* iter = pango_layout_get_iter(p.Layout());
    int line_number = 0;
    do {
      PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter);
      const int start = line->start_index;
      const int end = start + line->length;
      int y0 = 0;
      int y1 = 0;
      pango_layout_iter_get_line_yrange(iter, &y0, &y1);
      const UiRect band{0, ToPixels(p.top + y0), 0, ToPixelsUp(p.top + y1)};
      const int lf = std::max(from_byte, start);
      const int lt = std::min(to_byte, end);
      if (lf < lt) {
        int* ranges = nullptr;
        int count = 0;
        // Ranges come as left and right pairs in Pango units; text of mixed direction can give
        // several pairs for one line.
        pango_layout_line_get_x_ranges(line, lf, lt, &ranges, &count);
        for (int r = 0; r < count; ++r) {
          const int left = ToPixels(ranges[2 * r]);
          const int right = ToPixelsUp(ranges[2 * r + 1]);
          if (right > left) rects.push_back({left, band.top, right, band.bottom});
        }
        g_free(ranges);
      }
      // A selected line break shows as a little room after the paragraph's last line.
      if (break_selected && ++line_number == p.line_count) {
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(iter, nullptr, &logical);
        const int x = ToPixelsUp(logical.x + logical.width);
        rects.push_back({x, band.top, x + 4, band.bottom});
      }
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
  }
  return rects;
}

// Draws only on a RenderContext_Cairo that has a drawing context; any other render context gets
// nothing. Selection backgrounds are filled first so that the text lands over them.
void TextLayout::Draw(IRenderContext* render, UiPoint origin, uint32_t argb, size_t sel_from, size_t sel_to,
                      uint32_t selection_argb, uint32_t selected_argb) const {
  auto* cairo_render = dynamic_cast<RenderContext_Cairo*>(render);
  if (!cairo_render || !cairo_render->cairo()) return;
  cairo_t* cr = cairo_render->cairo();
  const bool selected = sel_from < sel_to;
  if (selected && selection_argb) {
    for (UiRect r : SelectionRects(sel_from, sel_to)) {
      r.Offset(origin.x, origin.y);
      render->FillRect(r, selection_argb);
    }
  }
  double clip_left = 0;
  double clip_top = 0;
  double clip_right = 0;
  double clip_bottom = 0;
  // Read before cairo_save, in the drawing context's current user coordinates, to bound which
  // paragraphs are drawn.
  cairo_clip_extents(cr, &clip_left, &clip_top, &clip_right, &clip_bottom);
  cairo_save(cr);
  cairo_set_source_rgba(cr, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0,
                        std::min(254u, argb >> 24) / 255.0);
  // Only the paragraphs in sight are drawn.
  const int first_top = static_cast<int>(std::floor(clip_top)) - origin.y;
  auto it = std::upper_bound(paragraphs_.begin(), paragraphs_.end(), first_top * PANGO_SCALE,
                             [](int value, const std::unique_ptr<Paragraph>& p) { return value < p->top; });
  for (size_t i = it == paragraphs_.begin() ? 0 : static_cast<size_t>(it - paragraphs_.begin() - 1);
       i < paragraphs_.size(); ++i) {
    Paragraph& p = *paragraphs_[i];
    const double y = origin.y + static_cast<double>(p.top) / PANGO_SCALE;
    if (y > clip_bottom) break;
    // A paragraph is recoloured when the selection overlaps its text or the break after it (hence
    // length + 1); the others are reset to no colour, which ApplyAttributes skips when nothing
    // changed.
    if (selected && selected_argb && sel_from < p.start + p.length() + 1 && sel_to > p.start) {
      const size_t from = sel_from > p.start ? sel_from - p.start : 0;
      p.ApplyAttributes(p.ByteOf(from), p.ByteOf(std::min(sel_to - p.start, p.length())), selected_argb);
    } else {
      p.ApplyAttributes(-1, -1, 0);
    }
    // y is rounded so each paragraph's text starts on a whole pixel row.
    cairo_move_to(cr, origin.x, std::round(y));
    pango_cairo_show_layout(cr, p.Layout());
  }
  cairo_restore(cr);
}

}  // namespace ui
