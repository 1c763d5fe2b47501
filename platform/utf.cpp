/*
 * Converts between UTF-8 and UTF-16 and encodes or decodes single code points. Utf8ToUtf16 goes
 * through AppendUtf8ToUtf16, which sizes the buffer to the byte count, and ConvertUtf8 fills it.
 * ConvertUtf8 copies ASCII in blocks, then runs of three-byte sequences, then any other sequence.
 * Each byte that does not start a valid, shortest-form scalar value becomes U+FFFD. Utf16ToUtf8
 * joins surrogate pairs and hands each code point to AppendCodePointUtf8. DecodeUtf8CodePoint
 * checks one sequence by the same rules but returns 0 instead of replacing.
 */
#include "platform/utf.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {

namespace {

constexpr char16_t kReplacement = 0xFFFD;

// Converts into `out`, which has room for (end - in) units; returns the end.
char16_t* ConvertUtf8(const unsigned char* in, const unsigned char* end, char16_t* out) {
  while (in < end) {
#if defined(__SSE2__)
    // ASCII runs, sixteen bytes at a time. Widening all sixteen is safe even
    // when fewer are ASCII: the output never runs ahead of the input.
    while (end - in >= 16) {
      __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
      __m128i zero = _mm_setzero_si128();
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(chunk, zero));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpackhi_epi8(chunk, zero));
      // Bit i is set when byte i has its high bit, so the trailing-zero count is the number of
      // ASCII bytes before the first other one: a chunk whose sixth byte is 0xE4 has bit 5 lowest
      // and advances five.
      unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(chunk));
      if (mask == 0) {
        in += 16;
        out += 16;
        continue;
      }
      int ascii = __builtin_ctz(mask);
      in += ascii;
      out += ascii;
      break;
    }
#else
    while (end - in >= 8) {
      uint64_t word;
      std::memcpy(&word, in, 8);
      // A byte with its high bit set stops the block copy, and the byte-wise code below resumes at
      // the start of this word.
      if (word & 0x8080808080808080ull) break;
      for (int i = 0; i < 8; ++i) out[i] = in[i];
      in += 8;
      out += 8;
    }
#endif
    if (in >= end) break;
    unsigned c = *in;
    if (c < 0x80) {
      *out++ = static_cast<char16_t>(c);
      ++in;
      continue;
    }
    // Runs of three-byte sequences (CJK), the common case after ASCII.
    if ((c & 0xF0) == 0xE0) {
      while (end - in >= 3 && (in[0] & 0xF0) == 0xE0 && (in[1] & 0xC0) == 0x80 && (in[2] & 0xC0) == 0x80) {
        uint32_t code = ((in[0] & 0x0Fu) << 12) | ((in[1] & 0x3Fu) << 6) | (in[2] & 0x3Fu);
        // An overlong or surrogate value leaves the run, and the general path below then sees the
        // same lead byte and replaces it.
        if (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF)) break;
        *out++ = static_cast<char16_t>(code);
        in += 3;
      }
      if (in >= end || *in < 0x80) continue;
      // Any non-ASCII byte can be here, a lead byte of another length or a stray continuation
      // byte, so it goes through the full check.
      c = *in;
    }
    // Other sequences: length, minimum value (no overlong forms).
    int length;
    uint32_t code;
    uint32_t minimum;
    // 0xC0 and 0xC1 fall to the replacement branch because they could only begin overlong forms,
    // and 0xF5 and above would pass U+10FFFF.
    if (c >= 0xC2 && c <= 0xDF) {
      length = 2;
      code = c & 0x1F;
      minimum = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
      length = 3;
      code = c & 0x0F;
      minimum = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
      length = 4;
      code = c & 0x07;
      minimum = 0x10000;
    } else {
      *out++ = kReplacement;
      ++in;
      continue;
    }
    // A sequence cut off by the end replaces only its lead byte, and its remaining bytes are then
    // replaced one by one, so "a\xE4\xB8" gives two U+FFFD.
    if (end - in < length) {
      *out++ = kReplacement;
      ++in;
      continue;
    }
    bool valid = true;
    for (int i = 1; i < length; ++i) {
      unsigned next = in[i];
      if ((next & 0xC0) != 0x80) {
        valid = false;
        break;
      }
      code = (code << 6) | (next & 0x3F);
    }
    // Only one byte is consumed on failure so the following bytes are examined afresh:
    // "\xED\xA0\x80" yields three replacements.
    if (!valid || code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
      *out++ = kReplacement;
      ++in;
      continue;
    }
    in += length;
    // Example: U+1F600 less 0x10000 is 0xF600, giving 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 =
    // 0xDE00.
    if (code >= 0x10000) {
      code -= 0x10000;
      *out++ = static_cast<char16_t>(0xD800 + (code >> 10));
      *out++ = static_cast<char16_t>(0xDC00 + (code & 0x3FF));
    } else {
      *out++ = static_cast<char16_t>(code);
    }
  }
  return out;
}

}  // namespace

size_t ConvertUtf8ToUtf16(std::string_view utf8, char16_t* out) {
  const auto* in = reinterpret_cast<const unsigned char*>(utf8.data());
  return static_cast<size_t>(ConvertUtf8(in, in + utf8.size(), out) - out);
}

void AppendUtf8ToUtf16(std::string_view utf8, std::u16string& out) {
  // A UTF-8 text never needs more UTF-16 units than it has bytes.
  size_t old_size = out.size();
  out.resize(old_size + utf8.size());
  // The string is first grown to the worst case, then shrunk to the units actually written,
  // keeping what was in `out` before.
  out.resize(old_size + ConvertUtf8ToUtf16(utf8, out.data() + old_size));
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  AppendUtf8ToUtf16(utf8, out);
  return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
  std::string out;
  out.reserve(utf16.size());
  for (size_t i = 0; i < utf16.size(); ++i) {
    uint32_t code = utf16[i];
    if (code >= 0xD800 && code <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
        utf16[i + 1] <= 0xDFFF) {
      code = 0x10000 + ((code - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
      ++i;
    } else if (code >= 0xD800 && code <= 0xDFFF) {
      code = kReplacement;
    }
    AppendCodePointUtf8(code, out);
  }
  return out;
}

void AppendCodePointUtf8(char32_t code, std::string& out) {
  // There is no range check: the last branch takes any value from 0x10000 up, so callers keep
  // `code` at most U+10FFFF.
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

size_t DecodeUtf8CodePoint(std::string_view s, size_t at, char32_t* code) {
  auto byte = [&](size_t i) { return static_cast<uint8_t>(s[i]); };
  if (at >= s.size()) return 0;
  const uint8_t b = byte(at);
  // 110xxxxx gives 2, 1110xxxx gives 3 and 11110xxx gives 4; continuation bytes and 0xF8 and above
  // give 0.
  const size_t length = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
  if (length == 0 || at + length > s.size()) return 0;
  // 0x7F >> length keeps the lead byte's payload bits: 0x1F for two bytes, 0x0F for three, 0x07
  // for four.
  char32_t value = length == 1 ? b : b & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    value = (value << 6) | (byte(at + i) & 0x3F);
  }
  // The shortest-form minimum is indexed by length: "\xC0\xAF" decodes to 0x2F, below 0x80, and is
  // rejected.
  static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  if (value < kMin[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  *code = value;
  return length;
}

}  // namespace platform
