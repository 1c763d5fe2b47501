#include "ui/render/text_layout.h"

#include <algorithm>
#include <cmath>

#include "ui/render/font.h"
#include "ui/render/paragraph_list.h"
#include "ui/render/render_context.h"
#include "ui/render/win/direct_write.h"
#include "ui/render/win/glyph_mask.h"
#include "ui/render/win/render_context_gdiplus.h"
#include "ui/render/win/gdiplus_headers.h"

// DirectWrite lays the text out and gives its line and cluster metrics; the
// caret stops, hit testing and selection rectangles are built here from those
// metrics (DirectWrite's own hit testing is not there on every system that
// runs the program), so they behave the same everywhere.
namespace ui {
namespace {

using Microsoft::WRL::ComPtr;

// Wider than any field: the width of a layout that does not wrap.
constexpr FLOAT kNoWrapWidth = 1e6f;

bool SameLook(const TextLayoutOptions& a, const TextLayoutOptions& b) {
  return a.font == b.font && a.multi_line == b.multi_line && a.wrap_width == b.wrap_width && a.align == b.align &&
         a.password == b.password;
}

bool IsHan(char32_t c) {
  return (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0x20000 && c <= 0x3FFFF) || (c >= 0x3040 && c <= 0x30FF);
}

// Letters and digits make words; blanks and punctuation separate them; each
// Han character (or kana) is a word of its own.
bool IsWordChar(char32_t c) {
  if (c < 0x80) return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
  if (c == 0xA0 || (c >= 0x2000 && c <= 0x206F) || (c >= 0x3000 && c <= 0x303F) || (c >= 0xFE30 && c <= 0xFE4F) ||
      (c >= 0xFF00 && c <= 0xFF0F) || (c >= 0xFF1A && c <= 0xFF20) || (c >= 0xFF3B && c <= 0xFF40) ||
      (c >= 0xFF5B && c <= 0xFF65) || c == 0xFFFD)
    return false;
  return true;
}

int Floor(float v) { return static_cast<int>(std::floor(v)); }
int Ceil(float v) { return static_cast<int>(std::ceil(v)); }

}  // namespace

// One paragraph (the whole text of a single-line field): its DirectWrite
// layout, its lines and caret stops, and the maps between its UTF-16 indexes,
// code points and the displayed text (which differs for passwords).
struct TextLayout::Paragraph {
  struct Line {
    size_t start = 0;  // code points
    size_t end = 0;    // code points, trailing blanks and break included
    float top = 0;
    float height = 0;
    float left = 0;  // x of its first caret stop
  };

  std::u16string text;  // without the line break that ends it
  size_t start = 0;     // index of its first unit in the whole text
  float top = 0;        // pixels from the layout's top
  float height = 0;
  int width_px = 0;
  int first_line = 0;
  ComPtr<IDWriteTextLayout> layout;
  std::vector<Line> lines;
  // Per code point k (count + 1 entries): its first UTF-16 index, its x on
  // its line, whether a caret may stand before it, and the word marks.
  std::vector<uint32_t> cp_index;
  std::vector<uint32_t> cp_of_index;  // code point at each UTF-16 index (size + 1)
  std::vector<float> cp_x;
  std::vector<float> cp_w;  // advance of a code point's cluster (0 inside one)
  std::vector<uint8_t> cursor;
  std::vector<uint8_t> word_start;
  std::vector<uint8_t> word_end;
  std::vector<uint8_t> right_to_left;  // per code point, from its cluster

  size_t length() const { return text.size(); }
  size_t last_cp() const { return cp_index.size() - 1; }
  size_t CpOf(size_t local) const { return cp_of_index[std::min(local, length())]; }
  // The marks the caret and word moves read (see paragraph_list.h).
  bool IsCursorStop(size_t k) const { return cursor[k] != 0; }
  bool IsWordStart(size_t k) const { return word_start[k] != 0; }
  bool IsWordEnd(size_t k) const { return word_end[k] != 0; }
  int line_count() const { return static_cast<int>(lines.size()); }

  void Build(std::u16string_view source, const TextLayoutOptions& options) {
    text.assign(source);
    cp_index.clear();
    cp_of_index.assign(text.size() + 1, 0);
    std::u16string display;
    std::vector<uint32_t> display_of_cp;  // first display unit of each code point
    std::vector<char32_t> code_points;
    for (size_t i = 0; i < text.size();) {
      char32_t cp = text[i];
      size_t units = 1;
      if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
        cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
        units = 2;
      } else if (cp >= 0xD800 && cp <= 0xDFFF) {
        cp = 0xFFFD;  // an unpaired surrogate
      }
      const uint32_t k = static_cast<uint32_t>(cp_index.size());
      for (size_t u = 0; u < units; ++u) cp_of_index[i + u] = k;
      cp_index.push_back(static_cast<uint32_t>(i));
      display_of_cp.push_back(static_cast<uint32_t>(display.size()));
      code_points.push_back(cp);
      char32_t shown = cp;
      if (options.password) {
        shown = 0x2022;
      } else if (cp == '\r' || cp == '\n') {
        shown = ' ';  // only a single-line field has them inside a paragraph
      } else if (cp == 0) {
        shown = 0xFFFD;
      }
      if (shown >= 0x10000) {
        display.push_back(static_cast<char16_t>(0xD800 + ((shown - 0x10000) >> 10)));
        display.push_back(static_cast<char16_t>(0xDC00 + ((shown - 0x10000) & 0x3FF)));
      } else {
        display.push_back(static_cast<char16_t>(shown));
      }
      i += units;
    }
    cp_of_index[text.size()] = static_cast<uint32_t>(cp_index.size());
    cp_index.push_back(static_cast<uint32_t>(text.size()));
    display_of_cp.push_back(static_cast<uint32_t>(display.size()));
    const size_t count = code_points.size();

    // Pass 1: the layout.
    const bool wrap = options.multi_line && options.wrap_width > 0;
    ComPtr<IDWriteTextFormat> format = TextFormatOf(options.font);
    IDWriteFactory* factory = DirectWriteFactory();
    layout.Reset();
    if (format && factory) {
      format->SetWordWrapping(wrap ? DWRITE_WORD_WRAPPING_WRAP : DWRITE_WORD_WRAPPING_NO_WRAP);
      format->SetTextAlignment(!wrap || options.align == 0 ? DWRITE_TEXT_ALIGNMENT_LEADING
                               : options.align == 1        ? DWRITE_TEXT_ALIGNMENT_CENTER
                                                           : DWRITE_TEXT_ALIGNMENT_TRAILING);
      factory->CreateTextLayout(reinterpret_cast<const WCHAR*>(display.c_str()), static_cast<UINT32>(display.size()),
                                format.Get(), wrap ? static_cast<FLOAT>(options.wrap_width) : kNoWrapWidth,
                                kNoWrapWidth, &layout);
    }
    const Font& face = options.font ? *options.font : Font::Default();
    if (layout && face.underline()) layout->SetUnderline(TRUE, {0, static_cast<UINT32>(display.size())});

    // Pass 2: lines, from the line metrics (display units turned into code points).
    auto cp_of_display = [&](uint32_t unit) {
      return static_cast<size_t>(std::upper_bound(display_of_cp.begin(), display_of_cp.end(), unit) -
                                 display_of_cp.begin() - 1);
    };
    lines.clear();
    auto read_lines = [&] {
      std::vector<DWRITE_LINE_METRICS> metrics;
      UINT32 total = 0;
      if (!layout) return metrics;
      layout->GetLineMetrics(nullptr, 0, &total);
      metrics.resize(total);
      if (total == 0 || FAILED(layout->GetLineMetrics(metrics.data(), total, &total))) metrics.clear();
      return metrics;
    };
    std::vector<DWRITE_LINE_METRICS> line_metrics = read_lines();
    // Lines on whole pixels, as the caret and the selection are: the font's
    // own line height and baseline rounded up, the same for every line.
    if (!line_metrics.empty() && line_metrics[0].height > 0) {
      layout->SetLineSpacing(DWRITE_LINE_SPACING_METHOD_UNIFORM, std::ceil(line_metrics[0].height),
                             std::ceil(line_metrics[0].baseline));
      line_metrics = read_lines();
    }
    uint32_t unit = 0;
    float y = 0;
    for (const DWRITE_LINE_METRICS& m : line_metrics) {
      Line line;
      line.start = cp_of_display(unit);
      unit += m.length;
      line.end = std::min(cp_of_display(unit), count);
      line.top = y;
      line.height = m.height;
      y += m.height;
      lines.push_back(line);
    }
    if (lines.empty()) {
      const float em = static_cast<float>(face.pixel_size());
      lines.push_back({0, count, 0, std::ceil(em * 1.4f), 0});
    }
    lines.back().end = count;
    height = lines.back().top + lines.back().height;

    // Pass 3: caret stops and x positions from the cluster metrics.
    cursor.assign(count + 1, 0);
    cursor[0] = cursor[count] = 1;
    cp_x.assign(count + 1, 0);
    std::vector<DWRITE_CLUSTER_METRICS> clusters;
    UINT32 cluster_total = 0;
    if (layout) {
      layout->GetClusterMetrics(nullptr, 0, &cluster_total);
      clusters.resize(cluster_total);
      if (cluster_total == 0 || FAILED(layout->GetClusterMetrics(clusters.data(), cluster_total, &cluster_total)))
        clusters.clear();
    }
    std::vector<float> widths(count, 0);
    right_to_left.assign(count + 1, 0);
    unit = 0;
    for (const DWRITE_CLUSTER_METRICS& c : clusters) {
      const size_t first = cp_of_display(unit);
      const size_t next = std::min(cp_of_display(unit + c.length), count);
      cursor[std::min(first, count)] = 1;
      if (first < count) widths[first] = c.width;
      for (size_t k = first; k < next; ++k) right_to_left[k] = c.isRightToLeft;
      unit += c.length;
    }
    if (clusters.empty()) std::fill(cursor.begin(), cursor.end(), 1);
    const float box = wrap ? static_cast<float>(options.wrap_width) : 0;
    float widest = 0;
    for (Line& line : lines) {
      // The line's ink width leaves out its trailing blanks, as alignment does.
      float all = 0, ink = 0;
      for (size_t k = line.start; k < line.end; ++k) {
        all += widths[k];
        if (code_points[k] != ' ' && code_points[k] != '\t' && code_points[k] != 0x3000) ink = all;
      }
      line.left = !wrap || options.align == 0 ? 0 : options.align == 1 ? (box - ink) / 2 : box - ink;
      float x = line.left;
      for (size_t k = line.start; k < line.end; ++k) {
        cp_x[k] = x;
        x += widths[k];
      }
      if (line.end == count) cp_x[count] = x;
      widest = std::max(widest, line.left + all);
    }
    width_px = Ceil(widest);
    cp_w = std::move(widths);

    // Pass 4: word marks.
    word_start.assign(count + 1, 0);
    word_end.assign(count + 1, 0);
    for (size_t k = 0; k <= count; ++k) {
      const bool here = k < count && IsWordChar(code_points[k]);
      const bool before = k > 0 && IsWordChar(code_points[k - 1]);
      const bool han_here = here && IsHan(code_points[k]);
      const bool han_before = before && IsHan(code_points[k - 1]);
      word_start[k] = here && (!before || han_here || han_before);
      word_end[k] = before && (!here || han_here || han_before);
    }
  }

  // The line holding a code point (a caret at a wrap point stands on the
  // line that starts there).
  int LineOfCp(size_t k) const {
    for (int i = line_count() - 1; i > 0; --i) {
      if (lines[static_cast<size_t>(i)].start <= k) return i;
    }
    return 0;
  }
  int LineOf(size_t local) const { return LineOfCp(CpOf(local)); }
  int LineAtY(float y) const {
    for (int i = 0; i < line_count(); ++i) {
      if (y < lines[static_cast<size_t>(i)].top + lines[static_cast<size_t>(i)].height) return i;
    }
    return line_count() - 1;
  }
  // The caret stop of a line nearest to x, as a local index.
  size_t HitInLine(int line_number, float x) const {
    const Line& line = lines[static_cast<size_t>(line_number)];
    const bool last = line_number + 1 == line_count();
    // A wrapped line's stops end before its last code point (the blank it
    // was wrapped at); the last line's run to the paragraph's end.
    const size_t end = last ? last_cp() : (line.end > line.start ? line.end - 1 : line.start);
    size_t best = line.start;
    float best_distance = std::fabs(cp_x[line.start] - x);
    for (size_t k = line.start + 1; k <= end; ++k) {
      if (!cursor[k]) continue;
      const float distance = std::fabs(cp_x[k] - x);
      if (distance < best_distance) {
        best = k;
        best_distance = distance;
      }
    }
    return cp_index[best];
  }
};

TextLayout::TextLayout() = default;
TextLayout::~TextLayout() = default;

void TextLayout::Set(std::u16string_view text, const TextLayoutOptions& options) {
  const std::vector<std::u16string_view> pieces = SplitParagraphs(text, options.multi_line);
  // Paragraphs equal at the start and at the end keep their layouts.
  paragraphs_ = KeepUnchangedParagraphs(std::move(paragraphs_), pieces, SameLook(options, options_));
  options_ = options;
  size_t start = 0;
  float top = 0;
  int line = 0;
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (!paragraphs_[i]) {
      paragraphs_[i] = std::make_unique<Paragraph>();
      paragraphs_[i]->Build(pieces[i], options);
    }
    Paragraph& p = *paragraphs_[i];
    p.start = start;
    p.top = top;
    p.first_line = line;
    start += p.length() + 1;
    top += p.height;
    line += p.line_count();
  }
  length_ = text.size();
}

TextLayout::Place TextLayout::Locate(size_t index) const {
  const ParagraphPlace at = LocateIn(paragraphs_, index, length_);
  return {at.paragraph, at.local};
}

size_t TextLayout::Global(size_t paragraph, size_t local) const { return paragraphs_[paragraph]->start + local; }

int TextLayout::FirstLineOf(size_t paragraph) const { return paragraphs_[paragraph]->first_line; }

UiSize TextLayout::NaturalSize() const {
  int width = 0;
  for (const auto& p : paragraphs_) width = std::max(width, p->width_px);
  const Paragraph& last = *paragraphs_.back();
  return {width, Ceil(last.top + last.height)};
}

int TextLayout::LineCount() const {
  const Paragraph& last = *paragraphs_.back();
  return last.first_line + last.line_count();
}

int TextLayout::LineHeight() const { return Ceil(paragraphs_[0]->lines[0].height); }

UiRect TextLayout::CaretRect(size_t index) const {
  const Place at = Locate(index);
  const Paragraph& p = *paragraphs_[at.paragraph];
  const size_t k = p.CpOf(at.local);
  const Paragraph::Line& line = p.lines[static_cast<size_t>(p.LineOfCp(k))];
  const int x = Floor(p.cp_x[k]);
  return {x, Floor(p.top + line.top), x, Ceil(p.top + line.top + line.height)};
}

size_t TextLayout::HitTest(UiPoint point) const {
  const float y = static_cast<float>(point.y);
  auto it = std::upper_bound(paragraphs_.begin(), paragraphs_.end(), y,
                             [](float value, const std::unique_ptr<Paragraph>& p) { return value < p->top; });
  const size_t paragraph = it == paragraphs_.begin() ? 0 : static_cast<size_t>(it - paragraphs_.begin() - 1);
  const Paragraph& p = *paragraphs_[paragraph];
  return Global(paragraph, p.HitInLine(p.LineAtY(y - p.top), static_cast<float>(point.x)));
}

size_t TextLayout::NextCursor(size_t index) const { return NextCursorIn(paragraphs_, index, length_); }

size_t TextLayout::PrevCursor(size_t index) const { return PrevCursorIn(paragraphs_, index, length_); }

// In a right-to-left run the arrows move the other way: the run is read
// from the code point at the caret (the one before it at the end). Mixed
// runs are not reordered on screen by this layout's own positions.
size_t TextLayout::MoveVisually(size_t index, bool right) const {
  const Place at = Locate(index);
  const Paragraph& p = *paragraphs_[at.paragraph];
  size_t k = p.CpOf(at.local);
  if (k == p.last_cp() && k > 0) --k;
  const bool backwards = p.right_to_left[k] != 0;
  return right != backwards ? NextCursor(index) : PrevCursor(index);
}

size_t TextLayout::NextWordEnd(size_t index) const { return NextWordEndIn(paragraphs_, index, length_); }

size_t TextLayout::PrevWordStart(size_t index) const { return PrevWordStartIn(paragraphs_, index, length_); }

void TextLayout::WordAt(size_t index, size_t* start, size_t* end) const {
  WordAtIn(paragraphs_, index, length_, start, end);
}

size_t TextLayout::LineStart(size_t index) const {
  const Place at = Locate(index);
  const Paragraph& p = *paragraphs_[at.paragraph];
  return Global(at.paragraph, p.cp_index[p.lines[static_cast<size_t>(p.LineOf(at.local))].start]);
}

size_t TextLayout::LineEnd(size_t index) const {
  const Place at = Locate(index);
  const Paragraph& p = *paragraphs_[at.paragraph];
  const int line = p.LineOf(at.local);
  if (line + 1 >= p.line_count()) return Global(at.paragraph, p.length());
  // A wrapped line ends where the next begins; stop before its last character
  // (the blank the line was wrapped at).
  const size_t next = Global(at.paragraph, p.cp_index[p.lines[static_cast<size_t>(line + 1)].start]);
  return PrevCursor(next);
}

size_t TextLayout::MoveLines(size_t index, int lines, int x) const {
  const Place at = Locate(index);
  const int target = FirstLineOf(at.paragraph) + paragraphs_[at.paragraph]->LineOf(at.local) + lines;
  if (target < 0) return 0;
  if (target >= LineCount()) return length_;
  auto it = std::upper_bound(paragraphs_.begin(), paragraphs_.end(), target,
                             [](int value, const std::unique_ptr<Paragraph>& p) { return value < p->first_line; });
  const size_t paragraph = static_cast<size_t>(it - paragraphs_.begin() - 1);
  const Paragraph& p = *paragraphs_[paragraph];
  return Global(paragraph, p.HitInLine(target - p.first_line, static_cast<float>(x)));
}

std::vector<UiRect> TextLayout::SelectionRects(size_t from, size_t to) const {
  std::vector<UiRect> rects;
  if (from >= to) return rects;
  for (size_t i = Locate(from).paragraph; i < paragraphs_.size(); ++i) {
    const Paragraph& p = *paragraphs_[i];
    if (p.start >= to) break;
    const size_t from_cp = p.CpOf(from > p.start ? from - p.start : 0);
    const size_t to_cp = p.CpOf(std::min(to - p.start, p.length()));
    const bool break_selected = to > p.start + p.length() && i + 1 < paragraphs_.size();
    for (int n = 0; n < p.line_count(); ++n) {
      const Paragraph::Line& line = p.lines[static_cast<size_t>(n)];
      const int top = Floor(p.top + line.top);
      const int bottom = Ceil(p.top + line.top + line.height);
      const size_t lf = std::max(from_cp, line.start);
      const size_t lt = std::min(to_cp, line.end);
      if (lf < lt) {
        // Up to the far edge of the last selected code point.
        const float end_x = p.cp_x[lt - 1] + p.cp_w[lt - 1];
        const int left = Floor(p.cp_x[lf]);
        const int right = Ceil(end_x);
        if (right > left) rects.push_back({left, top, right, bottom});
      }
      // A selected line break shows as a little room after the paragraph's last line.
      if (break_selected && n + 1 == p.line_count()) {
        const int x = Ceil(p.cp_x[p.last_cp()]);
        rects.push_back({x, top, x + 4, bottom});
      }
    }
  }
  return rects;
}

void TextLayout::Draw(IRenderContext* render, UiPoint origin, uint32_t argb, size_t sel_from, size_t sel_to,
                      uint32_t selection_argb, uint32_t selected_argb) const {
  auto* gdi_render = dynamic_cast<RenderContext_GdiPlus*>(render);
  if (!gdi_render || !gdi_render->graphics()) return;
  const bool selected = sel_from < sel_to;
  std::vector<UiRect> selection;
  if (selected) selection = SelectionRects(sel_from, sel_to);
  if (selected && selection_argb) {
    for (UiRect r : selection) {
      r.Offset(origin.x, origin.y);
      render->FillRect(r, selection_argb, 255);
    }
  }
  // Only the paragraphs in sight are drawn: the clip's bounds in layout
  // coordinates, cut to the text.
  Gdiplus::Rect clip;
  gdi_render->graphics()->GetClipBounds(&clip);
  const UiSize size = NaturalSize();
  const UiRect area = UiRect{clip.X - origin.x, clip.Y - origin.y, clip.X + clip.Width - origin.x,
                             clip.Y + clip.Height - origin.y}
                          .Intersect({0, 0, std::max(size.cx, 1), std::max(size.cy, 1)});
  if (area.IsEmpty()) return;
  GlyphMask mask;
  if (!mask.Create(area.Width(), area.Height())) return;
  for (const auto& paragraph : paragraphs_) {
    const Paragraph& p = *paragraph;
    if (p.top + p.height < static_cast<float>(area.top)) continue;
    if (p.top > static_cast<float>(area.bottom)) break;
    if (p.layout) mask.Draw(p.layout.Get(), static_cast<float>(-area.left), std::round(p.top) - area.top);
  }
  // The coverage turned into the colour's premultiplied pixels, the selected
  // part in its own colour, then blended through the context's clip.
  auto coloured = Gdiplus::Bitmap(area.Width(), area.Height(), PixelFormat32bppPARGB);
  Gdiplus::BitmapData data;
  Gdiplus::Rect whole(0, 0, area.Width(), area.Height());
  if (coloured.LockBits(&whole, Gdiplus::ImageLockModeWrite, PixelFormat32bppPARGB, &data) != Gdiplus::Ok) return;
  const uint32_t text_alpha = std::min(254u, argb >> 24);
  for (int y = 0; y < area.Height(); ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(data.Scan0) + y * data.Stride);
    for (int x = 0; x < area.Width(); ++x) {
      const uint32_t coverage = mask.Coverage(x, y);
      if (!coverage) {
        row[x] = 0;
        continue;
      }
      uint32_t colour = argb;
      uint32_t alpha = text_alpha;
      if (selected && selected_argb) {
        const UiPoint at{area.left + x, area.top + y};
        for (const UiRect& r : selection) {
          if (r.Contains(at)) {
            colour = selected_argb;
            alpha = std::min(254u, selected_argb >> 24);
            break;
          }
        }
      }
      const uint32_t a = (alpha * coverage + 127) / 255;
      auto mul = [a](uint32_t c) { return (c * a + 127) / 255; };
      row[x] = (a << 24) | (mul((colour >> 16) & 0xFF) << 16) | (mul((colour >> 8) & 0xFF) << 8) | mul(colour & 0xFF);
    }
  }
  coloured.UnlockBits(&data);
  Gdiplus::Graphics* g = gdi_render->graphics();
  g->SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);
  g->DrawImage(&coloured, Gdiplus::Rect(origin.x + area.left, origin.y + area.top, area.Width(), area.Height()), 0, 0,
               area.Width(), area.Height(), Gdiplus::UnitPixel);
}

}  // namespace ui
