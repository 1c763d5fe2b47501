#pragma once

#include <string>
#include <string_view>

namespace ui {

// Where an editor's cut, copy and paste go. The field's own implementation
// talks to the display's clipboard; tests can use any other.
class TextClipboard {
 public:
  virtual ~TextClipboard() = default;
  // The clipboard proper (explicit cut, copy and paste).
  virtual void SetText(std::u16string_view text) = 0;
  virtual std::u16string GetText() = 0;
  // The current selection, offered to other programs as it changes.
  virtual void SetSelectionText(std::u16string_view text) { (void)text; }
};

}  // namespace ui
