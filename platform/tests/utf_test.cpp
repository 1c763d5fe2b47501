#include "platform/utf.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(UtfTest, RoundTripAndInvalidInput) {
  const std::string text = "ascii 中文 \xF0\x9F\x98\x80 end";  // BMP and a surrogate pair
  std::u16string wide = Utf8ToUtf16(text);
  EXPECT_EQ(wide, u"ascii 中文 \U0001F600 end");
  EXPECT_EQ(Utf16ToUtf8(wide), text);
  // Each byte of a broken sequence becomes U+FFFD; overlong forms and
  // encoded surrogates are broken too.
  EXPECT_EQ(Utf8ToUtf16("a\xE4\xB8"), u"a\uFFFD\uFFFD");
  EXPECT_EQ(Utf8ToUtf16("\xC0\xAF!"), u"\uFFFD\uFFFD!");
  EXPECT_EQ(Utf8ToUtf16("\xED\xA0\x80"), u"\uFFFD\uFFFD\uFFFD");
  EXPECT_EQ(Utf8ToUtf16("\xFF"), u"\uFFFD");
  EXPECT_EQ(Utf16ToUtf8(u"\xD800x"), "\xEF\xBF\xBDx");
  // Long ASCII runs take the fast path; a multi-byte character right after.
  std::string run(37, 'a');
  EXPECT_EQ(Utf8ToUtf16(run + "é"), std::u16string(37, u'a') + u"é");
}

TEST(UtfTest, OneCodePointAtATime) {
  struct Case {
    std::string bytes;
    size_t length;  // 0: not a valid sequence
    char32_t code;
  };
  const Case cases[] = {
      {"A", 1, U'A'},           {"\xC3\xA9", 2, U'é'},        {"\xE4\xB8\xAD", 3, U'中'},
      {"\xF0\x9F\x98\x80", 4, U'\U0001F600'},
      {"\xC0\xAF", 0, 0},       // overlong
      {"\xED\xA0\x80", 0, 0},   // an encoded surrogate
      {"\xF4\x90\x80\x80", 0, 0},  // beyond U+10FFFF
      {"\xE4\xB8", 0, 0},       // cut short
      {"\x80", 0, 0},            // a continuation byte alone
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    char32_t code = 0;
    EXPECT_EQ(DecodeUtf8CodePoint(c.bytes, 0, &code), c.length);
    if (c.length == 0) continue;
    EXPECT_EQ(code, c.code);
    std::string encoded;
    AppendCodePointUtf8(code, encoded);
    EXPECT_EQ(encoded, c.bytes);
  }
}

}  // namespace
}  // namespace platform
