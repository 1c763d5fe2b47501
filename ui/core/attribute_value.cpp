/*
 * Lenient readers for skin attribute values, all built on ReadInt, plus strict checks that reuse
 * ReadInt but demand digits and the whole text, a walker for name="value" lists and a
 * blank-separated word splitter. ReadInt saturates instead of overflowing, and returns its
 * starting offset when it finds no digits. Both ReadInts and IsIntListText rely on that: the first
 * to leave zeros, the second to reject the text.
 */
#include "ui/core/attribute_value.h"

#include <cstdint>
#include <limits>
#include <vector>

namespace ui {

namespace {

// A blank is any code from 1 to 32, so tabs and newlines count as well as spaces. Code 0 does not
// count.
bool IsBlank(char16_t c) { return c >= 1 && c <= 32; }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Reads one integer starting at `pos`; returns the offset after it.
size_t ReadInt(std::u16string_view text, size_t pos, int* value) {
  size_t i = pos;
  while (i < text.size() && IsBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
    negative = text[i] == u'-';
    ++i;
  }
  if (i >= text.size() || !IsDigit(text[i])) {
    *value = 0;
    // Returning pos rather than i means skipped blanks and a lone sign count as unconsumed: for "
    // -x", end stays at 0.
    return pos;  // no digits: nothing consumed
  }
  int64_t v = 0;
  // Digits stop accumulating once v passes 2^31, which keeps v within int64. The limit is 2^31
  // rather than INT32_MAX so that "-2147483648" still reads exactly, while "99999999999" saturates
  // to INT32_MAX.
  constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  for (; i < text.size() && IsDigit(text[i]); ++i) {
    if (v <= kLimit) v = v * 10 + (text[i] - u'0');
  }
  if (negative) v = -v;
  if (v > std::numeric_limits<int32_t>::max()) v = std::numeric_limits<int32_t>::max();
  if (v < std::numeric_limits<int32_t>::min()) v = std::numeric_limits<int32_t>::min();
  *value = static_cast<int>(v);
  return i;
}

// Reads `count` integers, each after the first preceded by one separator
// character. Stops (leaving zeros) when the text runs out.
void ReadInts(std::u16string_view text, int* out, int count) {
  for (int n = 0; n < count; ++n) out[n] = 0;
  size_t pos = 0;
  for (int n = 0; n < count; ++n) {
    if (n > 0) {
      if (pos >= text.size()) return;
      // The separator is not checked, so "1x2" reads as 1 and 2. A number with no digits leaves
      // pos where it was, so for "a,5" the skip consumes 'a', the ',' reads as 0, and the result
      // is 0, 0.
      ++pos;  // the separator, whatever it is
    }
    pos = ReadInt(text, pos, &out[n]);
  }
}

}  // namespace

int ParseInt(std::u16string_view text, size_t* end) {
  int value = 0;
  size_t stop = ReadInt(text, 0, &value);
  if (end) *end = stop;
  return value;
}

UiRect ParseFrame(std::u16string_view text) {
  int v[4];
  ReadInts(text, v, 4);
  return UiRect{v[0], v[1], v[2], v[3]};
}

UiSize ParsePair(std::u16string_view text) {
  int v[2];
  ReadInts(text, v, 2);
  return UiSize{v[0], v[1]};
}

// Case and blanks matter: "True" and " true" both read as false.
bool ParseBool(std::u16string_view text) { return text == u"true"; }

bool IsIntListText(std::u16string_view text, int count) {
  size_t pos = 0;
  for (int n = 0; n < count; ++n) {
    if (n > 0) {
      if (pos >= text.size()) return false;
      ++pos;  // the separator
    }
    int ignored = 0;
    const size_t end = ReadInt(text, pos, &ignored);
    // Unlike ReadInts, a missing number rejects the text instead of reading as 0.
    if (end == pos) return false;  // no digits
    pos = end;
  }
  while (pos < text.size() && IsBlank(text[pos])) ++pos;
  // Trailing blanks are allowed, but any other leftover fails: "1,2" passes as two integers,
  // "1,2x" does not.
  return pos == text.size();
}

bool IsIntText(std::u16string_view text) { return IsIntListText(text, 1); }

bool IsBoolText(std::u16string_view text) { return text == u"true" || text == u"false"; }

bool IsSizeText(std::u16string_view text) { return text == u"auto" || text == u"stretch" || IsIntText(text); }

std::u16string_view SkipBlanks(std::u16string_view text) {
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  return text.substr(i);
}

void ForEachAttribute(std::u16string_view list,
                      const std::function<void(std::u16string_view, std::u16string_view)>& visit) {
  size_t pos = 0;
  while (pos < list.size()) {
    size_t eq = list.find(u'=', pos);
    if (eq == std::u16string_view::npos) return;
    std::u16string_view name = list.substr(pos, eq - pos);
    // The quote must follow "=" directly. The name is not trimmed, and a value cannot contain a
    // double quote because no escape is read.
    if (eq + 1 >= list.size() || list[eq + 1] != u'"') return;
    size_t value_start = eq + 2;
    size_t close = list.find(u'"', value_start);
    if (close == std::u16string_view::npos) return;
    visit(name, list.substr(value_start, close - value_start));
    pos = close + 1;
    // The next item needs exactly one blank and more text after the quote.
    if (pos >= list.size() || list[pos] != u' ') return;
    ++pos;
  }
}

std::vector<std::u16string_view> SplitWords(std::u16string_view text) {
  std::vector<std::u16string_view> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsBlank(text[i])) ++i;
    size_t start = i;
    while (i < text.size() && !IsBlank(text[i])) ++i;
    // Runs of blanks and blanks at either end give no empty words.
    if (i > start) words.push_back(text.substr(start, i - start));
  }
  return words;
}

}  // namespace ui
