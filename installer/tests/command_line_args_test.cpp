#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "installer/command_line_args.h"
#include "platform/process.h"
#include "platform/utf.h"
#include "test_support/temp_user_hive.h"

// The command line's table on both systems: the splitting rules are the
// program's own, so they hold alike.
namespace {

std::string U8(const std::u16string& text) { return platform::Utf16ToUtf8(text); }

TEST(CommandLineArgsTest, ParseRules) {
  TempUserHive existing;  // an existing folder for the "path" rule
  const std::string folder = existing.folder().string();
  struct Case {
    std::string text;
    std::map<std::string, std::string> table;
  };
  const Case cases[] = {
      {"", {{"path", platform::ExecutablePath()}}},
      {"installPath:", {{"installPath", ""}}},
      {"installPath:D:\\Tools", {{"installPath", "D:\\Tools"}}},
      {"a:b", {{"", ""}}},
      {":x", {{"", ""}}},
      {"ab:c", {{"ab", "c"}}},
      {"key:yz:w", {{"key", "yz:w"}}},
      {"silent", {{"silent", ""}}},
      {"channel:x channel:y", {{"channel", "y"}}},
      {"channel:abc_upgrade \"installPath:/srv/My Apps\"", {{"channel", "abc_upgrade"}, {"installPath", "/srv/My Apps"}}},
      {folder, {{"path", folder}}},
      {"x \"\" y", {{"x", ""}, {"y", ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CommandLineArgs args;
    EXPECT_TRUE(args.Parse(platform::Utf8ToUtf16(c.text)));
    std::map<std::string, std::string> table;
    for (const auto& [key, value] : args.table()) table[U8(key)] = U8(value);
    EXPECT_EQ(table, c.table);
  }
  CommandLineArgs args;
  args.Parse(u"channel:x");
  EXPECT_EQ(args.Get(u"installPath"), u"");
  EXPECT_EQ(args.table().size(), 2u) << "reading an absent key enters it empty";
}

// The program's arguments are taken as given wherever they stand: a quote,
// a space or a backslash means the same in first position as in any other.
// Their joined text (for the log) splits back into the same arguments.
TEST(CommandLineArgsTest, ArgumentsAreTakenAsGivenInAnyPosition) {
  const std::vector<std::string> arguments = {"installPath:/srv/My \"Apps\"", "kk:say \"hi\"", "ww:back\\slash\\",
                                              "channel:a\\\"b", "plain:1"};
  for (size_t first = 0; first < arguments.size(); ++first) {
    std::vector<std::string> rotated(arguments.begin() + first, arguments.end());
    rotated.insert(rotated.end(), arguments.begin(), arguments.begin() + first);
    SCOPED_TRACE(rotated[0]);
    CommandLineArgs args;
    ASSERT_TRUE(args.SetArguments(rotated));
    EXPECT_EQ(U8(args.Get(u"installPath")), "/srv/My \"Apps\"");
    EXPECT_EQ(U8(args.Get(u"kk")), "say \"hi\"");
    EXPECT_EQ(U8(args.Get(u"ww")), "back\\slash\\");
    EXPECT_EQ(U8(args.Get(u"channel")), "a\\\"b");
    EXPECT_EQ(args.table().size(), 5u);
    if (first == 1) {
      CommandLineArgs joined;
      joined.Parse(u"program " + args.raw_text());
      EXPECT_EQ(U8(joined.Get(u"installPath")), "/srv/My \"Apps\"");
      EXPECT_EQ(U8(joined.Get(u"channel")), "a\\\"b");
    }
  }
}

// An argument that is not valid UTF-8 is refused, never silently changed.
TEST(CommandLineArgsTest, ArgumentsThatAreNotUtf8AreRefused) {
  struct Case {
    std::string argument;
    bool accepted;
    const char* shown;
  };
  const Case cases[] = {
      {"installPath:/opt/数据", true, "installPath:/opt/数据"},
      {"installPath:/opt/\xE6\x95", false, "installPath:/opt/\\xE6\\x95"},    // cut short
      {"installPath:/opt/caf\xE9", false, "installPath:/opt/caf\\xE9"},        // Latin-1
      {"installPath:/opt/\xC0\xAF", false, "installPath:/opt/\\xC0\\xAF"},      // overlong "/"
      {"installPath:/opt/\xED\xA0\x80", false, "installPath:/opt/\\xED\\xA0\\x80"},  // surrogate
      {"channel:\xFF", false, "channel:\\xFF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    CommandLineArgs args;
    std::string refused;
    EXPECT_EQ(args.SetArguments({"channel:ok", c.argument}, &refused), c.accepted);
    EXPECT_EQ(EscapeInvalidUtf8(c.argument), c.shown);
    if (c.accepted) continue;
    EXPECT_EQ(refused, c.argument);
    EXPECT_TRUE(args.table().empty());
  }
}

}  // namespace
