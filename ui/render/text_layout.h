#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ui/core/geometry.h"

namespace ui {

class Font;
class IRenderContext;

// How an editable text is laid out: wrapping, alignment, bullets for
// passwords. Positions everywhere are UTF-16 indexes into the text; the only
// positions a caret may take are the shaper's cursor positions (grapheme
// boundaries), so combining marks and surrogate pairs are never split.
struct TextLayoutOptions {
  const Font* font = nullptr;  // null: the default font
  bool multi_line = false;     // false: line breaks show as blanks, no wrapping
  int wrap_width = 0;          // pixels; 0 or less: no wrapping
  int align = 0;               // 0 left, 1 centre, 2 right (within wrap_width)
  bool password = false;       // every character shows as one bullet
};

// One laid-out text, in pixels from the layout's top-left.
class TextLayout {
 public:
  TextLayout();
  ~TextLayout();
  TextLayout(const TextLayout&) = delete;
  TextLayout& operator=(const TextLayout&) = delete;

  // Paragraphs (multi-line text is split at "\n") whose text and options are
  // unchanged keep their layout, so typing lays out only what changed.
  void Set(std::u16string_view text, const TextLayoutOptions& options);
  size_t length() const { return length_; }

  // The extent of the laid-out text: widest line and all lines (one line's
  // height for an empty text).
  UiSize NaturalSize() const;
  int LineCount() const;
  int LineHeight() const;  // of the first line

  // The caret at `index`: x, top and bottom of the line (width 0).
  UiRect CaretRect(size_t index) const;
  // The index closest to a point (clamped into the text's lines).
  size_t HitTest(UiPoint point) const;

  // Cursor moves; each stays in [0, length()].
  size_t NextCursor(size_t index) const;
  size_t PrevCursor(size_t index) const;
  // One step left or right on screen (right-to-left runs move the other way).
  size_t MoveVisually(size_t index, bool right) const;
  size_t NextWordEnd(size_t index) const;
  size_t PrevWordStart(size_t index) const;
  // The word around `index` (both ends equal when there is none).
  void WordAt(size_t index, size_t* start, size_t* end) const;
  // Start and end (before any line break) of the displayed line holding index.
  size_t LineStart(size_t index) const;
  size_t LineEnd(size_t index) const;
  // The index on the line `lines` above (negative) or below, nearest to x;
  // the first or last index when there is no such line.
  size_t MoveLines(size_t index, int lines, int x) const;

  // Rectangles covering [from, to), one or more per line.
  std::vector<UiRect> SelectionRects(size_t from, size_t to) const;

  // Draws the text at `origin` in `argb`, the part [sel_from, sel_to) in
  // `selected_argb` over rectangles of `selection_argb`. Only paragraphs that
  // meet the clip are drawn.
  void Draw(IRenderContext* render, UiPoint origin, uint32_t argb, size_t sel_from = 0, size_t sel_to = 0,
            uint32_t selection_argb = 0, uint32_t selected_argb = 0) const;

 private:
  struct Paragraph;
  struct Place {
    size_t paragraph = 0;
    size_t local = 0;  // UTF-16 index inside the paragraph
  };
  Place Locate(size_t index) const;
  size_t Global(size_t paragraph, size_t local) const;
  // Global line number of the paragraph's first line.
  int FirstLineOf(size_t paragraph) const;

  std::vector<std::unique_ptr<Paragraph>> paragraphs_;
  TextLayoutOptions options_;
  size_t length_ = 0;
};

}  // namespace ui
