#pragma once

#include "platform/display/tests/display_fixture.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/window/window_impl_base.h"

namespace ui::testing {

struct Delivered {
  int type;
  std::string name;
};

// A skinned window over a skin of the test theme, recording every event the
// window delivers. It deletes itself with its native window; `alive` tells.
class TestWindow : public WindowImplBase {
 public:
  TestWindow(std::u16string file, std::vector<Delivered>* log) : file_(std::move(file)), log_(log) {}

  std::u16string WindowClassName() const override { return u"LumoraTestWindow"; }
  std::u16string SkinFolder() override { return u"test"; }
  std::u16string SkinFile() override { return file_; }
  void OnSkinLoaded() override;
  LResult OnClose(uint32_t message, WParam wparam, LParam lparam, bool* handled) override;

  struct Closes {
    int requests = 0;
    uint32_t tick = 0;  // platform tick of the last close message
  };
  bool refuse_close = false;
  // Both outlive the window, which deletes itself when it closes.
  std::shared_ptr<Closes> closes = std::make_shared<Closes>();
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);

 private:
  std::u16string file_;
  std::vector<Delivered>* log_;
};

// Real windows on a real X server with real input (XTest), over a temporary
// theme: "test/win.xml" (see the fixture) and the shadow picture.
class WindowTest : public platform::testing::DisplayTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Creates, centres and shows a window over test/<file>, waits for its fade-in.
  TestWindow* Open(const std::string& file = "win.xml", WindowHandle owner = 0);
  void WriteSkin(const std::string& file, const std::string& markup);
  // Opens a plain 300 x 200 skin whose "Window" element also carries `attributes`.
  TestWindow* OpenWithWindowAttributes(const std::string& attributes);

  // Screen point of a control's centre (or of a client point).
  platform::Point ScreenOf(TestWindow* window, const std::string& name);
  platform::Point ScreenOf(TestWindow* window, UiPoint client);
  void MoveTo(platform::Point p);
  // The types delivered to the named control, in order, among `only` (all when empty).
  std::vector<int> TypesFor(const std::string& name, const std::vector<int>& only = {}) const;
  // Index of the first (type, name) in the log, or -1.
  int IndexOf(int type, const std::string& name) const;
  bool WaitFor(int type, const std::string& name, int timeout_ms = 3000);
  // `alive` taken from the window while it lived.
  bool WaitGone(const std::shared_ptr<bool>& alive, int timeout_ms = 3000);

  std::filesystem::path root_;
  std::vector<Delivered> log_;
  struct Opened {
    WindowHandle handle;
    std::shared_ptr<bool> alive;
  };
  std::vector<Opened> windows_open_;
};

}  // namespace ui::testing
