#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "ui/controls/edit/edit_history.h"
#include "ui/core/geometry.h"
#include "ui/render/text_layout.h"

namespace ui {

class Font;
class TextClipboard;

// Virtual keys the editor answers (the desktop system's numbers).
namespace vk {
constexpr uint32_t kBack = 0x08;
constexpr uint32_t kTab = 0x09;
constexpr uint32_t kReturn = 0x0D;
constexpr uint32_t kShift = 0x10;
constexpr uint32_t kControl = 0x11;
constexpr uint32_t kPrior = 0x21;
constexpr uint32_t kNext = 0x22;
constexpr uint32_t kEnd = 0x23;
constexpr uint32_t kHome = 0x24;
constexpr uint32_t kLeft = 0x25;
constexpr uint32_t kUp = 0x26;
constexpr uint32_t kRight = 0x27;
constexpr uint32_t kDown = 0x28;
constexpr uint32_t kInsert = 0x2D;
constexpr uint32_t kDelete = 0x2E;
}  // namespace vk

struct KeyModifiers {
  bool shift = false;
  bool control = false;
};

// The editing engine of a text field, without a window: the text, the caret
// and selection, undo and redo, clipboard commands, the key and mouse rules
// of a desktop text field, and the view's scroll offset that keeps the caret
// in sight. Positions are UTF-16 indexes that are always cursor positions of
// the laid-out text. Line breaks are kept as "\n".
class TextEditor {
 public:
  TextEditor();
  ~TextEditor();

  // Look and rules. Each one lays the text out again on next use.
  void SetFont(const Font* font);
  void SetMultiLine(bool on);
  void SetPassword(bool on);
  void SetReadOnly(bool on) { read_only_ = on; }
  void SetDigitsOnly(bool on) { digits_only_ = on; }
  void SetAlign(int align);
  bool multi_line() const { return options_.multi_line; }
  bool password() const { return options_.password; }
  bool read_only() const { return read_only_; }
  bool digits_only() const { return digits_only_; }
  void SetClipboard(TextClipboard* clipboard) { clipboard_ = clipboard; }

  // The view: its size (multi-line text wraps at its width) and scroll offset.
  void SetViewSize(UiSize size);
  UiSize view_size() const { return view_; }
  UiPoint scroll() const { return scroll_; }
  // Vertical scrolling by the scroll bar or the wheel, clamped.
  void ScrollTo(int y);
  int MaxScrollY();

  const std::u16string& text() const { return text_; }
  // Replaces the whole text, caret at the end, history cleared.
  void SetText(std::u16string_view text);
  // The number of text changes so far (a field raises its change event on it).
  uint64_t revision() const { return revision_; }

  size_t caret() const { return caret_; }
  size_t anchor() const { return anchor_; }
  size_t SelectionStart() const { return std::min(caret_, anchor_); }
  size_t SelectionEnd() const { return std::max(caret_, anchor_); }
  bool HasSelection() const { return caret_ != anchor_; }
  std::u16string SelectedText() const;
  // Places the caret (snapped to a cursor position); `extend` keeps the anchor.
  void SetCaret(size_t index, bool extend);
  void SelectAll();

  // Editing; each returns true when the text changed. Refused while read-only.
  // Typed or pasted text replaces the selection; it is filtered first (digits
  // only; a single-line field keeps what comes before a line break).
  bool InsertText(std::u16string_view text, bool typing = false);
  bool Backspace(bool word);
  bool Delete(bool word);
  bool Undo();
  bool Redo();
  bool Cut();
  void Copy();
  bool Paste();

  // A key press (virtual key) and a typed character, as a field receives them.
  // HandleKey answers whether it used the key; HandleChar whether it used the
  // character (control characters are not typed, except "\r" and "\t" in a
  // multi-line field).
  bool HandleKey(uint32_t key, KeyModifiers modifiers);
  bool HandleChar(char16_t ch);

  // Mouse, in view coordinates (the view's top-left is 0, 0).
  void Press(UiPoint point, bool extend);
  void DragTo(UiPoint point);
  void SelectWordAt(UiPoint point);

  // The laid-out text (made on demand) and the caret in view coordinates.
  const TextLayout& Layout();
  UiRect CaretRectInView();
  // The text's natural size for a given wrap width (0: no wrapping); the
  // layout itself is left as the view needs it.
  UiSize NaturalSize(int wrap_width);

 private:
  void Replace(size_t from, size_t to, std::u16string_view with, bool typing);
  void Apply(const TextChange& change, bool revert);
  std::u16string Filter(std::u16string_view text) const;
  void ChangedSelection();
  void MarkLayoutDirty() { layout_dirty_ = true; }
  void KeepCaretVisible();
  size_t Snap(size_t index);
  UiPoint ToLayout(UiPoint view_point) const { return {view_point.x + scroll_.x, view_point.y + scroll_.y}; }

  std::u16string text_;
  size_t caret_ = 0;
  size_t anchor_ = 0;
  int desired_x_ = -1;  // kept across up/down moves
  uint64_t revision_ = 0;
  bool read_only_ = false;
  bool digits_only_ = false;
  TextLayoutOptions options_;
  TextLayout layout_;
  bool layout_dirty_ = true;
  UiSize view_;
  UiPoint scroll_;
  EditHistory history_;
  TextClipboard* clipboard_ = nullptr;
  char16_t pending_high_ = 0;  // first half of a typed surrogate pair
};

}  // namespace ui
