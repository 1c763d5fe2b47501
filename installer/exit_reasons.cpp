/*
 * Builds the exit-retention report text by escaping the feedback one character at a time, then
 * appending the ticked boxes' words from ExitReasonWord.
 */
#include "installer/exit_reasons.h"

#include <cstdio>

const char16_t* ExitReasonWord(int box_number) {
  static constexpr const char16_t* kWords[kExitReasonCount] = {u"已安装", u"曾安装", u"下载错", u"不喜欢",
                                                               u"无理由"};
  // Box numbers outside 1 to 5, such as 0, give an empty word.
  return box_number >= 1 && box_number <= kExitReasonCount ? kWords[box_number - 1] : u"";
}

std::u16string ExitReasonReportText(const std::u16string& feedback, const ExitReasonBoxes& boxes) {
  std::u16string text = u"Start ";
  for (char16_t c : feedback + u" ") {
    if (c == u'\r' || c == u'\n') continue;
    if (c == u'"') {
      text += u'\u201D';
    } else if (c == u'\\') {
      text += u"\\\\";
    } else if (c < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
      text.append(escaped, escaped + 6);
    } else {
      text += c;
    }
  }
  for (int i = 0; i < kExitReasonCount; ++i)
    if (boxes[i]) text += ExitReasonWord(i + 1);
  return text;
}
