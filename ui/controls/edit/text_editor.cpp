/*
 * Implements TextEditor's editing engine around one text buffer, a lazily built layout and an undo
 * history. Every text change goes through Replace, which builds a TextChange, applies it through
 * Apply and records it; Undo and Redo send recorded changes back through Apply. Setters only mark
 * the layout dirty, and Layout() rebuilds it on the next call. Caret moves and text changes end
 * with KeepCaretVisible, which derives the scroll offset from the fresh layout. HandleKey and
 * HandleChar turn desktop key and character input into these calls.
 */
#include "ui/controls/edit/text_editor.h"

#include "ui/controls/edit/text_clipboard.h"

namespace ui {
namespace {

// "\r\n" and lone "\r" become "\n".
std::u16string NormalizeBreaks(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\r') {
      out.push_back(u'\n');
      // The '\n' after a '\r' is skipped, so "\r\n" yields one break; for example "1\r\n2\r3"
      // becomes "1\n2\n3".
      if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

}  // namespace

TextEditor::TextEditor() = default;
TextEditor::~TextEditor() = default;

// Nothing is laid out here. Layout() rebuilds on its next call, and the scroll offset is not
// recomputed until the caret or text next changes.
void TextEditor::SetFont(const Font* font) {
  options_.font = font;
  MarkLayoutDirty();
}

void TextEditor::SetMultiLine(bool on) {
  options_.multi_line = on;
  MarkLayoutDirty();
}

void TextEditor::SetPassword(bool on) {
  options_.password = on;
  MarkLayoutDirty();
}

void TextEditor::SetAlign(int align) {
  options_.align = align;
  MarkLayoutDirty();
}

void TextEditor::SetViewSize(UiSize size) {
  // An unchanged size returns early, which avoids a re-layout.
  if (size.cx == view_.cx && size.cy == view_.cy) return;
  view_ = size;
  MarkLayoutDirty();
  KeepCaretVisible();
}

const TextLayout& TextEditor::Layout() {
  if (layout_dirty_) {
    // Only multi-line text wraps, and only at the view's width; a single-line field lays out with
    // a width of 0.
    options_.wrap_width = options_.multi_line ? view_.cx : 0;
    layout_.Set(text_, options_);
    layout_dirty_ = false;
  }
  return layout_;
}

UiSize TextEditor::NaturalSize(int wrap_width) {
  // A width other than the view's is measured in a throwaway layout, so layout_ keeps the view's
  // wrapping. A single-line field ignores wrap_width and reports its one-line layout.
  if (options_.multi_line && wrap_width != view_.cx) {
    TextLayout measure;
    TextLayoutOptions options = options_;
    options.wrap_width = wrap_width;
    measure.Set(text_, options);
    return measure.NaturalSize();
  }
  return Layout().NaturalSize();
}

// For example, a natural height of 300 in a 100-pixel view gives 200; text shorter than the view
// gives 0.
int TextEditor::MaxScrollY() { return std::max(0, Layout().NaturalSize().cy - view_.cy); }

void TextEditor::ScrollTo(int y) { scroll_.y = std::clamp(y, 0, MaxScrollY()); }

void TextEditor::SetText(std::u16string_view text) {
  text_ = NormalizeBreaks(text);
  // Only a single-line field filters set text; for example "one\ntwo" becomes "one".
  if (!options_.multi_line) text_ = Filter(text_);
  caret_ = anchor_ = text_.size();
  history_.Clear();
  // SetText counts as one revision even when the new text equals the old.
  ++revision_;
  MarkLayoutDirty();
  scroll_ = {};
  KeepCaretVisible();
}

std::u16string TextEditor::SelectedText() const {
  return text_.substr(SelectionStart(), SelectionEnd() - SelectionStart());
}

// Both ends are returned without a layout. Any other index goes to the next cursor position and
// back, which always yields a cursor position.
size_t TextEditor::Snap(size_t index) {
  index = std::min(index, text_.size());
  if (index == 0 || index == text_.size()) return index;
  const TextLayout& layout = Layout();
  const size_t before = layout.PrevCursor(layout.NextCursor(index));
  return before;
}

void TextEditor::SetCaret(size_t index, bool extend) {
  caret_ = Snap(index);
  if (!extend) anchor_ = caret_;
  // Resetting the remembered column makes the next Up or Down take its x from the new caret.
  desired_x_ = -1;
  // Breaking the run keeps characters typed after a caret move out of the previous undo step.
  history_.BreakRun();
  ChangedSelection();
  KeepCaretVisible();
}

void TextEditor::SelectAll() {
  anchor_ = 0;
  caret_ = text_.size();
  history_.BreakRun();
  ChangedSelection();
  KeepCaretVisible();
}

void TextEditor::ChangedSelection() {
  // Only a non-empty selection is offered, and never a password's.
  if (clipboard_ && HasSelection() && !options_.password) clipboard_->SetSelectionText(SelectedText());
}

// For example, "x3y" in a digits-only field becomes "3", and "one\r\ntwo" in a single-line field
// becomes "one".
std::u16string TextEditor::Filter(std::u16string_view text) const {
  std::u16string out = NormalizeBreaks(text);
  if (!options_.multi_line) {
    const size_t cut = out.find(u'\n');
    if (cut != std::u16string::npos) out.resize(cut);
  }
  if (digits_only_) std::erase_if(out, [](char16_t c) { return c < u'0' || c > u'9'; });
  return out;
}

bool TextEditor::InsertText(std::u16string_view text, bool typing) {
  if (read_only_) return false;
  const std::u16string filtered = Filter(text);
  // With nothing to insert and nothing selected, the text stays as it is.
  if (filtered.empty() && !HasSelection()) return false;
  // When the input was not empty but the filter removed all of it (such as "a" in a digits field),
  // the selection is kept instead of being deleted. Empty input with a selection falls through and
  // deletes the selection.
  if (filtered.empty() && !text.empty()) return false;  // nothing allowed: keep the selection
  Replace(SelectionStart(), SelectionEnd(), filtered, typing);
  return true;
}

bool TextEditor::Backspace(bool word) {
  if (read_only_) return false;
  if (HasSelection()) {
    Replace(SelectionStart(), SelectionEnd(), {}, false);
    return true;
  }
  if (caret_ == 0) return false;
  const size_t from = word ? Layout().PrevWordStart(caret_) : Layout().PrevCursor(caret_);
  // Single-unit deletions may merge into a typing run, but word deletions never do.
  Replace(from, caret_, {}, !word);
  return true;
}

bool TextEditor::Delete(bool word) {
  if (read_only_) return false;
  if (HasSelection()) {
    Replace(SelectionStart(), SelectionEnd(), {}, false);
    return true;
  }
  if (caret_ >= text_.size()) return false;
  const size_t to = word ? Layout().NextWordEnd(caret_) : Layout().NextCursor(caret_);
  Replace(caret_, to, {}, !word);
  return true;
}

void TextEditor::Replace(size_t from, size_t to, std::u16string_view with, bool typing) {
  TextChange change;
  change.at = from;
  change.removed = text_.substr(from, to - from);
  change.inserted.assign(with);
  change.caret_before = caret_;
  change.anchor_before = anchor_;
  // For example, typing "X" over a selection 2 to 4 of "abcd" puts the caret after it at 3.
  change.caret_after = from + with.size();
  Apply(change, false);
  history_.Record(std::move(change), typing);
}

void TextEditor::Apply(const TextChange& change, bool revert) {
  // Reverting swaps the roles of the two strings: it removes what was inserted and puts back what
  // was removed.
  const std::u16string& out = revert ? change.inserted : change.removed;
  const std::u16string& in = revert ? change.removed : change.inserted;
  text_.replace(change.at, out.size(), in);
  if (revert) {
    // Undo restores the caret and anchor from before the change, so a replaced selection comes
    // back selected; redoing a change leaves no selection.
    caret_ = change.caret_before;
    anchor_ = change.anchor_before;
  } else {
    caret_ = anchor_ = change.caret_after;
  }
  desired_x_ = -1;
  ++revision_;
  MarkLayoutDirty();
  KeepCaretVisible();
}

bool TextEditor::Undo() {
  TextChange change;
  // Read-only refuses undo even when there is history.
  if (read_only_ || !history_.TakeUndo(&change)) return false;
  Apply(change, true);
  return true;
}

bool TextEditor::Redo() {
  TextChange change;
  if (read_only_ || !history_.TakeRedo(&change)) return false;
  Apply(change, false);
  return true;
}

void TextEditor::Copy() {
  // A password never leaves the field.
  if (clipboard_ && HasSelection() && !options_.password) clipboard_->SetText(SelectedText());
}

bool TextEditor::Cut() {
  // A password is never cut, so it never reaches the clipboard.
  if (read_only_ || !HasSelection() || options_.password) return false;
  Copy();
  // The selection still exists here, so Backspace removes exactly what was copied.
  return Backspace(false);
}

bool TextEditor::Paste() {
  if (read_only_ || !clipboard_) return false;
  const std::u16string text = clipboard_->GetText();
  if (text.empty()) return false;
  // Breaking the run keeps the paste and any later typing as separate undo steps.
  history_.BreakRun();
  return InsertText(text, false);
}

bool TextEditor::HandleKey(uint32_t key, KeyModifiers mod) {
  const TextLayout& layout = Layout();
  auto move = [&](size_t to) {
    // SetCaret resets desired_x_, so the Up and Down branch sets it again after its move.
    const int keep_x = desired_x_;
    SetCaret(to, mod.shift);
    return keep_x;
  };
  switch (key) {
    case vk::kLeft:
    case vk::kRight: {
      const bool right = key == vk::kRight;
      // A plain arrow over a selection collapses it to that side without moving further: Ctrl+A
      // then Left gives 0.
      if (HasSelection() && !mod.shift && !mod.control) {
        move(right ? SelectionEnd() : SelectionStart());
      } else if (mod.control) {
        move(right ? layout.NextWordEnd(caret_) : layout.PrevWordStart(caret_));
      } else {
        // The move follows screen order, so Right in right-to-left text lowers the index.
        move(layout.MoveVisually(caret_, right));
      }
      return true;
    }
    case vk::kUp:
    case vk::kDown:
    case vk::kPrior:
    case vk::kNext: {
      // A single-line field claims Up and Down without moving, and passes Page Up and Page Down
      // on.
      if (!options_.multi_line) return key == vk::kUp || key == vk::kDown;
      int lines = key == vk::kUp ? -1 : key == vk::kDown ? 1 : 0;
      if (lines == 0) {
        // The page is the number of whole lines in the view minus one, at least 1; for example, a
        // 100-pixel view with 20-pixel lines gives 4.
        const int page = std::max(1, view_.cy / std::max(1, layout.LineHeight()) - 1);
        lines = key == vk::kPrior ? -page : page;
      }
      // The remembered x keeps the column across short lines. In "abcd\nx\nabcd" with the caret at
      // 11, Up clamps to 6 at the end of "x", and a second Up returns to column 4, which is index
      // 4.
      const int x = desired_x_ >= 0 ? desired_x_ : layout.CaretRect(caret_).left;
      move(layout.MoveLines(caret_, lines, x));
      desired_x_ = x;
      return true;
    }
    case vk::kHome:
      move(mod.control ? 0 : layout.LineStart(caret_));
      return true;
    case vk::kEnd:
      move(mod.control ? text_.size() : layout.LineEnd(caret_));
      return true;
    case vk::kBack:
      // The key counts as used even when nothing is removed.
      Backspace(mod.control);
      return true;
    case vk::kDelete:
      // Shift+Delete cuts, Ctrl+Insert copies and Shift+Insert pastes; Control with Shift on
      // Delete deletes a word.
      if (mod.shift && !mod.control) {
        Cut();
      } else {
        Delete(mod.control);
      }
      return true;
    case vk::kInsert:
      if (mod.control && !mod.shift) Copy();
      if (mod.shift && !mod.control) Paste();
      return mod.control || mod.shift;
    default:
      break;
  }
  // Letters are matched as uppercase virtual-key codes, and only with Control held.
  if (!mod.control) return false;
  switch (key) {
    case 'A':
      SelectAll();
      return true;
    case 'C':
      Copy();
      return true;
    case 'X':
      Cut();
      return true;
    case 'V':
      Paste();
      return true;
    case 'Z':
      // Ctrl+Shift+Z redoes, like Ctrl+Y.
      mod.shift ? Redo() : Undo();
      return true;
    case 'Y':
      Redo();
      return true;
    default:
      return false;
  }
}

bool TextEditor::HandleChar(char16_t ch) {
  if (ch == u'\r' || ch == u'\n') {
    if (!options_.multi_line) return false;
    // A line break is always its own undo step.
    history_.BreakRun();
    // The break is reported as used even when InsertText refuses it, for example while read-only.
    return InsertText(u"\n", false) || true;
  }
  if (ch == u'\t') {
    if (!options_.multi_line) return false;
    InsertText(u"\t", true);
    return true;
  }
  // All other control characters and DEL are refused: "a\x01\x1b\x7f" types only "a".
  if (ch < 0x20 || ch == 0x7F) return false;
  // Characters beyond the first plane arrive as two units; insert them together.
  if (ch >= 0xD800 && ch <= 0xDBFF) {
    pending_high_ = ch;
    return true;
  }
  if (ch >= 0xDC00 && ch <= 0xDFFF) {
    // A low surrogate with no stored high surrogate is dropped but still reported as used.
    if (!pending_high_) return true;
    const char16_t pair[2] = {pending_high_, ch};
    pending_high_ = 0;
    InsertText(std::u16string_view(pair, 2), true);
    return true;
  }
  // Any ordinary character discards a stored high surrogate that had no partner.
  pending_high_ = 0;
  InsertText(std::u16string_view(&ch, 1), true);
  return true;
}

void TextEditor::Press(UiPoint point, bool extend) {
  // SetCaret snaps the hit position, and without `extend` the anchor moves to it as well.
  SetCaret(Layout().HitTest(ToLayout(point)), extend);
}

void TextEditor::DragTo(UiPoint point) {
  // The anchor set by Press stays in place, and the hit-test result is used without snapping; the
  // typing run is not broken here.
  caret_ = Layout().HitTest(ToLayout(point));
  desired_x_ = -1;
  ChangedSelection();
  KeepCaretVisible();
}

void TextEditor::SelectWordAt(UiPoint point) {
  size_t start = 0;
  size_t end = 0;
  Layout().WordAt(Layout().HitTest(ToLayout(point)), &start, &end);
  // The anchor goes to the word's start and the caret to its end, so a later shift+click extends
  // from the word's start.
  anchor_ = start;
  caret_ = end;
  history_.BreakRun();
  ChangedSelection();
  KeepCaretVisible();
}

UiRect TextEditor::CaretRectInView() {
  UiRect r = Layout().CaretRect(caret_);
  r.Offset(-scroll_.x, -scroll_.y);
  return r;
}

void TextEditor::KeepCaretVisible() {
  // Without a view size there is nothing to keep in sight, so the scroll stays as it is.
  if (view_.cx <= 0 || view_.cy <= 0) return;
  const UiRect caret = Layout().CaretRect(caret_);
  // Layout() has just rebuilt the layout if it was dirty, so layout_'s size is current.
  const UiSize natural = layout_.NaturalSize();
  if (options_.multi_line) {
    scroll_.x = 0;
    if (caret.top < scroll_.y) scroll_.y = caret.top;
    // For example, a caret spanning 50 to 66 in a 40-pixel view scrolled to 0 moves the scroll to
    // 26.
    if (caret.bottom > scroll_.y + view_.cy) scroll_.y = caret.bottom - view_.cy;
    scroll_.y = std::clamp(scroll_.y, 0, std::max(0, natural.cy - view_.cy));
  } else {
    scroll_.y = 0;
    // Keep the caret and a little room after it in view; never scroll past the text.
    const int room = 1;
    if (caret.left < scroll_.x) scroll_.x = caret.left;
    if (caret.left + room > scroll_.x + view_.cx) scroll_.x = caret.left + room - view_.cx;
    // The clamp allows one pixel of room past the text's width, so the caret at the end stays
    // visible.
    scroll_.x = std::clamp(scroll_.x, 0, std::max(0, natural.cx + room - view_.cx));
  }
}

}  // namespace ui
