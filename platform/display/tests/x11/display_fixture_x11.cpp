// The display fixture's X side: XTest input and read-back through the test's
// own connection.
#include "platform/display/tests/x11/input_connection.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <cairo.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace platform::testing {

// Builds one lock file per user and per DISPLAY value, with each '/' in the display name turned
// into '_' so the name stays one path component. For example, uid 1000 on ":99" gives
// /tmp/lumora-x11-input-1000-:99. flock with LOCK_EX blocks until no other process holds the file,
// so test processes on the same display take turns injecting input. The lock lasts until the
// returned descriptor is closed. The result is -1 when DISPLAY is unset.
int LockInputDevices() {
  const char* display = std::getenv("DISPLAY");
  if (!display) return -1;
  std::string lock = "/tmp/lumora-x11-input-" + std::to_string(getuid()) + "-";
  for (const char* c = display; *c; ++c) lock += (*c == '/' ? '_' : *c);
  const int fd = open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  // A failed open is returned as its negative descriptor. Only a failed flock closes the file and
  // gives -1.
  if (fd >= 0 && flock(fd, LOCK_EX) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// Closing the descriptor drops the flock. A negative value from a failed lock is ignored.
void ReleaseInputLock(int lock) {
  if (lock >= 0) close(lock);
}

DisplayTest::DisplayTest() = default;
DisplayTest::~DisplayTest() = default;

// Opens a second connection, apart from the backend's, on which XTest events are faked and the
// server is queried. Returns false without a display or without XTest. In the second case input_
// still holds the open display, so DisconnectInput still closes it.
bool DisplayTest::ConnectInput() {
  input_ = std::make_unique<InputConnection>();
  input_->display = XOpenDisplay(nullptr);
  if (!input_->display) return false;
  int event = 0, error = 0, major = 0, minor = 0;
  return XTestQueryExtension(input_->display, &event, &error, &major, &minor);
}

void DisplayTest::DisconnectInput() {
  if (input_ && input_->display) {
    // Releases buttons 1 to 3 so that a test that stopped with a button down leaves no press
    // behind for the next test.
    for (unsigned b = 1; b <= 3; ++b) XTestFakeButtonEvent(input_->display, b, False, 0);
    XCloseDisplay(input_->display);
  }
  input_.reset();
}

// The answer comes from the server itself. IsViewable needs the window and all its ancestors
// mapped. A failed query also gives false.
bool DisplayTest::ServerViewable(WindowHandle window) {
  XWindowAttributes attrs{};
  return XGetWindowAttributes(input_->display, XWindowOf(window), &attrs) && attrs.map_state == IsViewable;
}

// Asks the backend for focus, then pumps until the server reports focus on the X window and the
// backend's GetFocus agrees. Returns false if PumpUntil gives up first.
bool DisplayTest::Focus(WindowHandle window) {
  SetFocus(window);
  return PumpUntil([&] {
    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus(input_->display, &focus, &revert);
    return focus == XWindowOf(window) && GetFocus() == window;
  });
}

// Flushing first lets the backend's pending requests reach the server before the query. The
// position is relative to the parent, so under a window manager it is the position inside the
// frame. For example, x 10, y 20, width 100 and height 50 give {10, 20, 110, 70}. A failed query
// gives an empty Rect.
Rect DisplayTest::ServerRect(WindowHandle window) {
  FlushDisplay();
  XWindowAttributes attrs{};
  if (!XGetWindowAttributes(input_->display, XWindowOf(window), &attrs)) return {};
  return {attrs.x, attrs.y, attrs.x + attrs.width, attrs.y + attrs.height};
}

Rect DisplayTest::ServerScreenRect(WindowHandle window) {
  FlushDisplay();
  XWindowAttributes attrs{};
  if (!XGetWindowAttributes(input_->display, XWindowOf(window), &attrs)) return {};
  int x = 0, y = 0;
  ::Window child = 0;
  // Translating the window's own origin to the root gives its screen position, however many frames
  // it was reparented into.
  XTranslateCoordinates(input_->display, XWindowOf(window), DefaultRootWindow(input_->display), 0, 0, &x, &y, &child);
  return {x, y, x + attrs.width, y + attrs.height};
}

// Asks for at most 64 32-bit items of type ATOM, so any items past 64 are left out. Xlib hands
// back format-32 data as longs, which matches Atom. An absent property leaves data null and gives
// an empty list. Atoms whose name cannot be fetched are skipped.
std::vector<std::string> AtomNames(::Display* d, ::Window window, const char* property) {
  std::vector<std::string> names;
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(d, window, XInternAtom(d, property, False), 0, 64, False, XA_ATOM, &type, &format, &items,
                         &after, &data) == Success && data) {
    const Atom* atoms = reinterpret_cast<const Atom*>(data);
    for (unsigned long i = 0; i < items; ++i) {
      char* name = XGetAtomName(d, atoms[i]);
      if (name) names.emplace_back(name);
      XFree(name);
    }
  }
  if (data) XFree(data);
  return names;
}

// True only when the root has _NET_SUPPORTING_WM_CHECK as exactly one WINDOW item. The window it
// names is not itself checked.
bool HasWindowManager(::Display* d) {
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  const bool found = XGetWindowProperty(d, DefaultRootWindow(d), XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False), 0,
                                        1, False, XA_WINDOW, &type, &format, &items, &after, &data) == Success &&
                     data && items == 1;
  if (data) XFree(data);
  return found;
}

bool DisplayTest::ServerShowsMaximized(WindowHandle window) {
  FlushDisplay();
  // Without a manager nobody sets _NET_WM_STATE, so the check passes on a bare server. With a
  // manager, only the vertical maximized atom is looked for.
  if (!HasWindowManager(input_->display)) return true;
  const std::vector<std::string> state = AtomNames(input_->display, XWindowOf(window), "_NET_WM_STATE");
  return std::find(state.begin(), state.end(), "_NET_WM_STATE_MAXIMIZED_VERT") != state.end();
}

void DisplayTest::MovePointer(int x, int y) {
  // Screen -1 means the current screen. XSync returns only after the server has handled the
  // motion, so the next step sees the pointer moved.
  XTestFakeMotionEvent(input_->display, -1, x, y, 0);
  XSync(input_->display, False);
}

void DisplayTest::Button(unsigned button, bool press) {
  XTestFakeButtonEvent(input_->display, button, press ? True : False, 0);
  XSync(input_->display, False);
}

void DisplayTest::Key(unsigned long keysym, bool press) {
  // Presses the keycode the keysym first maps to. No modifier is added here, so the caller holds
  // Shift when needed.
  XTestFakeKeyEvent(input_->display, XKeysymToKeycode(input_->display, keysym), press ? True : False, 0);
  XSync(input_->display, False);
}

// Every event is queued before a single XSync, so the window gets them with no pump in between, in
// vector order.
void DisplayTest::KeysAtOnce(const std::vector<std::pair<unsigned long, bool>>& keys) {
  for (const auto& [keysym, press] : keys) {
    XTestFakeKeyEvent(input_->display, XKeysymToKeycode(input_->display, keysym), press ? True : False, 0);
  }
  XSync(input_->display, False);
}

// Each UTF-16 unit is typed on its own. ASCII uses the Latin-1 keysym equal to the code, and any
// other unit uses the Unicode keysym 0x01000000 | ch, so é (0xE9) becomes 0x010000E9. Non-ASCII
// always goes through the spare keycode, even when some key already has it.
void DisplayTest::Type(const std::u16string& text) {
  ::Display* d = input_->display;
  // A spare keycode at the top of the range takes the characters no key has.
  auto map_spare = [&](KeySym sym) {
    int min_code = 0;
    int max_code = 0;
    XDisplayKeycodes(d, &min_code, &max_code);
    // Both columns get the symbol, so the character comes out whether or not Shift is read. The
    // previous mapping of that keycode is not restored.
    const KeyCode spare = static_cast<KeyCode>(max_code - 1);
    KeySym syms[2] = {sym, sym};
    XChangeKeyboardMapping(d, spare, 2, syms, 1);
    XSync(d, False);
    PumpFor(30);  // the window's connection hears of the new mapping
    return spare;
  };
  for (char16_t ch : text) {
    const KeySym sym = ch < 0x80 ? static_cast<KeySym>(ch) : static_cast<KeySym>(0x01000000 | ch);
    KeyCode code = XKeysymToKeycode(d, sym);
    if (!code || ch >= 0x80) code = map_spare(sym);
    // Shift is held when the key's unshifted symbol differs from the wanted one. For example, 'A'
    // is found on the key whose level 0 is 'a'.
    const bool shift = ch < 0x80 && XkbKeycodeToKeysym(d, code, 0, 0) != sym;
    if (shift) Key(XK_Shift_L, true);
    XTestFakeKeyEvent(d, code, True, 0);
    XTestFakeKeyEvent(d, code, False, 0);
    XSync(d, False);
    if (shift) Key(XK_Shift_L, false);
    // Letting the window handle each character before the next one keeps the order of the typed
    // text.
    PumpFor(15);
  }
}

// Reads one pixel of the root, which shows whatever window covers that point. The pixel is masked
// to 0xRRGGBB, which assumes a 24-bit TrueColor visual. A failed read gives 0, the same as black.
uint32_t DisplayTest::ScreenPixel(int x, int y) {
  FlushDisplay();
  XImage* image = XGetImage(input_->display, DefaultRootWindow(input_->display), x, y, 1, 1, AllPlanes, ZPixmap);
  if (!image) return 0;
  const uint32_t pixel = static_cast<uint32_t>(XGetPixel(image, 0, 0)) & 0xFFFFFF;
  XDestroyImage(image);
  return pixel;
}

void DisplayTest::SetDesktopColour(uint32_t rgb) {
  ::Display* d = input_->display;
  // The rgb value is used directly as a pixel value, so it is the wanted colour only on a
  // TrueColor visual with 8-bit channels. XClearWindow then repaints the root with it.
  XSetWindowBackground(d, DefaultRootWindow(d), rgb);
  XClearWindow(d, DefaultRootWindow(d));
  XSync(d, False);
}

// Does nothing unless LUMORA_SCREENSHOT_DIR is set. Otherwise it copies the area of the root into
// a cairo RGB24 surface pixel by pixel and writes it to dir/name as PNG.
void DisplayTest::Screenshot(const Rect& rect, const char* name) {
  const char* dir = std::getenv("LUMORA_SCREENSHOT_DIR");
  if (!dir) return;
  ::Display* d = input_->display;
  XImage* image = XGetImage(d, DefaultRootWindow(d), rect.left, rect.top, static_cast<unsigned>(rect.Width()),
                            static_cast<unsigned>(rect.Height()), AllPlanes, ZPixmap);
  ASSERT_NE(image, nullptr);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, rect.Width(), rect.Height());
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  // Cairo needs a flush before its pixel data is written directly, and mark_dirty afterwards, so
  // it notices the change.
  cairo_surface_flush(surface);
  for (int y = 0; y < rect.Height(); ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
    for (int x = 0; x < rect.Width(); ++x) row[x] = static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFF;
  }
  cairo_surface_mark_dirty(surface);
  const std::string path = std::string(dir) + "/" + name;
  EXPECT_EQ(cairo_surface_write_to_png(surface, path.c_str()), CAIRO_STATUS_SUCCESS);
  cairo_surface_destroy(surface);
  XDestroyImage(image);
}

}  // namespace platform::testing
