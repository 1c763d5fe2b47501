#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

// The installer's command line as a table of keys and values. One process-wide
// instance, filled on the main thread before any other thread exists and only
// read afterwards.
class CommandLineArgs {
 public:
  // Created empty on first use, never destroyed.
  static CommandLineArgs& Instance();

  // Rebuilds the table from the text after the program path, split as the
  // desktop system splits program arguments; an empty text gives one argument,
  // this program's path. Always true here (the splitter cannot fail).
  bool Parse(const std::u16string& text);
  // The same rules for arguments already split.
  void ParseArguments(const std::vector<std::string>& arguments);
  // The program's own arguments (argv after the program) taken as given: each
  // is one argument wherever it stands, whatever quotes or spaces it holds;
  // raw_text becomes their joined text for the log. An argument that is not
  // valid UTF-8 would be changed by the conversion to wide text (a folder
  // name above all), so it is refused: false, the table left empty, and
  // `refused` (may be null) gets the first such argument.
  bool SetArguments(const std::vector<std::string>& arguments, std::string* refused = nullptr);

  // The value of `key`; an absent key is entered with an empty value.
  std::u16string& Get(const std::u16string& key);

  const std::u16string& raw_text() const { return raw_text_; }
  void set_raw_text(const std::u16string& text) { raw_text_ = text; }
  const std::map<std::u16string, std::u16string>& table() const { return table_; }

 private:
  std::u16string raw_text_;
  std::map<std::u16string, std::u16string> table_;
};

// Whether the bytes are valid UTF-8 (shortest forms of scalar values only).
bool IsValidUtf8(std::string_view text);
// The text with every byte that is not part of valid UTF-8 shown as \xNN.
std::string EscapeInvalidUtf8(std::string_view text);

// The text of argv after the program: each argument quoted where needed so that
// Parse splits it back into the same arguments (for the log and `raw_text`).
std::u16string JoinArguments(const std::vector<std::string>& arguments);
