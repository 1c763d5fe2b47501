/*
 * Splits text at each newline, leaving the newline characters out of every paragraph.
 */
#include "ui/render/paragraph_list.h"

namespace ui {

std::vector<std::u16string_view> SplitParagraphs(std::u16string_view text, bool multi_line) {
  std::vector<std::u16string_view> pieces;
  if (!multi_line) {
    pieces.push_back(text);
    return pieces;
  }
  size_t from = 0;
  for (size_t at = text.find(u'\n'); at != std::u16string_view::npos; at = text.find(u'\n', from)) {
    pieces.push_back(text.substr(from, at - from));
    from = at + 1;
  }
  // The rest after the last newline is always added, so "a\n" gives "a" and "".
  pieces.push_back(text.substr(from));
  return pieces;
}

}  // namespace ui
