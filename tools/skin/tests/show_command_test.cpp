// `lumora-skin show` as a user runs it: a real window on the X server, clicked
// with real input (xdotool, through XTest), closed with its close button.
#include "platform/display/tests/display_fixture.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

class ShowCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X server (scripts/with-xvfb)";
    // xdotool drives the server's pointer and keyboard: take turns with the other programs that do.
    lock_fd_ = platform::testing::LockInputDevices();
    ASSERT_GE(lock_fd_, 0);
    dir_ = std::filesystem::temp_directory_path() / ("skin_show_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_ / "theme" / "test");
    std::filesystem::create_directories(dir_ / "theme" / "public" / "bk");
    std::filesystem::copy_file(
        std::filesystem::path(LUMORA_SOURCE_DIR) / "resources/themes/default/public/bk/bk_shadow.png",
        dir_ / "theme" / "public" / "bk" / "bk_shadow.png");
    std::ofstream(dir_ / "theme" / "global.xml") << "<Global><TextColor name=\"red\" value=\"#FFFF0000\"/></Global>";
    // Content 300 x 200 in a 14-pixel shadow: "left" at 20..120 x 20..60,
    // "closebtn" at 280..300 x 0..20 (window pixels 14 further).
    std::ofstream(dir_ / "theme" / "test" / "win.xml")
        << "<Window size=\"300,200\" caption=\"0,0,0,20\"><VBox bkcolor=\"red\">"
           "<HBox height=\"20\"><Control/><Button name=\"closebtn\" width=\"20\" height=\"20\" bkcolor=\"red\"/></HBox>"
           "<Button name=\"left\" width=\"100\" height=\"40\" margin=\"20,0,0,0\" bkcolor=\"red\"/>"
           "</VBox></Window>";
  }
  void TearDown() override {
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
    if (lock_fd_ >= 0) close(lock_fd_);
  }

  // Runs `script` (bash) beside `lumora-skin show ARGS`; returns the tool's exit
  // code. Neither side may hang the test: each is bounded.
  int Show(const std::string& args, const std::string& script) {
    std::ofstream(dir_ / "helper.sh") << script << "\n";
    std::ofstream(dir_ / "run.sh") << "(timeout 20 bash '" << (dir_ / "helper.sh").string() << "') & helper=$!\n"
                                   << "timeout 60 '" << LUMORA_SKIN_TOOL << "' show " << args << " >'"
                                   << (dir_ / "out").string() << "'\nrc=$?\nwait $helper\nexit $rc\n";
    const int status = std::system(("bash '" + (dir_ / "run.sh").string() + "'").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string Out() const {
    std::ifstream in(dir_ / "out");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::filesystem::path dir_;
  int lock_fd_ = -1;
};

TEST_F(ShowCommandTest, PrintsEventsAndEndsWithTheCloseButton) {
  const std::string win = (dir_ / "theme" / "test" / "win.xml").string();
  // Waits for the window by its title, clicks "left", then the close button.
  const std::string script =
      "w=$(xdotool search --sync --onlyvisible --name \"^win.xml$\" | head -1); sleep 0.5; "
      "xdotool mousemove --window $w 84 54 click 1; sleep 0.3; "
      "xdotool mousemove --window $w 304 24 click 1";
  EXPECT_EQ(Show(win + " --events", script), 0);
  const std::string out = "\n" + Out();
  EXPECT_NE(out.find("\n15 left\n"), std::string::npos) << out;
  EXPECT_NE(out.find("\n41 left\n"), std::string::npos) << out;
  EXPECT_NE(out.find("\n41 closebtn\n"), std::string::npos) << out;
}

TEST_F(ShowCommandTest, MissingSkinShowsTheLoadFailureBoxAndExitsOne) {
  const std::string missing = (dir_ / "theme" / "test" / "missing.xml").string();
  // The failure box is modal: the tool waits until it is answered.
  const std::string script =
      "w=$(xdotool search --sync --onlyvisible --name \"^Skinlet$\" | head -1); sleep 0.3; "
      "xdotool windowfocus $w; sleep 0.2; xdotool key Return";
  EXPECT_EQ(Show(missing, script), 1);
}

TEST_F(ShowCommandTest, UnknownControlNameIsAnError) {
  const std::string win = (dir_ / "theme" / "test" / "win.xml").string();
  EXPECT_EQ(Show(win + " --hide nothing_here", "true"), 1);
  EXPECT_EQ(Out(), "no control named nothing_here\n");
}

}  // namespace
