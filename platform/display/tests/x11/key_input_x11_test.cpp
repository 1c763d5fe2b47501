// Keys as the X backend maps them: keysyms to virtual keys and characters,
// NumLock, held modifiers read as of the event, and characters beyond the
// first plane without an input method.
#include "platform/display/tests/x11/input_connection.h"

#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/display/native_window.h"
#include "platform/display/x11/x_connection.h"

namespace platform::testing {
namespace {

using KeyInputX11Test = DisplayTest;

// Turns NumLock on or off through its key, as a user would.
void SetNumLock(::Display* input, bool on, const std::function<void(unsigned long)>& tap) {
  Bool lit = False;
  XkbGetNamedIndicator(input, XInternAtom(input, "Num Lock", False), nullptr, &lit, nullptr, nullptr);
  if ((lit == True) != on) tap(XK_Num_Lock);
}

TEST_F(KeyInputX11Test, KeysArriveAsVirtualKeysAndUtf16Characters) {
  Recorder* r = nullptr;
  const WindowHandle w = MakeWindow({100, 100, 300, 250}, &r);
  ASSERT_TRUE(Focus(w));
  EXPECT_TRUE(r->Has(kSetFocus));

  struct KeyCase {
    unsigned long keysym;
    unsigned long modifier;  // held around the key; 0 for none
    bool numlock;
    uint32_t vk;
    char16_t ch;  // 0: no character
  };
  const KeyCase cases[] = {
      {XK_a, 0, false, 'A', u'a'},
      {XK_a, XK_Shift_L, false, 'A', u'A'},
      {XK_5, 0, false, '5', u'5'},
      {XK_Return, 0, false, 0x0D, 0x0D},
      {XK_BackSpace, 0, false, 0x08, 0x08},
      {XK_Tab, 0, false, 0x09, 0x09},
      {XK_space, 0, false, 0x20, u' '},
      {XK_Left, 0, false, 0x25, 0},
      {XK_Delete, 0, false, 0x2E, 0},
      {XK_F5, 0, false, 0x74, 0},
      {XK_Escape, 0, false, 0x1B, 0x1B},
      // The keypad's keys (named by their navigation symbol) follow NumLock:
      // digits and the decimal point with it on, navigation and Delete (which
      // type nothing) with it off.
      {XK_KP_Delete, 0, true, 0x6E, u'.'},
      {XK_KP_Home, 0, true, 0x67, u'7'},
      {XK_KP_Insert, 0, true, 0x60, u'0'},
      {XK_KP_Delete, 0, false, 0x2E, 0},
      {XK_KP_Home, 0, false, 0x24, 0},
      // Control makes control characters of letters only.
      {XK_a, XK_Control_L, false, 'A', 0x01},
      {XK_1, XK_Control_L, false, '1', u'1'},
      {XK_2, XK_Control_L, false, '2', u'2'},
      {XK_minus, XK_Control_L, false, 0xBD, u'-'},
      {XK_period, XK_Control_L, false, 0xBE, u'.'},
      {XK_bracketleft, XK_Control_L, false, 0xDB, u'['},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "keysym 0x" << std::hex << c.keysym << " numlock " << c.numlock);
    SetNumLock(input_->display, c.numlock, [&](unsigned long k) { Tap(k); });
    PumpFor(20);
    r->seen.clear();
    if (c.modifier) Key(c.modifier, true);
    Tap(c.keysym);
    if (c.modifier) Key(c.modifier, false);
    ASSERT_TRUE(PumpUntil([&] { return r->First(kKeyUp, c.vk) != nullptr; })) << [&] {
      std::string seen;
      for (const Seen& s : r->seen) seen += std::to_string(s.message) + ":" + std::to_string(s.wparam) + " ";
      return seen;
    }();
    const Seen* down = r->First(kKeyDown, c.vk);
    ASSERT_NE(down, nullptr);
    // Exactly one key went down besides the modifier: the keypad's digits
    // must not also arrive as navigation keys.
    size_t downs = 0;
    for (const Seen& s : r->seen) downs += s.message == kKeyDown && s.wparam != 0x10 && s.wparam != 0x11;
    EXPECT_EQ(downs, 1u);
    const Seen* ch = r->Last(kChar);
    if (c.ch) {
      ASSERT_NE(ch, nullptr);
      EXPECT_EQ(ch->wparam, static_cast<WParam>(c.ch));
      EXPECT_EQ(r->Count(kChar), 1u);
    } else {
      EXPECT_EQ(ch, nullptr);
    }
    const Seen* up = r->Last(kKeyUp);
    EXPECT_NE(up->lparam & (1L << 31), 0) << "key-up has the transition bit";
  }
  SetNumLock(input_->display, false, [&](unsigned long k) { Tap(k); });
}

TEST_F(KeyInputX11Test, HeldKeysAreForgottenWhenTheKeyboardWasElsewhere) {
  Recorder* r = nullptr;
  const WindowHandle w = MakeWindow({100, 100, 300, 250}, &r);
  ASSERT_TRUE(Focus(w));
  const auto control_held_at = [&](uint32_t message, WParam vk) {
    const Seen* s = r->First(message, vk);
    EXPECT_NE(s, nullptr) << std::hex << message << " " << vk;
    return s && s->control_held;
  };

  // Control released while another program has the keyboard.
  Key(XK_Control_L, true);
  ASSERT_TRUE(PumpUntil([&] { return r->First(kKeyDown, 0x11) != nullptr; }));
  const ::Window other = XCreateSimpleWindow(input_->display, DefaultRootWindow(input_->display), 420, 100, 100, 100, 0, 0, 0);
  XMapWindow(input_->display, other);
  XSync(input_->display, False);
  ASSERT_TRUE(PumpUntil([&] {
    XWindowAttributes attrs{};
    return XGetWindowAttributes(input_->display, other, &attrs) && attrs.map_state == IsViewable;
  }));
  XSetInputFocus(input_->display, other, RevertToPointerRoot, CurrentTime);
  XSync(input_->display, False);
  ASSERT_TRUE(PumpUntil([&] { return GetFocus() == 0; }));
  Key(XK_Control_L, false);
  ASSERT_TRUE(Focus(w));
  XDestroyWindow(input_->display, other);
  XSync(input_->display, False);
  r->seen.clear();
  Tap(XK_a);
  ASSERT_TRUE(PumpUntil([&] { return r->First(kKeyUp, 'A') != nullptr; }));
  EXPECT_FALSE(control_held_at(kKeyDown, 'A'));
  ASSERT_NE(r->Last(kChar), nullptr);
  EXPECT_EQ(r->Last(kChar)->wparam, static_cast<WParam>(u'a'));

  // Control released while the window is disabled (a message box is up).
  Key(XK_Control_L, true);
  ASSERT_TRUE(PumpUntil([&] { return r->First(kKeyDown, 0x11) != nullptr; }));
  EnableWindow(w, false);
  Key(XK_Control_L, false);
  PumpFor(50);
  EnableWindow(w, true);
  r->seen.clear();
  Tap(XK_a);
  ASSERT_TRUE(PumpUntil([&] { return r->First(kKeyUp, 'A') != nullptr; }));
  EXPECT_FALSE(control_held_at(kKeyDown, 'A'));
}

TEST_F(KeyInputX11Test, WithoutAnInputMethodCharactersBeyondTheFirstPlaneArrive) {
  // No input method server of this name runs: the window has no input context
  // and looks keys up in the keyboard map itself.
  XConnection::CloseForCurrentThread();
  ASSERT_EQ(setenv("XMODIFIERS", "@im=lumora-absent", 1), 0);
  Recorder* r = nullptr;
  const WindowHandle w = MakeWindow({100, 100, 300, 250}, &r);
  ASSERT_TRUE(Focus(w));
  int min_code = 0, max_code = 0;
  XDisplayKeycodes(input_->display, &min_code, &max_code);
  const KeyCode spare = static_cast<KeyCode>(max_code - 1);
  KeySym syms[2] = {0x0101F600, 0x0101F600};  // U+1F600
  XChangeKeyboardMapping(input_->display, spare, 2, syms, 1);
  XSync(input_->display, False);
  PumpFor(50);
  r->seen.clear();
  XTestFakeKeyEvent(input_->display, spare, True, 0);
  XTestFakeKeyEvent(input_->display, spare, False, 0);
  XSync(input_->display, False);
  const bool arrived = PumpUntil([&] { return r->Count(kChar) >= 2; });
  KeySym none[2] = {NoSymbol, NoSymbol};
  XChangeKeyboardMapping(input_->display, spare, 2, none, 1);
  XSync(input_->display, False);
  std::vector<WParam> units;
  for (const Seen& s : r->seen) {
    if (s.message == kChar) units.push_back(s.wparam);
  }
  DestroyWindow(w);
  unsetenv("XMODIFIERS");
  XConnection::CloseForCurrentThread();
  ASSERT_TRUE(arrived);
  EXPECT_EQ(units, (std::vector<WParam>{0xD83D, 0xDE00}));
}

}  // namespace
}  // namespace platform::testing
