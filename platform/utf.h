#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// UTF-8 <-> UTF-16 for the wide text of the UI and the application. Invalid
// input never fails: each byte of a malformed UTF-8 sequence, and each
// unpaired surrogate, becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view utf8);
// Appends to `out` (lets a caller reserve room for a terminator or reuse a buffer).
void AppendUtf8ToUtf16(std::string_view utf8, std::u16string& out);
std::string Utf16ToUtf8(std::u16string_view utf16);
// Converts into `out`, which must have room for utf8.size() units (UTF-8
// never needs more); returns the number of units written.
size_t ConvertUtf8ToUtf16(std::string_view utf8, char16_t* out);

// One code point at a time: appends the UTF-8 bytes of `code` (at most
// U+10FFFF); decodes the sequence at byte `at` into `code` and returns its
// length, or 0 when the bytes there are not a valid, shortest-form sequence
// of a scalar value.
void AppendCodePointUtf8(char32_t code, std::string& out);
size_t DecodeUtf8CodePoint(std::string_view utf8, size_t at, char32_t* code);

}  // namespace platform
