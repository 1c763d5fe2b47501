#include "ui/window/load_failure_text.h"

#include "platform/utf.h"

namespace ui {

std::string LoadFailureText(std::u16string_view path) {
  std::u16string text = u"Failed to load xml file " + std::u16string(path);
  if (text.size() > kMaxLoadFailureChars) {
    size_t end = kMaxLoadFailureChars;
    // Leave a surrogate pair whole: its high half alone is no character.
    if (text[end - 1] >= 0xD800 && text[end - 1] <= 0xDBFF) --end;
    text.resize(end);
  }
  return platform::Utf16ToUtf8(text);
}

}  // namespace ui
