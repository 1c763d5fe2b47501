/*
 * Converts every backslash to a slash and drops any slash that directly follows another, in one
 * pass over the input.
 */
#include "ui/markup/skin_path.h"

namespace ui {

std::u16string NativeSkinPath(std::u16string_view path) {
  std::u16string result;
  result.reserve(path.size());
  for (char16_t c : path) {
    if (c == u'\\') c = u'/';
    if (c == u'/' && !result.empty() && result.back() == u'/') continue;
    result.push_back(c);
  }
  return result;
}

}  // namespace ui
