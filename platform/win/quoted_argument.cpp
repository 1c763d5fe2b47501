/*
 * Wraps an argument in quotes for a command line, doubling backslashes only before a quote or the
 * closing quote.
 */
#include "platform/win/quoted_argument.h"

namespace platform::win {

std::wstring QuotedArgument(const std::wstring& argument) {
  std::wstring out = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // For a\"b, one pending backslash before the quote becomes three, giving "a\\\"b".
    out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    out.push_back(c);
  }
  out.append(backslashes * 2, L'\\');
  out.push_back(L'"');
  return out;
}

}  // namespace platform::win
