/*
 * A window test fixture. SetUp writes a temporary theme folder holding the shadow picture, a
 * window skin and three global colors, then points GlobalResources at it. Open creates a
 * TestWindow, shows it and pumps events until it is viewable, placed where the server puts it,
 * opaque and drawn. It then clears the event log. Each TestWindow appends every delivered event to
 * that shared log and clears its alive flag when it closes. Helpers turn controls into screen
 * points, move the pointer and search the log. TearDown destroys windows that are still alive and
 * resets the resources.
 */
#include "ui/window/tests/window_fixture.h"

#include <unistd.h>

#include <fstream>

#include "platform/clock.h"
#include "ui/core/box.h"
#include "ui/markup/utf.h"
#include "ui/resources/global_resources.h"

namespace ui::testing {
namespace {

// Content 300 x 200 inside the default 14-pixel shadow: a caption row with the
// system buttons, and a row of buttons to click, hover and focus.
constexpr const char* kWindowSkin = R"(<Window size="300,200" caption="0,0,0,40" sizebox="4,4,4,4">
  <VBox bkcolor="green">
    <HBox height="40">
      <Control name="caption_area"/>
      <Button name="maxbtn" width="20" height="20" bkcolor="blue"/>
      <Button name="restorebtn" width="20" height="20" bkcolor="blue" visible="false"/>
      <Button name="closebtn" width="20" height="20" bkcolor="red"/>
    </HBox>
    <HBox height="60" margin="10,20,10,0">
      <Button name="left" width="100" height="60" bkcolor="red" hotcolor="blue" menu="true"/>
      <Button name="right" width="100" height="60" bkcolor="blue" tooltiptext="a tip"/>
      <Button name="off" width="50" height="60" bkcolor="red" enabled="false"/>
    </HBox>
    <Control/>
  </VBox>
</Window>)";

// The named colors the skin's bkcolor and hotcolor attributes use.
constexpr const char* kGlobal = R"(<Global>
  <TextColor name="red" value="#FFFF0000"/>
  <TextColor name="green" value="#FF00FF00"/>
  <TextColor name="blue" value="#FF0000FF"/>
</Global>)";

}  // namespace

void TestWindow::OnSkinLoaded() {
  // The lambdas capture the log pointer and the alive flag rather than the window, and the flag is
  // shared with the fixture's list of open windows.
  std::vector<Delivered>* log = log_;
  SetDeliveryObserver([log](const EventArgs& event) {
    // An event with no sender is logged under an empty name.
    log->push_back({static_cast<int>(event.type), event.sender ? Utf16ToUtf8(event.sender->GetName()) : ""});
  });
  std::shared_ptr<bool> flag = alive;
  AttachWindowListener(EventType::kWindowClose, [flag](const EventArgs&) {
    *flag = false;
    return true;
  });
}

LResult TestWindow::OnClose(uint32_t message, WParam wparam, LParam lparam, bool* handled) {
  // Each close request is counted and timed, including requests the window refuses.
  ++closes->requests;
  closes->tick = platform::TickCount();
  if (refuse_close) return 0;  // handled: the window stays
  return WindowImplBase::OnClose(message, wparam, lparam, handled);
}

void WindowTest::SetUp() {
  DisplayTest::SetUp();
  // A skipped or failed display setup leaves root_ empty, and TearDown relies on that.
  if (IsSkipped() || HasFatalFailure()) return;
  // The process ID and test name keep folders from separate runs and tests apart.
  root_ = std::filesystem::temp_directory_path() /
          ("lumora_window_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
  // Removes whatever an earlier run with the same name left behind.
  std::filesystem::remove_all(root_);
  std::filesystem::create_directories(root_ / "theme" / "public" / "bk");
  std::filesystem::copy_file(std::filesystem::path(LUMORA_SOURCE_DIR) / "resources/themes/default/public/bk/bk_shadow.png",
                             root_ / "theme" / "public" / "bk" / "bk_shadow.png");
  WriteSkin("win.xml", kWindowSkin);
  std::ofstream(root_ / "theme" / "global.xml", std::ios::binary) << kGlobal;
  GlobalResources& res = GlobalResources::Instance();
  res.Reset();
  // A fixed density of 96 keeps sizes and positions the same on every display.
  res.SetDensitySource([] { return 96; });
  res.Initialize(Utf8ToUtf16(root_.string()), nullptr, u"theme", u"lang");
}

void WindowTest::TearDown() {
  for (const Opened& opened : windows_open_) {
    // Each window deletes itself with its native window.
    if (*opened.alive) platform::DestroyWindow(opened.handle);
  }
  DisplayTest::TearDown();
  // Resources are reset after the display teardown, and the density source is cleared with them.
  GlobalResources::Instance().Reset();
  GlobalResources::Instance().SetDensitySource(nullptr);
  if (!root_.empty()) std::filesystem::remove_all(root_);
}

// Skins go in theme/test, beside the global.xml and public folder that SetUp writes.
void WindowTest::WriteSkin(const std::string& file, const std::string& markup) {
  const auto path = root_ / "theme" / "test" / file;
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << markup;
}

TestWindow* WindowTest::Open(const std::string& file, WindowHandle owner) {
  // The window receives the fixture's log, so its events and the fixture's searches share one
  // list.
  auto* window = new TestWindow(Utf8ToUtf16(file), &log_);
  if (!window->Create(owner, u"window test", 0, 0, true)) {
    ADD_FAILURE() << "no window for " << file;
    return nullptr;
  }
  // The handle and the shared alive flag are kept so TearDown can tell whether the window still
  // exists.
  windows_open_.push_back({window->GetHWND(), window->alive});
  window->CenterWindow();
  window->Show(true, true);
  EXPECT_TRUE(WaitViewable(window->GetHWND()));
  // Under a window manager the window learns its final place from the
  // manager's configure notices: wait until it knows it.
  EXPECT_TRUE(PumpUntil([&] { return window->GetWindowRect() == ServerScreenRect(window->GetHWND()); }))
      << window->GetWindowRect().left << "," << window->GetWindowRect().top << " on the server "
      << ServerScreenRect(window->GetHWND()).left << "," << ServerScreenRect(window->GetHWND()).top;
  // Waits for full opacity and at least one drawing pass, so tests start against a drawn window.
  EXPECT_TRUE(PumpUntil([&] { return window->GetWindowAlpha() == 255 && window->PixelsPut() > 0; }));
  // Events from opening are dropped, so the log holds only what the test causes.
  log_.clear();
  return window;
}

TestWindow* WindowTest::OpenWithWindowAttributes(const std::string& attributes) {
  WriteSkin("plain.xml", "<Window size=\"300,200\" " + attributes + "><Box bkcolor=\"green\"/></Window>");
  return Open("plain.xml");
}

platform::Point WindowTest::ScreenOf(TestWindow* window, const std::string& name) {
  Control* control = window->FindControl(std::u16string_view(Utf8ToUtf16(name)));
  EXPECT_NE(control, nullptr) << name;
  if (!control) return {};
  const UiRect r = control->GetPos();
  // A control at (10,40)-(110,100) gives the client point (60,70).
  return ScreenOf(window, UiPoint{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
}

platform::Point WindowTest::ScreenOf(TestWindow* window, UiPoint client) {
  const UiRect w = window->GetWindowRect();
  // The client point is offset by the window rectangle's top-left corner.
  return {w.left + client.x, w.top + client.y};
}

void WindowTest::MoveTo(platform::Point p) {
  MovePointer(p.x, p.y);
  // Pumps events briefly, so the motion is delivered before the test looks at the log.
  PumpFor(30);
}

// Lists the types in log order. An empty filter keeps every type.
std::vector<int> WindowTest::TypesFor(const std::string& name, const std::vector<int>& only) const {
  std::vector<int> types;
  for (const Delivered& d : log_) {
    if (d.name != name) continue;
    if (!only.empty() && std::find(only.begin(), only.end(), d.type) == only.end()) continue;
    types.push_back(d.type);
  }
  return types;
}

// The first match in the log, or -1 when there is none.
int WindowTest::IndexOf(int type, const std::string& name) const {
  for (size_t i = 0; i < log_.size(); ++i) {
    if (log_[i].type == type && log_[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

bool WindowTest::WaitFor(int type, const std::string& name, int timeout_ms) {
  return PumpUntil([&] { return IndexOf(type, name) >= 0; }, timeout_ms);
}

bool WindowTest::WaitGone(const std::shared_ptr<bool>& alive, int timeout_ms) {
  // The flag is captured by value, so it stays valid even after the window deletes itself.
  return PumpUntil([alive] { return !*alive; }, timeout_ms);
}

}  // namespace ui::testing
