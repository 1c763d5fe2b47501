#include "platform/file_path.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "test_support/temp_folder.h"

namespace platform {
namespace {

// A path with characters outside any ANSI code page reaches the same file through
// the streams, std::filesystem and OpenFile, and comes back as the same text.
TEST(FilePathTest, Utf8PathsNameTheSameFileEverywhere) {
  test_support::TempDir folder;
  const std::string text = PathToUtf8(folder.path()) + "/图像 工具 ✓.txt";
  { std::ofstream(PathFromUtf8(text)) << "abc"; }
  EXPECT_TRUE(std::filesystem::exists(PathFromUtf8(text)));
  EXPECT_EQ(PathToUtf8(PathFromUtf8(text)), text);

  std::FILE* file = OpenFile(text, "rb");
  ASSERT_NE(file, nullptr);
  char buffer[8] = {};
  EXPECT_EQ(std::fread(buffer, 1, sizeof buffer, file), 3u);
  std::fclose(file);
  EXPECT_STREQ(buffer, "abc");

  EXPECT_EQ(OpenFile(text + ".missing", "rb"), nullptr);
  bool found = false;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
    found = found || PathToUtf8(entry.path().filename()) == "图像 工具 ✓.txt";
  }
  EXPECT_TRUE(found);
}

}  // namespace
}  // namespace platform
