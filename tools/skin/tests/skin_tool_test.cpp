/*
 * Tests for the tool's check, tree and help commands and its usage errors. Each test runs the
 * binary through std::system with standard output, standard error and the exit status redirected
 * into files in a per-fixture temporary folder. Those files are read back into a ToolRun. check
 * prints "ok" or the parse error on standard output, and uses exit code 1 for errors. Warnings
 * about attributes go to standard error. tree prints elements indented two spaces per level, with
 * their attributes in source order. An argument of the form PACKAGE.zip:PATH names an entry inside
 * a zip.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "test_support/ui/test_zip.h"

namespace {

// What one run of the tool left behind: its exit code and the full text of its standard output and
// standard error.
struct ToolRun {
  int code;
  std::string out;
  std::string err;
};

class SkinToolTest : public ::testing::Test {
 protected:
  SkinToolTest()
      : dir_(std::filesystem::temp_directory_path() / ("skin_tool_" + std::to_string(std::random_device{}()))) {
    std::filesystem::create_directories(dir_);
  }
  ~SkinToolTest() override { std::filesystem::remove_all(dir_); }

  std::string Write(const std::string& name, const std::string& bytes) {
    // Binary mode writes bytes such as a byte-order mark unchanged. The full path is returned so
    // it can be passed straight to the tool.
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
    return (dir_ / name).string();
  }
  static std::string Read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Runs the real tool through the shell; arguments are single-quoted.
  ToolRun Tool(const std::vector<std::string>& args) {
    std::string command = std::string("'") + LUMORA_SKIN_TOOL + "'";
    // Single quotes make the shell pass spaces and backslashes unchanged, which the backslash
    // package path in PackageEntries needs.
    for (const std::string& arg : args) command += " '" + arg + "'";
    // The tool's exit code is saved by `echo $?`. The shell's own status is that of echo, which is
    // why std::system is expected to return 0.
    command += " >'" + (dir_ / "out").string() + "' 2>'" + (dir_ / "err").string() + "'; echo $? >'" +
               (dir_ / "rc").string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
    return {std::stoi(Read(dir_ / "rc")), Read(dir_ / "out"), Read(dir_ / "err")};
  }

  std::filesystem::path dir_;
};

TEST_F(SkinToolTest, CheckFiles) {
  // A byte-order mark at the start of a plain file is accepted.
  ToolRun ok = Tool({"check", Write("good.xml", "\xEF\xBB\xBF<Window size=\"600,400\"><Label/></Window>")});
  EXPECT_EQ(ok.code, 0);
  EXPECT_EQ(ok.out, "ok\n");

  ToolRun bad = Tool({"check", Write("bad.xml", "<A>\n text <B/> more\n</A>")});
  EXPECT_EQ(bad.code, 1);
  // The message quotes the input from where parsing stopped, with the newline shown as the two
  // characters \n.
  EXPECT_EQ(bad.out, "Expected start tag at \"more\\n</A>\"\n");

  ToolRun missing = Tool({"check", (dir_ / "missing.xml").string()});
  EXPECT_EQ(missing.code, 1);
  EXPECT_EQ(missing.out, "Error opening file\n");

  ToolRun empty = Tool({"check", Write("empty.xml", "")});
  EXPECT_EQ(empty.code, 1);
  EXPECT_EQ(empty.out, "File is empty\n");
}

// Attributes no control understands are warnings on standard error; the skin
// still checks "ok" with exit code 0, as it loads as before.
TEST_F(SkinToolTest, CheckWarnsAboutAttributesNotUnderstood) {
  // "txet" is a name no control knows, while visible="yes" is a known name with a value that is
  // not understood. Button's text and width raise no warning.
  ToolRun run = Tool({"check", Write("warn.xml",
                                     "<Window size=\"600,400\"><VBox><Label txet=\"a\" visible=\"yes\"/>"
                                     "<Button text=\"b\" width=\"80\"/></VBox></Window>")});
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.out, "ok\n");
  EXPECT_EQ(run.err,
            "lumora-skin: warning: unknown attribute \"txet\" on <Label>\n"
            "lumora-skin: warning: attribute visible=\"yes\" on <Label>: value not understood\n");
}

TEST_F(SkinToolTest, TreePrintsElementsAndAttributesInOrder) {
  // The XML comment is dropped, and entity escapes are printed as they appear in the source.
  ToolRun tree = Tool({"tree", Write("tree.xml",
                                 "<Window size=\"600,400\" caption=\"0,0,0,36\">\n"
                                 "  <!-- c -->\n  <VBox>\n    <Label text=\"a &amp; &quot;b&quot;\" name=\"t\"/>\n"
                                 "    <Button/>\n  </VBox>\n  <Control/>\n</Window>")});
  EXPECT_EQ(tree.code, 0);
  EXPECT_EQ(tree.out,
            "Window size=\"600,400\" caption=\"0,0,0,36\"\n"
            "  VBox\n"
            "    Label text=\"a &amp; &quot;b&quot;\" name=\"t\"\n"
            "    Button\n"
            "  Control\n");
  ToolRun bad = Tool({"tree", Write("bad.xml", "<HBox></Box>")});
  EXPECT_EQ(bad.code, 1);
  EXPECT_EQ(bad.out, "Unmatched closing tag at \"Box>\"\n");
}

TEST_F(SkinToolTest, PackageEntries) {
  std::string zip = (dir_ / "skin.zip").string();
  ui::testing::WriteZip(zip, {{"resources/themes/default/basic/basic.xml", "<Window><Box/></Window>"},
                              {"resources/themes/default/bom.xml", "\xEF\xBB\xBF<Window/>"}});
  // This entry is found even though it uses backslashes, a "public\.." step and "BASIC" in
  // capitals, while the stored name is lowercase with forward slashes.
  ToolRun ok = Tool({"check", zip + ":resources\\themes\\default\\public\\..\\BASIC\\basic.xml"});
  EXPECT_EQ(ok.code, 0);
  EXPECT_EQ(ok.out, "ok\n");
  ToolRun tree = Tool({"tree", zip + ":resources/themes/default/basic/basic.xml"});
  EXPECT_EQ(tree.out, "Window\n  Box\n");
  // Packaged files are read as the skin builder reads them: a byte-order mark stays.
  ToolRun bom = Tool({"check", zip + ":resources/themes/default/bom.xml"});
  // Only the message's prefix is checked, since the rest quotes the input that follows the mark.
  EXPECT_EQ(bom.code, 1);
  EXPECT_EQ(bom.out.rfind("Expected start tag at ", 0), 0u);
  ToolRun missing = Tool({"check", zip + ":resources/none.xml"});
  EXPECT_EQ(missing.code, 1);
  // A missing zip entry gives the same message as a missing file.
  EXPECT_EQ(missing.out, "Error opening file\n");
}

TEST_F(SkinToolTest, BadUsage) {
  // No command, an unknown command, a missing file and an extra argument each print usage to
  // standard error, exit with 2 and leave standard output empty.
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{}, {"frobnicate"}, {"check"}, {"tree", "a", "b"}}) {
    ToolRun run = Tool(args);
    EXPECT_EQ(run.code, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("usage: lumora-skin"), std::string::npos);
  }
  // help prints to standard output and exits with 0, unlike the usage errors.
  ToolRun help = Tool({"help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.out.find("check FILE|PACKAGE.zip:PATH"), std::string::npos);
  EXPECT_NE(help.out.find("tree FILE|PACKAGE.zip:PATH"), std::string::npos);
}

}  // namespace
