// What only the X backend promises: the window manager's protocols and
// properties, the desktop's work area, Xft.dpi, and the shape that stands in
// for per-pixel alpha without a compositor.
#include "platform/display/tests/x11/input_connection.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/display/native_window.h"
#include "platform/display/x11/x_connection.h"

namespace platform::testing {
namespace {

using NativeWindowX11Test = DisplayTest;

// A run that started a window manager or a compositor (scripts/with-xvfb says
// which) must test under it, not pass having seen only the bare server.
TEST_F(NativeWindowX11Test, RunsUnderTheManagersTheRunStarted) {
  const bool manager = std::getenv("LUMORA_TEST_WM") != nullptr;
  const bool compositor = std::getenv("LUMORA_TEST_COMPOSITOR") != nullptr;
  Recorder* r = nullptr;
  const WindowHandle w = MakeWindow({100, 100, 300, 250}, &r);
  ::Display* d = input_->display;
  EXPECT_EQ(XGetSelectionOwner(d, XInternAtom(d, "_NET_WM_CM_S0", False)) != None, compositor);
  // A manager puts a mapped window into its frame; on the bare server it stays a child of the root.
  const ::Window root = DefaultRootWindow(d);
  EXPECT_TRUE(PumpUntil([&] {
    ::Window tree_root = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(d, XWindowOf(w), &tree_root, &parent, &children, &count)) return false;
    if (children) XFree(children);
    return (parent != root) == manager;
  })) << (manager ? "no window manager framed the window" : "the window was reparented on a bare server");
}

TEST_F(NativeWindowX11Test, DeleteWindowProtocolReachesTheProcedureAsClose) {
  Recorder* r = nullptr;
  const WindowHandle w = MakeWindow({100, 100, 300, 250}, &r);
  ::Display* d = input_->display;
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = XWindowOf(w);
  ev.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  XSendEvent(d, XWindowOf(w), False, NoEventMask, &ev);
  XSync(d, False);
  ASSERT_TRUE(PumpUntil([&] { return !IsWindow(w); }));
  EXPECT_TRUE(r->Has(kClose));
}

TEST_F(NativeWindowX11Test, TitleAndOwnerReachTheWindowManager) {
  Recorder* r = nullptr;
  const WindowHandle owner = MakeWindow({100, 100, 300, 250}, &r);
  ASSERT_TRUE(SetWindowText(owner, "Verimo图片转换器"));
  FlushDisplay();
  ::Display* d = input_->display;
  Atom type = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  ASSERT_EQ(XGetWindowProperty(d, XWindowOf(owner), XInternAtom(d, "_NET_WM_NAME", False), 0, 256, False,
                               XInternAtom(d, "UTF8_STRING", False), &type, &format, &items, &after, &data),
            Success);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(data), items), "Verimo图片转换器");
  XFree(data);

  NativeWindowParams params;
  params.owner = owner;
  params.rect = {120, 120, 220, 200};
  const WindowHandle owned = CreateNativeWindow(&RecordingProcedure, nullptr, params);
  ASSERT_NE(owned, 0u);
  ::Window transient_for = 0;
  FlushDisplay();
  ASSERT_TRUE(XGetTransientForHint(d, XWindowOf(owned), &transient_for));
  EXPECT_EQ(transient_for, XWindowOf(owner));
  DestroyWindow(owned);
}

TEST_F(NativeWindowX11Test, WorkAreaFromTheDesktopProperty) {
  Recorder* r = nullptr;
  const WindowHandle w = MakeWindow({100, 100, 300, 250}, &r, false, false);
  // A panel of 40 pixels at the top, announced as the desktop's work area.
  ::Display* d = input_->display;
  const ::Window root = DefaultRootWindow(d);
  const Atom workarea = XInternAtom(d, "_NET_WORKAREA", False);
  long area[4] = {0, 40, 1280, 984};
  XChangeProperty(d, root, workarea, XInternAtom(d, "CARDINAL", False), 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(area), 4);
  XSync(d, False);
  const MonitorDescription m = MonitorFromWindow(w);
  XDeleteProperty(d, root, workarea);
  XSync(d, False);
  EXPECT_EQ(m.work, (Rect{0, 40, 1280, 1024}));
}

TEST(DisplayDensityTest, ReadFromTheResourceDatabase) {
  // The server-wide database is shared with other tests, so the parsing is
  // checked on texts as xrdb stores them.
  struct Case {
    const char* resources;
    int dpi;
  };
  const Case cases[] = {
      {"", 96},
      {"Xft.dpi:\t144\n", 144},
      {"Xcursor.size:\t24\nXft.dpi:\t120\nXft.antialias:\t1\n", 120},
      {"Xft.dpi: 96.6\n", 97},
      {"Xft.dpi:\tlarge\n", 96},
      {"Xft.dpi:\t5000\n", 96},
      {"*dpi:\t110\n", 110},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.resources);
    EXPECT_EQ(XConnection::DpiFromResources(c.resources), c.dpi);
  }
}

TEST_F(NativeWindowX11Test, LayeredWindowWithoutCompositorIsCutToItsContent) {
  if (std::getenv("LUMORA_TEST_COMPOSITOR")) GTEST_SKIP() << "holds without a compositor only";
  Recorder* r = nullptr;
  const WindowHandle w = MakeWindow({200, 200, 300, 280}, &r, true, false);
  // Left half opaque, right half transparent.
  std::vector<uint32_t> pixels(100 * 80, 0);
  for (int y = 0; y < 80; ++y) {
    for (int x = 0; x < 50; ++x) pixels[y * 100 + x] = 0xFFFF0000;
  }
  ShowWindow(w, kSwShow);
  ASSERT_TRUE(UpdateLayeredWindow(w, reinterpret_cast<const uint8_t*>(pixels.data()), 400, {100, 80}, 255, nullptr));
  ASSERT_TRUE(WaitViewable(w));
  PumpFor(50);
  // No compositor runs under the test server: the transparent half is cut away.
  int count = 0, ordering = 0;
  XRectangle* rects = XShapeGetRectangles(input_->display, XWindowOf(w), ShapeBounding, &count, &ordering);
  ASSERT_EQ(count, 80);
  EXPECT_EQ(rects[0].width, 50);
  XFree(rects);
}

}  // namespace
}  // namespace platform::testing
