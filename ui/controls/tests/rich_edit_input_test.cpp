// Text fields in a real window on a real display server, typed into with real key presses.
#include "platform/display/tests/display_fixture.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "platform/display/tests/x11/input_connection.h"
#include "platform/display/x11/x_connection.h"
#include "test_support/scoped_env.h"
#include "ui/builder/skin_builder.h"
#include "ui/controls/tests/green_pixels.h"
#include "ui/controls/rich_edit.h"
#include "ui/markup/utf.h"
#include "ui/render/png_writer.h"
#include "ui/render/render_context.h"
#include "ui/resources/global_resources.h"
#include "ui/window/window_impl_base.h"

namespace ui {
namespace {

// The installer's three kinds of field, plus a field with a prompt.
constexpr const char* kFieldsSkin = R"(<Window size="420,330">
  <VBox bkcolor="white">
    <RichEdit name="folder" height="auto" padding="6,6,6,6" font="0" multiline="false" readonly="true"
              wantreturnmsg="false" rich="false" text="/opt/lumora"/>
    <RichEdit name="feedback" height="95" padding="6,6,6,6" font="0" multiline="true" rich="false"/>
    <RichEdit name="single" height="30" font="0" multiline="false" wantreturnmsg="true"/>
    <RichEdit name="prompted" height="30" font="0" prompttext="type here" promptcolor="prompt_green"/>
    <RichEdit name="digits" height="30" font="0" number="true"/>
  </VBox>
</Window>)";

class FieldsWindow : public WindowImplBase {
 public:
  FieldsWindow(std::u16string folder, std::u16string file) : folder_(std::move(folder)), file_(std::move(file)) {}
  std::u16string WindowClassName() const override { return u"LumoraFieldsTest"; }
  std::u16string SkinFolder() override { return folder_; }
  std::u16string SkinFile() override { return file_; }
  void OnSkinLoaded() override {
    SetDeliveryObserver([this](const EventArgs& event) {
      if (event.sender) events.emplace_back(static_cast<int>(event.type), Utf16ToUtf8(event.sender->GetName()));
    });
  }
  int Count(int type, const std::string& name) const {
    int n = 0;
    for (const auto& [t, who] : events) n += t == type && who == name;
    return n;
  }
  std::vector<std::pair<int, std::string>> events;

 private:
  std::u16string folder_;
  std::u16string file_;
};

class RichEditInputTest : public platform::testing::DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    root_ = std::filesystem::temp_directory_path() / ("lumora_fields_" + std::to_string(::getpid()));
    std::filesystem::create_directories(root_ / "theme" / "test");
    std::ofstream(root_ / "theme" / "test" / "fields.xml", std::ios::binary) << kFieldsSkin;
  }
  void TearDown() override {
    if (window_ && platform::IsWindow(handle_)) platform::DestroyWindow(handle_);
    PumpFor(20);
    DisplayTest::TearDown();
    GlobalResources::Instance().Reset();
    GlobalResources::Instance().SetDensitySource(nullptr);
    if (!root_.empty()) std::filesystem::remove_all(root_);
  }

  // Resources over the test theme (or the installer's own) and the window shown.
  void Open(const std::string& theme, const std::u16string& folder, const std::u16string& file) {
    GlobalResources& res = GlobalResources::Instance();
    res.Reset();
    res.SetDensitySource([] { return 96; });
    res.Initialize(Utf8ToUtf16(theme), nullptr, u"", u"lang");
    if (!SkinBuilder().LoadGlobal(u"global.xml")) {
      ASSERT_TRUE(res.RegisterFont(u"system", 14, false, false, false));
      res.RegisterColor(u"white", 0xFFFFFFFF);
      res.RegisterColor(u"prompt_green", 0xFF00FF00);
    }
    window_ = new FieldsWindow(folder, file);
    handle_ = window_->Create(0, u"fields", 0, 0, true);
    ASSERT_NE(handle_, 0u);
    window_->CenterWindow();
    window_->Show(true, true);
    ASSERT_TRUE(WaitViewable(handle_));
    ASSERT_TRUE(PumpUntil([&] { return window_->PixelsPut() > 0 && window_->GetWindowAlpha() == 255; }));
  }
  void OpenFields() { Open((root_ / "theme").string(), u"test", u"fields.xml"); }

  RichEdit* Field(const char* name) {
    return dynamic_cast<RichEdit*>(window_->FindControl(std::u16string_view(Utf8ToUtf16(name))));
  }
  // Clicks at a point of a field (its text area's left part by default).
  void ClickField(const char* name, int dx = 4) {
    RichEdit* field = Field(name);
    ASSERT_NE(field, nullptr) << name;
    const UiRect r = field->TextRect();
    const UiRect w = window_->GetWindowRect();
    MovePointer(w.left + r.left + dx, w.top + (r.top + r.bottom) / 2);
    PumpFor(20);
    Click();
    ASSERT_TRUE(PumpUntil([&] { return window_->GetFocusControl() == field; }));
  }
  void Chord(unsigned long modifier, unsigned long key) {
    Key(modifier, true);
    PumpFor(10);
    Tap(key);
    PumpFor(10);
    Key(modifier, false);
    PumpFor(20);
  }
  void Press(unsigned long key) {
    Tap(key);
    PumpFor(20);
  }
  int GreenPixels(const char* name) { return testing::GreenPixels(*window_->RenderSurface(), Field(name)->GetPos()); }
  // Runs a shell command on another thread while this one keeps serving the
  // window (a clipboard request needs our answer); its output.
  std::string RunWhilePumping(const std::string& command) {
    auto output = std::async(std::launch::async, [command] {
      std::string out;
      if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        size_t n = 0;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
        pclose(pipe);
      }
      return out;
    });
    PumpUntil([&] { return output.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 5000);
    return output.get();
  }

  std::filesystem::path root_;
  FieldsWindow* window_ = nullptr;
  platform::WindowHandle handle_ = 0;
};

constexpr int kTextChange = static_cast<int>(EventType::kTextChange);
constexpr int kReturn = static_cast<int>(EventType::kReturn);
constexpr int kTab = static_cast<int>(EventType::kTab);

TEST_F(RichEditInputTest, TheInstallersFieldsAnswerKeysAsTheirRulesSay) {
  OpenFields();
  // The folder field: typing and deleting change nothing.
  ClickField("folder");
  Type(u"ab");
  Press(XK_BackSpace);
  Press(XK_Return);
  EXPECT_EQ(Field("folder")->GetTextUtf8(), "/opt/lumora");
  EXPECT_EQ(window_->Count(kTextChange, "folder"), 0);
  PumpFor(600);  // apart from the click that focused the field
  Click();
  Click();  // a double click selects the whole read-only text
  ASSERT_TRUE(PumpUntil([&] { return Field("folder")->Editor().HasSelection(); }, 1000));
  EXPECT_EQ(Field("folder")->Editor().SelectionStart(), 0u);
  EXPECT_EQ(Field("folder")->Editor().SelectionEnd(), 11u);

  // The feedback box: return inserts a new line; each change is reported.
  ClickField("feedback");
  Type(u"ab");
  Press(XK_Return);
  Type(u"c");
  EXPECT_EQ(Field("feedback")->GetTextUtf8(), "ab\nc");
  EXPECT_EQ(window_->Count(kTextChange, "feedback"), 4);
  Press(XK_Tab);  // tab is not wanted: it raises the tab event
  EXPECT_EQ(window_->Count(kTab, "feedback"), 1);
  EXPECT_EQ(Field("feedback")->GetTextUtf8(), "ab\nc");

  // A single-line field that wants the return message: the event, no new text.
  ClickField("single");
  Type(u"x");
  Press(XK_Return);
  EXPECT_EQ(window_->Count(kReturn, "single"), 1);
  EXPECT_EQ(Field("single")->GetTextUtf8(), "x");
  Chord(XK_Control_L, XK_Return);  // control+return goes to the engine: nothing to add on one line
  EXPECT_EQ(window_->Count(kReturn, "single"), 1);

  // Digits only.
  ClickField("digits");
  Type(u"1a2");
  EXPECT_EQ(Field("digits")->GetTextUtf8(), "12");
}

TEST_F(RichEditInputTest, PromptShowsUntilTheFirstCharacter) {
  OpenFields();
  if (const char* dir = std::getenv("LUMORA_SCREENSHOT_DIR")) {
    WritePng(*window_->RenderSurface(), std::string(dir) + "/fields.png");
  }
  EXPECT_GT(GreenPixels("prompted"), 10);
  ClickField("prompted");
  Type(u"q");
  PumpUntil([&] { return GreenPixels("prompted") == 0; }, 1000);
  EXPECT_EQ(GreenPixels("prompted"), 0);
  Press(XK_BackSpace);
  PumpUntil([&] { return GreenPixels("prompted") > 10; }, 1000);
  EXPECT_GT(GreenPixels("prompted"), 10);
}

TEST_F(RichEditInputTest, EditingKeysMouseAndUndo) {
  OpenFields();
  ClickField("feedback");
  Type(u"hello world");
  Chord(XK_Control_L, XK_Left);  // to the start of "world"
  Press(XK_BackSpace);
  EXPECT_EQ(Field("feedback")->GetTextUtf8(), "helloworld");
  Chord(XK_Control_L, XK_z);
  EXPECT_EQ(Field("feedback")->GetTextUtf8(), "hello world");
  Chord(XK_Control_L, XK_y);
  EXPECT_EQ(Field("feedback")->GetTextUtf8(), "helloworld");
  // Shift+Home selects the line, typing replaces it.
  Key(XK_Shift_L, true);
  PumpFor(10);
  Press(XK_Home);
  Key(XK_Shift_L, false);
  Type(u"z");
  EXPECT_EQ(Field("feedback")->GetTextUtf8(), "zworld");
  // A double click selects the word under the pointer.
  RichEdit* field = Field("feedback");
  const UiRect r = field->TextRect();
  const UiRect w = window_->GetWindowRect();
  MovePointer(w.left + r.left + 2, w.top + r.top + 8);
  PumpFor(20);
  Click();
  Click();
  PumpUntil([&] { return field->Editor().HasSelection(); }, 1000);
  EXPECT_EQ(Utf16ToUtf8(field->Editor().SelectedText()), "zworld");
}

TEST_F(RichEditInputTest, WheelScrollsTheFieldUnlessControlIsHeld) {
  OpenFields();
  std::u16string lines;
  for (int i = 0; i < 30; ++i) lines += u"line\n";
  RichEdit* field = Field("feedback");
  field->SetText(lines);
  ClickField("feedback");
  Chord(XK_Control_L, XK_Home);
  ASSERT_EQ(field->Editor().scroll().y, 0);
  Key(XK_Control_L, true);
  PumpFor(20);
  Click(5);  // wheel down, control held: ignored
  PumpFor(50);
  Key(XK_Control_L, false);
  PumpFor(20);
  EXPECT_EQ(field->Editor().scroll().y, 0);
  Click(5);
  ASSERT_TRUE(PumpUntil([&] { return field->Editor().scroll().y > 0; }, 1000));
  const int down = field->Editor().scroll().y;
  Click(4);
  ASSERT_TRUE(PumpUntil([&] { return field->Editor().scroll().y < down; }, 1000));
}

TEST_F(RichEditInputTest, ClipboardRoundTripWithAnotherProgram) {
  if (system("command -v xclip > /dev/null 2>&1") != 0) GTEST_SKIP() << "xclip is not installed";
  OpenFields();
  ClickField("feedback");
  Type(u"copy me");
  Chord(XK_Control_L, XK_a);
  Chord(XK_Control_L, XK_c);
  EXPECT_EQ(RunWhilePumping("timeout 3 xclip -o -selection clipboard"), "copy me");
  // The selection is also offered as the primary selection.
  EXPECT_EQ(RunWhilePumping("timeout 3 xclip -o -selection primary"), "copy me");

  RunWhilePumping("printf '%s' '来自 xclip' | xclip -i -loops 1 -selection clipboard > /dev/null 2>&1");
  Press(XK_End);
  Chord(XK_Control_L, XK_v);
  EXPECT_EQ(Field("feedback")->GetTextUtf8(), "copy me来自 xclip");
}

TEST_F(RichEditInputTest, ExitPageFeedbackBoxTakesCjkText) {
  const std::string theme = std::string(LUMORA_SOURCE_DIR) + "/resources/themes/default";
  Open(theme, u"basic", u"basic.xml");
  window_->FindControl(std::u16string_view(u"welcompage"))->SetVisible(false);
  window_->FindControl(std::u16string_view(u"ExitStartpage"))->SetVisible(true);
  PumpFor(100);
  ClickField("edit_feedback");
  Type(u"安装太慢了，");
  Press(XK_Return);
  Type(u"下次再试。");
  EXPECT_EQ(Field("edit_feedback")->GetTextUtf8(), "安装太慢了，\n下次再试。");
  PumpFor(100);
  if (const char* dir = std::getenv("LUMORA_SCREENSHOT_DIR")) {
    WritePng(*window_->RenderSurface(), std::string(dir) + "/exit-page-feedback-cjk.png");
  }
}

// Keys sent as fast as a program can: the whole run is read from the server
// before its first key is handled, and each key must still see its own modifiers.
TEST_F(RichEditInputTest, FastChordsKeepTheirModifiers) {
  if (system("command -v xdotool > /dev/null 2>&1") != 0) GTEST_SKIP() << "xdotool is not installed";
  OpenFields();
  ClickField("feedback");
  Type(u"copy");
  ASSERT_EQ(system("xdotool key --delay 0 shift+Home ctrl+c End ctrl+v ctrl+v"), 0);
  EXPECT_TRUE(PumpUntil([&] { return Field("feedback")->GetTextUtf8() == "copycopycopy"; }, 2000))
      << Field("feedback")->GetTextUtf8();
}

// A Chinese input method on the test's X server (fcitx over XIM), which offers
// the window either style of composing at the caret. Both ways its candidates
// open below the field's caret and follow it when the window moves, and the
// chosen words arrive in the field. On the spot the field itself shows the
// composition, between composition events 48 and 49; over the spot the input
// method draws it there and the field sees no composition.
class InputMethodTest : public RichEditInputTest, public ::testing::WithParamInterface<bool> {};

TEST_P(InputMethodTest, ComposesAtTheCaretAndCommitsIntoTheField) {
  const bool on_the_spot = GetParam();
  if (system("command -v fcitx > /dev/null 2>&1") != 0) GTEST_SKIP() << "fcitx (an XIM server) is not installed";
  ::Display* d = input_->display;
  const std::filesystem::path home = root_ / "home";
  std::filesystem::create_directories(home / ".config" / "fcitx" / "conf");
  // Pinyin on, the way a Chinese desktop has it.
  std::ofstream(home / ".config" / "fcitx" / "profile")
      << "[Profile]\nIMName=pinyin\nEnabledIMList=fcitx-keyboard-us:True,pinyin:True\n";
  std::ofstream(home / ".config" / "fcitx" / "conf" / "fcitx-xim.config")
      << "[Xim]\nUseOnTheSpotStyle=" << (on_the_spot ? "True" : "False") << "\n";
  const std::string start = "HOME='" + home.string() + "' fcitx -r -D > '" + (root_ / "im.log").string() +
                            "' 2>&1 & echo $!";
  FILE* launched = popen(start.c_str(), "r");
  ASSERT_NE(launched, nullptr);
  int pid = 0;
  ASSERT_EQ(fscanf(launched, "%d", &pid), 1);
  pclose(launched);
  // The window and its input context go before the input method does.
  struct Stop {
    int pid;
    std::function<void()> first;
    ~Stop() {
      first();
      kill(pid, SIGTERM);
      // Started by the shell, so not this process's child: gone when it no longer
      // answers, which the next test's start waits for.
      for (int i = 0; i < 100 && kill(pid, 0) == 0; ++i) usleep(50 * 1000);
    }
  } stop{pid, [this] {
    if (platform::IsWindow(handle_)) platform::DestroyWindow(handle_);
    PumpFor(50);
    platform::XConnection::CloseForCurrentThread();
  }};
  const Atom servers = XInternAtom(d, "XIM_SERVERS", False);
  auto im_ready = [&] {
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    bool found = false;
    if (XGetWindowProperty(d, DefaultRootWindow(d), servers, 0, 16, False, XA_ATOM, &type, &format, &items, &after,
                           &data) == Success && data) {
      const Atom* atoms = reinterpret_cast<const Atom*>(data);
      for (unsigned long i = 0; i < items; ++i) found = found || atoms[i] == XInternAtom(d, "@server=fcitx", False);
    }
    if (data) XFree(data);
    // The list outlives a server that was stopped: the live one owns its name.
    return found && XGetSelectionOwner(d, XInternAtom(d, "@server=fcitx", False)) != 0;
  };
  ASSERT_TRUE(PumpUntil(im_ready, 10000)) << "fcitx did not start";

  // This thread's display connection is made anew with the input method.
  platform::XConnection::CloseForCurrentThread();
  test_support::ScopedEnv modifiers("XMODIFIERS", "@im=fcitx");
  OpenFields();
  ClickField("feedback");
  // The input method's own window: the one of its process shown over the others.
  auto im_window = [&]() -> platform::Rect {
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    platform::Rect found;
    if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) return found;
    for (unsigned i = 0; i < count; ++i) {
      XWindowAttributes attrs{};
      XClassHint hint{};
      if (!XGetWindowAttributes(d, children[i], &attrs) || attrs.map_state != IsViewable) continue;
      if (!XGetClassHint(d, children[i], &hint)) continue;
      const bool ours = hint.res_name && std::string(hint.res_name).find("fcitx") != std::string::npos;
      if (hint.res_name) XFree(hint.res_name);
      if (hint.res_class) XFree(hint.res_class);
      if (ours && attrs.width > 20) found = {attrs.x, attrs.y, attrs.x + attrs.width, attrs.y + attrs.height};
    }
    if (children) XFree(children);
    return found;
  };
  // Typing starts at the top left of the empty field: the caret's foot on screen.
  RichEdit* field = Field("feedback");
  auto caret_foot = [&] {
    const UiRect w = window_->GetWindowRect();
    const UiRect t = field->TextRect();
    return platform::Point{w.left + t.left, w.top + t.top + field->Editor().Layout().LineHeight()};
  };
  auto near_caret = [&](const platform::Rect& candidates) {
    const platform::Point foot = caret_foot();
    return std::abs(candidates.left - foot.x) <= 24 && candidates.top >= foot.y - 4 && candidates.top <= foot.y + 24;
  };
  Chord(XK_Control_L, XK_space);  // turns the input method on
  for (KeySym key : {XK_n, XK_i, XK_h, XK_a, XK_o}) Press(key);
  ASSERT_TRUE(PumpUntil([&] { return !im_window().IsEmpty(); }, 5000)) << "no candidate window";
  EXPECT_TRUE(PumpUntil([&] { return near_caret(im_window()); }, 2000))
      << "candidates at " << im_window().left << "," << im_window().top << ", caret foot at " << caret_foot().x << ","
      << caret_foot().y;
  size_t at = 0;
  EXPECT_EQ(PumpUntil([&] { return !window_->GetInputComposition(&at).empty(); }, on_the_spot ? 2000 : 200),
            on_the_spot);
  EXPECT_EQ(window_->Count(static_cast<int>(EventType::kImeStartComposition), "feedback"), on_the_spot ? 1 : 0);
  EXPECT_EQ(field->IsComposing(), on_the_spot);
  EXPECT_TRUE(field->GetTextUtf8().empty()) << "the composition is shown, not typed";
  PumpFor(200);
  const UiRect w = window_->GetWindowRect();
  if (on_the_spot) {
    Screenshot({w.left, w.top, std::min(w.right + 200, 1280), std::min(w.bottom + 40, 1024)},
               "input-method-composing.png");
  }

  // The window moves while composing: the candidates go with it.
  platform::MoveWindow(handle_, {w.left + 90, w.top + 60, w.right + 90, w.bottom + 60});
  EXPECT_TRUE(PumpUntil([&] { return window_->GetWindowRect().left == w.left + 90 && near_caret(im_window()); }, 3000))
      << "candidates at " << im_window().left << "," << im_window().top << ", caret foot at " << caret_foot().x << ","
      << caret_foot().y;

  Press(XK_space);  // the first candidate
  ASSERT_TRUE(PumpUntil([&] { return !field->GetTextUtf8().empty(); }, 3000));
  const std::string committed = field->GetTextUtf8();
  EXPECT_GT(committed.size(), 3u) << committed;
  EXPECT_GE(static_cast<unsigned char>(committed[0]), 0xE0u) << committed;  // CJK, not pinyin letters
  // fcitx sometimes ends the composition only with its next exchange with the
  // window: here a key it does not take.
  Press(XK_Escape);
  EXPECT_TRUE(PumpUntil([&] { return !field->IsComposing(); }, 2000));
  EXPECT_EQ(window_->Count(static_cast<int>(EventType::kImeEndComposition), "feedback"), on_the_spot ? 1 : 0);
  EXPECT_TRUE(window_->GetInputComposition(&at).empty());
  EXPECT_EQ(field->GetTextUtf8(), committed);

  // The input method ends while the window has a context: the window lives on
  // and keys type through the keyboard map.
  kill(pid, SIGKILL);
  for (int i = 0; i < 100 && kill(pid, 0) == 0; ++i) PumpFor(20);
  PumpFor(300);
  Press(XK_a);
  EXPECT_TRUE(PumpUntil([&] { return field->GetTextUtf8() == committed + "a"; }, 3000)) << field->GetTextUtf8();
}
INSTANTIATE_TEST_SUITE_P(Styles, InputMethodTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& style) {
                           return style.param ? "OnTheSpot" : "OverTheSpot";
                         });

}  // namespace
}  // namespace ui
