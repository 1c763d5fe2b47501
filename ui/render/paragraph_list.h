#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

// What every back end's text layout does alike with its paragraphs, whatever
// a paragraph holds: splitting the text and keeping the layouts that did not
// change, and the caret and word moves over the paragraph's marks.
//
// A paragraph offers: `text` and `start` (its first index in the whole text),
// length(), last_cp() (its code point count), CpOf(local index), cp_index
// (each code point's first UTF-16 index, and the end), and its marks per code
// point: IsCursorStop(k), IsWordStart(k), IsWordEnd(k). A list is a vector of
// unique pointers to paragraphs, never empty.
namespace ui {

struct ParagraphPlace {
  size_t paragraph = 0;
  size_t local = 0;  // UTF-16 index inside the paragraph
};

// The text's paragraphs: split at "\n" for multi-line text, else one.
std::vector<std::u16string_view> SplitParagraphs(std::u16string_view text, bool multi_line);

// One slot per piece, holding the paragraphs of `old` that are equal at the
// start and at the end (when the look is the same); the other slots are empty.
template <typename Paragraph>
std::vector<std::unique_ptr<Paragraph>> KeepUnchangedParagraphs(std::vector<std::unique_ptr<Paragraph>> old,
                                                                 const std::vector<std::u16string_view>& pieces,
                                                                 bool same_look) {
  std::vector<std::unique_ptr<Paragraph>> kept(pieces.size());
  if (!same_look) return kept;
  size_t head = 0;
  while (head < old.size() && head < pieces.size() && old[head]->text == pieces[head]) {
    kept[head] = std::move(old[head]);
    ++head;
  }
  size_t tail = 0;
  while (tail < old.size() - head && tail < pieces.size() - head &&
         old[old.size() - 1 - tail]->text == pieces[pieces.size() - 1 - tail]) {
    kept[pieces.size() - 1 - tail] = std::move(old[old.size() - 1 - tail]);
    ++tail;
  }
  return kept;
}

// The word around code point k of a paragraph whose last code point is
// `last`, from its marks (a word starts before a code point where
// starts_at(k), and ends before one where ends_at(k)). A place right after a
// word's last character takes that word. first == end when there is none.
template <typename StartsAt, typename EndsAt>
void WordAround(size_t k, size_t last, StartsAt starts_at, EndsAt ends_at, size_t* first, size_t* end) {
  // Inside a word when the nearest boundary before is a start, not an end.
  auto inside = [&](size_t here) {
    if (starts_at(here)) return true;
    for (size_t j = here; j-- > 0;) {
      if (ends_at(j) && !starts_at(j)) return false;
      if (starts_at(j)) return !ends_at(here);
    }
    return false;
  };
  if (!inside(k) && k > 0 && ends_at(k)) --k;
  if (!inside(k)) {
    *first = *end = k;
    return;
  }
  size_t from = k;
  while (from > 0 && !starts_at(from)) --from;
  size_t to = k + 1;
  while (to < last && !ends_at(to)) ++to;
  *first = from;
  *end = to < last ? to : last;
}

// The paragraph holding a text index (clamped to the text's length).
template <typename List>
ParagraphPlace LocateIn(const List& list, size_t index, size_t length) {
  index = index < length ? index : length;
  size_t paragraph = 0;
  for (size_t low = 0, high = list.size(); low < high;) {  // the last paragraph starting at or before index
    const size_t mid = (low + high) / 2;
    if (list[mid]->start <= index) {
      paragraph = mid;
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  return {paragraph, index - list[paragraph]->start};
}

// The next and the previous caret stop; a paragraph's end steps over the
// line break to the next one's start, and back.
template <typename List>
size_t NextCursorIn(const List& list, size_t index, size_t length) {
  const ParagraphPlace at = LocateIn(list, index, length);
  const auto& p = *list[at.paragraph];
  if (at.local >= p.length()) return at.paragraph + 1 < list.size() ? list[at.paragraph + 1]->start : length;
  size_t k = p.CpOf(at.local) + 1;
  while (k < p.last_cp() && !p.IsCursorStop(k)) ++k;
  return p.start + p.cp_index[k < p.last_cp() ? k : p.last_cp()];
}

template <typename List>
size_t PrevCursorIn(const List& list, size_t index, size_t length) {
  const ParagraphPlace at = LocateIn(list, index, length);
  const auto& p = *list[at.paragraph];
  if (at.local == 0) return at.paragraph > 0 ? p.start - 1 : 0;  // to the end of the line before
  size_t k = p.CpOf(at.local) - 1;
  while (k > 0 && !p.IsCursorStop(k)) --k;
  return p.start + p.cp_index[k];
}

template <typename List>
size_t NextWordEndIn(const List& list, size_t index, size_t length) {
  ParagraphPlace at = LocateIn(list, index, length);
  size_t k = list[at.paragraph]->CpOf(at.local);
  if (k == list[at.paragraph]->last_cp()) {  // step over the line break
    if (at.paragraph + 1 >= list.size()) return length;
    ++at.paragraph;
    k = 0;
  }
  const auto& p = *list[at.paragraph];
  ++k;
  while (k < p.last_cp() && !p.IsWordEnd(k)) ++k;
  return p.start + p.cp_index[k < p.last_cp() ? k : p.last_cp()];
}

template <typename List>
size_t PrevWordStartIn(const List& list, size_t index, size_t length) {
  ParagraphPlace at = LocateIn(list, index, length);
  size_t k = list[at.paragraph]->CpOf(at.local);
  if (k == 0) {  // step over the line break
    if (at.paragraph == 0) return 0;
    --at.paragraph;
    k = list[at.paragraph]->last_cp();
  }
  const auto& p = *list[at.paragraph];
  if (k == 0) return p.start;
  --k;
  while (k > 0 && !p.IsWordStart(k)) --k;
  return p.start + p.cp_index[k];
}

template <typename List>
void WordAtIn(const List& list, size_t index, size_t length, size_t* start, size_t* end) {
  const ParagraphPlace at = LocateIn(list, index, length);
  const auto& p = *list[at.paragraph];
  size_t first = 0, last = 0;
  WordAround(
      p.CpOf(at.local), p.last_cp(), [&](size_t k) { return p.IsWordStart(k); },
      [&](size_t k) { return p.IsWordEnd(k); }, &first, &last);
  *start = p.start + p.cp_index[first];
  *end = p.start + p.cp_index[last];
}

}  // namespace ui
