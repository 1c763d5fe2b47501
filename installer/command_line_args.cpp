/*
 * Turns the installer's command line into a key/value table held by one process-wide instance.
 * Parse and SetArguments both clear the table and fill it through ParseArguments. SetArguments
 * first checks every argument for valid UTF-8 and records their joined text. JoinArguments quotes
 * arguments so that splitting its output gives the same list back.
 */
#include "installer/command_line_args.h"

#include <cstdio>

#include "platform/command_line.h"
#include "platform/file_system.h"
#include "platform/utf.h"

CommandLineArgs& CommandLineArgs::Instance() {
  static auto* instance = new CommandLineArgs();
  return *instance;
}

bool CommandLineArgs::Parse(const std::u16string& text) {
  ParseArguments(platform::SplitCommandLine(platform::Utf16ToUtf8(text)));
  return true;
}

void CommandLineArgs::ParseArguments(const std::vector<std::string>& arguments) {
  table_.clear();
  for (const std::string& argument : arguments) {
    if (argument.empty()) continue;
    std::u16string text = platform::Utf8ToUtf16(argument);
    // An argument naming an existing path is stored under "path" before any colon is looked at, so
    // an existing "D:\Tools" never becomes a key; a later path overwrites an earlier one.
    if (platform::PathExists(argument)) {
      table_[u"path"] = text;
      continue;
    }
    // Only the first colon splits: "installPath:D:\Tools" has its colon at 11, giving key
    // "installPath" and value "D:\Tools".
    size_t colon = text.find(u':');
    if (colon == std::u16string::npos) {
      table_[text] = u"";
    } else if (colon < 2) {
      table_[u""] = u"";  // a drive-letter-like start that names nothing
    } else {
      table_[text.substr(0, colon)] = text.substr(colon + 1);
    }
  }
}

bool CommandLineArgs::SetArguments(const std::vector<std::string>& arguments, std::string* refused) {
  table_.clear();
  raw_text_.clear();
  for (const std::string& argument : arguments) {
    // The table and raw text were cleared above, so refusing at the first invalid argument leaves
    // both empty.
    if (IsValidUtf8(argument)) continue;
    if (refused) *refused = argument;
    return false;
  }
  raw_text_ = JoinArguments(arguments);
  ParseArguments(arguments);
  return true;
}

bool IsValidUtf8(std::string_view text) {
  char32_t code = 0;
  for (size_t at = 0; at < text.size();) {
    const size_t length = platform::DecodeUtf8CodePoint(text, at, &code);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

std::string EscapeInvalidUtf8(std::string_view text) {
  std::string shown;
  char32_t code = 0;
  for (size_t at = 0; at < text.size();) {
    const size_t length = platform::DecodeUtf8CodePoint(text, at, &code);
    if (length > 0) {
      shown.append(text.substr(at, length));
      at += length;
      continue;
    }
    // An undecodable byte is shown alone and decoding resumes at the next byte; eight bytes hold
    // "\xNN" and its terminator.
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(text[at]));
    shown += escaped;
    ++at;
  }
  return shown;
}

std::u16string& CommandLineArgs::Get(const std::u16string& key) { return table_[key]; }

std::u16string JoinArguments(const std::vector<std::string>& arguments) {
  std::string text;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& a = arguments[i];
    if (i > 0) text += ' ';
    // An empty argument is not plain, so it is written as "" and still counts as one argument.
    bool plain = !a.empty() && a.find_first_of(" \t\"") == std::string::npos;
    if (plain) {
      text += a;
      continue;
    }
    // The first argument follows the program rule: quoted, backslashes literal.
    if (i == 0) {
      text += '"' + a + '"';
      continue;
    }
    // Backslashes are counted and written only once the next character is known: before a quote
    // they are doubled plus one escaping backslash, before anything else they stay as they are.
    text += '"';
    size_t backslashes = 0;
    for (char c : a) {
      if (c == '\\') {
        ++backslashes;
        continue;
      }
      if (c == '"') {
        text.append(backslashes * 2 + 1, '\\');
      } else {
        text.append(backslashes, '\\');
      }
      backslashes = 0;
      text += c;
    }
    text.append(backslashes * 2, '\\');
    text += '"';
  }
  return platform::Utf8ToUtf16(text);
}
