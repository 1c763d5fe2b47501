#include "ui/window/load_failure_text.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/utf.h"

namespace ui {
namespace {

// The path is cut like the system's path-sized buffer would, counted in
// characters rather than in UTF-8 bytes, and never through a character.
TEST(LoadFailureTextTest, HoldsThePathCutAtWholeCharacters) {
  const std::u16string prefix = u"Failed to load xml file ";
  const size_t room = kMaxLoadFailureChars - prefix.size();
  struct Case {
    const char* name;
    std::u16string path;
    std::u16string expected;
  };
  const std::u16string cjk(300, u'图');
  const std::u16string astral_at_cut = std::u16string(room - 1, u'a') + u"\U0001F600b";
  const Case cases[] = {
      {"short path, whole", u"/home/用户/skin/main.xml", prefix + u"/home/用户/skin/main.xml"},
      {"exactly full", std::u16string(room, u'x'), prefix + std::u16string(room, u'x')},
      {"three-byte characters count once", cjk, prefix + cjk.substr(0, room)},
      {"a pair across the cut is left out", astral_at_cut, prefix + std::u16string(room - 1, u'a')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = LoadFailureText(c.path);
    EXPECT_EQ(platform::Utf8ToUtf16(text), c.expected);
    EXPECT_EQ(platform::Utf16ToUtf8(platform::Utf8ToUtf16(text)), text) << "valid UTF-8";
  }
}

}  // namespace
}  // namespace ui
