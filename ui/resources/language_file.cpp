/*
 * Fills a UTF-16 string table from "id = text" lines, read from a file on disk or from a block of
 * memory. Both loaders cut their input into lines and pass each one to ParseLanguageLine, which
 * alone decides whether a line makes an entry.
 */
#include "ui/resources/language_file.h"

#include <cstdio>
#include <vector>

#include "platform/file_path.h"
#include "ui/markup/utf.h"

namespace ui {

namespace {

// Blanks and every character with a code up to 29 (tabs, line ends).
inline bool IsTrimmed(char c) {
  auto u = static_cast<unsigned char>(c);
  return u == ' ' || u <= 29;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsTrimmed(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsTrimmed(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

// Empty pieces are dropped, and exactly two non-empty pieces must remain: "==DOUBLE==x" gives
// DOUBLE and x, while "A=b=c" stops at its third piece. A piece made only of blanks still counts
// as a piece.
void ParseLanguageLine(std::string_view line, StringTable& table) {
  line = Trim(line);
  std::string_view pieces[2];
  size_t count = 0;
  while (!line.empty()) {
    size_t equals = line.find('=');
    std::string_view piece = line.substr(0, equals);
    if (!piece.empty()) {
      if (count == 2) return;  // a third piece: no entry
      pieces[count++] = piece;
    }
    if (equals == std::string_view::npos) break;
    line.remove_prefix(equals + 1);
  }
  if (count != 2) return;
  std::string_view id = Trim(pieces[0]);
  std::string_view text = Trim(pieces[1]);
  // An id that holds ';' anywhere is skipped, which turns lines such as ";STRING_X = y" into
  // comments.
  if (id.find(';') != std::string_view::npos) return;
  // A later line with the same id replaces the earlier text.
  table.insert_or_assign(Utf8ToUtf16(id), Utf8ToUtf16(text));
}

bool LoadLanguageFile(const std::string& path, StringTable& table) {
  std::FILE* file = platform::OpenFile(path, "rb");
  if (file == nullptr) return false;
  // Lines are read in pieces of at most 4,095 bytes; a zero byte ends a line's text.
  char buffer[4096];
  // A trailing "\r\n" stays in the buffer, and Trim removes it because both codes are under 30.
  while (std::fgets(buffer, sizeof buffer, file) != nullptr) {
    ParseLanguageLine(std::string_view(buffer), table);
  }
  std::fclose(file);
  return true;
}

void LoadLanguageBlock(std::string_view block, StringTable& table) {
  std::string line;
  // The loop runs while start <= size, so the text after the last '\n' is parsed too; an empty
  // block parses one empty line.
  for (size_t start = 0; start <= block.size();) {
    size_t end = block.find('\n', start);
    if (end == std::string_view::npos) end = block.size();
    line.clear();
    for (size_t i = start; i < end; ++i) {
      if (block[i] != '\0') line.push_back(block[i]);
    }
    ParseLanguageLine(line, table);
    start = end + 1;
  }
}

}  // namespace ui
