#pragma once

#include "ui/controls/edit/text_clipboard.h"

namespace ui {

// The display's clipboard, and the selection offered as it changes, shared
// with other programs.
class DisplayClipboard : public TextClipboard {
 public:
  static DisplayClipboard* Get();

  void SetText(std::u16string_view text) override;
  std::u16string GetText() override;
  void SetSelectionText(std::u16string_view text) override;
};

}  // namespace ui
