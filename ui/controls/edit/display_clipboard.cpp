/*
 * Bridges text controls to the platform clipboard and selection, converting between UTF-16 here
 * and the UTF-8 the platform calls take.
 */
#include "ui/controls/edit/display_clipboard.h"

#include "platform/display/clipboard.h"
#include "ui/markup/utf.h"

namespace ui {

// One shared instance, created on first call.
DisplayClipboard* DisplayClipboard::Get() {
  static DisplayClipboard clipboard;
  return &clipboard;
}

void DisplayClipboard::SetText(std::u16string_view text) {
  platform::SetClipboardText(Utf16ToUtf8(text));
}

std::u16string DisplayClipboard::GetText() {
  return Utf8ToUtf16(platform::GetClipboardText());
}

void DisplayClipboard::SetSelectionText(std::u16string_view text) {
  platform::OfferSelectedText(Utf16ToUtf8(text));
}

}  // namespace ui
