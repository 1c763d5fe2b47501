/*
 * Checks the platform's small helper functions against fixed expectations: texts for error codes,
 * GUID creation and formatting, MD5 hex digests, the bitness word and the operating-system
 * description. The description cases write a temporary os-release file and pass in the kernel name
 * and release, so they do not depend on the machine running the test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>

#include "platform/guid.h"
#include "platform/md5.h"
#include "platform/system_info.h"
#include "platform/system_messages.h"
#include "platform/tests/test_support.h"

namespace platform {
namespace {

TEST(SystemMessagesTest, TextsForCodes) {
  struct Case {
    int32_t code;
    const char* expected;
  };
  // The two small codes are expected to give the usual C library texts and the wide codes texts of
  // their own; a code with no text gives an empty string, so every caller has to cope with empty.
  const Case cases[] = {
      {2, "No such file or directory"},
      {13, "Permission denied"},
      {static_cast<int32_t>(0x800C0005u), "The server's name could not be found."},
      {static_cast<int32_t>(0x80190194u), "The file was not found on the server (HTTP 404)."},
      {static_cast<int32_t>(0x80190193u), "The server answered with an error (HTTP 403)."},
      {static_cast<int32_t>(0x80070070u), "There is not enough space on the disk."},
      {static_cast<int32_t>(0x80004004u), "Operation aborted."},
      {static_cast<int32_t>(0x8FFFFFFFu), ""},  // unknown: empty
      {-10002, ""},
      {99999, ""},
      {137, ""},  // a child killed by SIGKILL has no system text
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(SystemMessageText(c.code), c.expected);
  }
}

TEST(GuidTest, RandomVersionFourInTheUsualForm) {
  std::set<std::string> seen;
  // The version shows as the 4 that opens the third group, and the fourth group must start with 8,
  // 9, A or B; the digits are uppercase and the whole text is braced.
  const std::regex form("\\{[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}\\}");
  for (int i = 0; i < 50; ++i) {
    Guid guid;
    ASSERT_TRUE(CreateGuid(&guid));
    std::string text = GuidText(guid);
    // 38 = 32 hex digits + 4 dashes + 2 braces.
    EXPECT_EQ(text.size(), 38u);
    EXPECT_TRUE(std::regex_match(text, form)) << text;
    seen.insert(text);
  }
  // Fifty calls must give fifty different texts, which shows that values are not repeated.
  EXPECT_EQ(seen.size(), 50u);
  // Data1 prints as 8 digits and Data2 and Data3 as 4 each; the first two array bytes form one
  // 4-digit group and the last six form the final 12 digits.
  Guid fixed{0x01234567, 0x89AB, 0xCDEF, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};
  EXPECT_EQ(GuidText(fixed), "{01234567-89AB-CDEF-0123-456789ABCDEF}");
}

TEST(Md5Test, KnownDigests) {
  EXPECT_EQ(Md5HexUpper("abc"), "900150983CD24FB0D6963F7D28E17F72");
  EXPECT_EQ(Md5HexUpper(""), "D41D8CD98F00B204E9800998ECF8427E");
  // Any input gives 32 characters, two hex digits for each of the 16 digest bytes.
  EXPECT_EQ(Md5HexUpper("{01234567-89AB-CDEF-0123-456789ABCDEF}").size(), 32u);
}

TEST(SystemInfoTest, BitnessAndDescription) {
  // Of these four names, x86_64 and ia64 give 64bit, while aarch64 is expected to give 32bit just
  // like i686.
  EXPECT_EQ(BitnessWordFor("x86_64"), "64bit");
  EXPECT_EQ(BitnessWordFor("ia64"), "64bit");
  EXPECT_EQ(BitnessWordFor("aarch64"), "32bit");
  EXPECT_EQ(BitnessWordFor("i686"), "32bit");
  EXPECT_TRUE(BitnessWord() == "64bit" || BitnessWord() == "32bit");

  test::TempDir dir;
  auto os_release = dir.path() / "os-release";
  struct Case {
    const char* content;
    const char* expected;
  };
  // PRETTY_NAME is used whole when it is present. Otherwise NAME and VERSION are joined by a space
  // once their double or single quotes are dropped. With neither, only the kernel part is left and
  // the "; " joiner is gone.
  const Case cases[] = {
      {"NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n",
       "Debian GNU/Linux 12 (bookworm); Linux 6.1.0"},
      {"NAME='Alpine Linux'\nVERSION=3.19\n", "Alpine Linux 3.19; Linux 6.1.0"},
      {"# nothing useful\n", "Linux 6.1.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    std::ofstream(os_release) << c.content;
    EXPECT_EQ(OperatingSystemDescriptionFrom(os_release.string(), "Linux", "6.1.0"), c.expected);
  }
  // Even a missing file with an empty kernel name and release still yields "Linux".
  EXPECT_EQ(OperatingSystemDescriptionFrom((dir.path() / "missing").string(), "", ""), "Linux");
  EXPECT_NE(OperatingSystemDescription().find("Linux"), std::string::npos);
}

}  // namespace
}  // namespace platform
