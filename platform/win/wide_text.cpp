/*
 * Converts between UTF-8 text and the system's wide strings through the shared UTF-16 routines,
 * copying or reinterpreting code units one for one, which the size check below guarantees.
 */
#include "platform/win/wide_text.h"

#include "platform/utf.h"

namespace platform::win {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "the system's wide characters are UTF-16 units");

std::wstring Wide(std::string_view utf8) {
  std::u16string text = Utf8ToUtf16(utf8);
  return std::wstring(text.begin(), text.end());
}

std::string Narrow(std::wstring_view wide) {
  return Utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(wide.data()), wide.size()));
}

}  // namespace platform::win
