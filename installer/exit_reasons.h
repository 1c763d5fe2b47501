#pragma once

#include <array>
#include <string>

// The exit-retention page's reasons: five boxes ("checkbox_1" to "checkbox_5")
// and a free-text feedback box.
inline constexpr int kExitReasonCount = 5;
using ExitReasonBoxes = std::array<bool, kExitReasonCount>;

// The word each ticked box adds to the report, by box number 1 to 5.
const char16_t* ExitReasonWord(int box_number);

// The "btn_exit" value reported when the user quits from the page: "Start ",
// the feedback with every line break removed and a space after it, then the
// words of the ticked boxes in box order, without separators. The feedback
// travels inside a JSON string unescaped by the report, so ASCII double quotes
// become U+201D and backslashes and other control characters are escaped here;
// the server reads back exactly what the user typed.
std::u16string ExitReasonReportText(const std::u16string& feedback, const ExitReasonBoxes& boxes);
