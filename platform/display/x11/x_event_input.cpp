#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/display/x11/frame_hits.h"
#include "platform/display/x11/key_map.h"
#include "platform/display/x11/x_event_source.h"

// Input translation: X button, motion, crossing, key and focus events become the
// thread's mouse, keyboard and focus messages; capture, cursor and hover tracking.
namespace platform {
namespace {

constexpr Time kDoubleClickMs = 500;
constexpr int kDoubleClickSlop = 2;  // half the double-click rectangle
constexpr int kHoverSlop = 2;        // half the hover rectangle

uint64_t NowMs() { return static_cast<uint64_t>(PerformanceCounterNanos() / 1000000); }

WParam KeyState(unsigned state) {
  WParam keys = 0;
  if (state & Button1Mask) keys |= kMkLButton;
  if (state & Button2Mask) keys |= kMkMButton;
  if (state & Button3Mask) keys |= kMkRButton;
  if (state & ShiftMask) keys |= kMkShift;
  if (state & ControlMask) keys |= kMkControl;
  return keys;
}

WParam ButtonFlag(unsigned button) {
  switch (button) {
    case 1: return kMkLButton;
    case 2: return kMkMButton;
    case 3: return kMkRButton;
    default: return 0;
  }
}

bool IsClientHit(LResult hit) { return hit == kHtClient || hit == kHtNowhere; }

}  // namespace

XWindow* XEventSource::MouseTarget(XWindow* w, Point root, Point* client) {
  XWindow* target = w;
  if (capture_ && capture_ != w->handle()) {
    if (XWindow* c = Find(capture_)) target = c;
  }
  // Client coordinates from the root position and the window's known place; the
  // whole window is client area.
  *client = {root.x - target->rect().left, root.y - target->rect().top};
  return target;
}

void XEventSource::PostMouse(XWindow* w, uint32_t message, WParam wparam, Point client) {
  PostInputMessage(InputMessage(w, message, wparam, MakePointParam(client.x, client.y)));
}

void XEventSource::HandleButton(XWindow* w, const XButtonEvent& ev, bool press) {
  const Point root{ev.x_root, ev.y_root};
  pointer_root_ = root;
  if (drag_.window) {
    if (!press && ev.button == Button1) EndDrag(ev.time);
    return;
  }
  Point client;
  XWindow* t = MouseTarget(w, root, &client);
  if (t == w) client = {ev.x, ev.y};
  if (!t->enabled()) return;
  WParam keys = KeyState(ev.state);
  keys = press ? (keys | ButtonFlag(ev.button)) : (keys & ~ButtonFlag(ev.button));

  if (ev.button >= 4 && ev.button <= 7) {
    if (!press) return;
    const int delta = (ev.button == 4 || ev.button == 7) ? kWheelDelta : -kWheelDelta;
    // Wheel messages carry the screen point and the delta in the high word.
    const WParam wheel =
        (static_cast<WParam>(static_cast<uint16_t>(static_cast<int16_t>(delta))) << 16) | (keys & 0xFFFF);
    PostInputMessage(InputMessage(t, ev.button <= 5 ? kMouseWheel : kMouseHWheel, wheel, MakePointParam(root.x, root.y)));
    return;
  }
  if (ev.button > 3) return;

  const bool double_click = press && t->double_clicks() && last_click_.window == t->handle() &&
                            last_click_.button == ev.button && ev.time - last_click_.time <= kDoubleClickMs &&
                            std::abs(last_click_.point.x - root.x) <= kDoubleClickSlop &&
                            std::abs(last_click_.point.y - root.y) <= kDoubleClickSlop;
  if (press) {
    // A third click starts over rather than making another double click.
    last_click_ = double_click ? Click{} : Click{t->handle(), ev.button, ev.time, root};
  }

  if (!capture_) {
    const LResult hit = SendMessage(t->handle(), kNcHitTest, 0, MakePointParam(root.x, root.y));
    if (!IsClientHit(hit)) {
      if (ev.button != Button1) return;
      const uint32_t message = !press ? kNcLButtonUp : (double_click ? kNcLButtonDoubleClick : kNcLButtonDown);
      PostInputMessage(InputMessage(t, message, static_cast<WParam>(hit), MakePointParam(root.x, root.y)));
      if (press && !double_click && MoveResizeDirection(static_cast<int>(hit)) >= 0) {
        StartDrag(t, static_cast<int>(hit), root, ev.time);
      }
      return;
    }
  }
  uint32_t message = 0;
  switch (ev.button) {
    case Button1: message = press ? (double_click ? kLButtonDoubleClick : kLButtonDown) : kLButtonUp; break;
    case Button2: message = press ? (double_click ? kMButtonDoubleClick : kMButtonDown) : kMButtonUp; break;
    default: message = press ? (double_click ? kRButtonDoubleClick : kRButtonDown) : kRButtonUp; break;
  }
  PostMouse(t, message, keys, client);
}

void XEventSource::HandleMotion(XWindow* w, const XMotionEvent& ev) {
  const Point root{ev.x_root, ev.y_root};
  pointer_root_ = root;
  if (drag_.window) {
    ContinueDrag(root);
    return;
  }
  Point client;
  XWindow* t = MouseTarget(w, root, &client);
  if (t == w) client = {ev.x, ev.y};
  if (!t->enabled()) return;
  LResult hit = kHtClient;
  if (!capture_) {
    hit = SendMessage(t->handle(), kNcHitTest, 0, MakePointParam(root.x, root.y));
    SendMessage(t->handle(), kSetCursor, t->handle(),
                static_cast<LParam>((static_cast<uint32_t>(hit) & 0xFFFF) | (kMouseMove << 16)));
    if (!IsWindow(t->handle())) return;
  }
  auto tracked = tracking_.find(t->handle());
  if (!IsClientHit(hit)) {
    // Over the frame the client area has been left.
    if (tracked != tracking_.end() && tracked->second.leave) Leave(t);
    PostInputMessage(InputMessage(t, kNcMouseMove, static_cast<WParam>(hit), MakePointParam(root.x, root.y)));
    return;
  }
  if (tracked != tracking_.end() && tracked->second.hover &&
      (std::abs(root.x - tracked->second.hover_origin.x) > kHoverSlop ||
       std::abs(root.y - tracked->second.hover_origin.y) > kHoverSlop)) {
    tracked->second.hover_origin = root;
    tracked->second.hover_deadline = NowMs() + tracked->second.hover_ms;
    ArmHoverTimer();
  }
  PostMouse(t, kMouseMove, KeyState(ev.state), client);
}

void XEventSource::HandleCrossing(XWindow* w, const XCrossingEvent& ev, bool enter) {
  if (ev.mode == NotifyGrab) return;  // the pointer did not move
  if (enter) {
    pointer_window_ = w->handle();
    pointer_root_ = {ev.x_root, ev.y_root};
    return;
  }
  if (ev.detail == NotifyInferior) return;
  if (pointer_window_ == w->handle()) pointer_window_ = 0;
  auto tracked = tracking_.find(w->handle());
  if (tracked != tracking_.end() && tracked->second.leave && capture_ != w->handle()) Leave(w);
}

void XEventSource::Leave(XWindow* w) {
  tracking_.erase(w->handle());
  PostMessage(w->handle(), kMouseLeave, 0, 0);
  ArmHoverTimer();
}

void XEventSource::HandleKey(XWindow* w, XKeyEvent& ev, bool press) {
  ::Display* d = connection_->display();
  if (!autorepeat_detectable_) {
    // Held keys then repeat as presses only (no release in between); asked on
    // the first key rather than at start-up, as it costs a server round trip.
    Bool supported = False;
    XkbSetDetectableAutoRepeat(d, True, &supported);
    autorepeat_detectable_ = true;
  }
  const bool was_down = keys_down_.count(ev.keycode) != 0;
  // The key stays known by the number it was pressed as, so its release clears
  // it even when NumLock changed in between.
  const uint32_t vk = press ? KeysymToVirtualKey(VirtualKeysym(d, ev))
                            : (was_down ? keys_down_[ev.keycode] : KeysymToVirtualKey(VirtualKeysym(d, ev)));
  // Held keys are followed also while the window is disabled, so a key released
  // under a message box is not held afterwards.
  if (press) {
    keys_down_[ev.keycode] = vk;
  } else {
    keys_down_.erase(ev.keycode);
  }
  if (!w->enabled()) return;
  const bool alt = (ev.state & Mod1Mask) != 0 || (press && vk == 0x12);
  const uint32_t scan = (ev.keycode >= 8 ? ev.keycode - 8 : 0) & 0xFF;
  LParam info = 1 | (static_cast<LParam>(scan) << 16);
  if (alt) info |= 1L << 29;
  if (press && was_down) info |= 1L << 30;
  if (!press) info |= (1L << 30) | (1L << 31);
  if (vk) {
    PostInputMessage(InputMessage(w, press ? (alt ? kSysKeyDown : kKeyDown) : (alt ? kSysKeyUp : kKeyUp), vk, info));
  }
  if (!press) return;

  for (char16_t unit : Utf8ToUtf16(TypedText(w, ev))) {
    if (unit == 0x7F) continue;  // Delete types nothing
    PostInputMessage(InputMessage(w, alt ? kSysChar : kChar, unit, info));
  }
}

std::string XEventSource::TypedText(XWindow* w, XKeyEvent& ev) {
  std::string utf8;
  char buffer[64];
  KeySym typed = NoSymbol;
  // A key typed before the window has an input context opens it; that key
  // itself is looked up directly, the following ones go through the input
  // method's filter.
  if (XIC ic = OpenInputContext(w)) {
    Status status = 0;
    int n = Xutf8LookupString(ic, &ev, buffer, sizeof buffer, &typed, &status);
    if (status == XBufferOverflow) {
      std::string big(static_cast<size_t>(n), '\0');
      n = Xutf8LookupString(ic, &ev, big.data(), n, &typed, &status);
      utf8 = big.substr(0, static_cast<size_t>(std::max(0, n)));
    } else if (status == XLookupChars || status == XLookupBoth) {
      utf8.assign(buffer, static_cast<size_t>(std::max(0, n)));
    }
  } else {
    const int n = XLookupString(&ev, buffer, sizeof buffer, &typed, nullptr);
    if (n > 0 && static_cast<unsigned char>(buffer[0]) < 0x20) {
      utf8.push_back(buffer[0]);  // control characters such as Ctrl+A
    } else if (const char32_t cp = KeysymToCodePoint(typed)) {
      AppendCodePointUtf8(cp, utf8);  // also beyond the first plane
    }
  }
  // Control with a digit or a punctuation key types that character, as it does
  // on the desktop: only letters make control characters (the shortcuts).
  if ((ev.state & ControlMask) && !(ev.state & Mod1Mask)) {
    const KeySym plain = XkbKeycodeToKeysym(connection_->display(), static_cast<KeyCode>(ev.keycode),
                                            XkbGroupForCoreState(ev.state), (ev.state & ShiftMask) ? 1 : 0);
    const bool letter = (plain >= XK_a && plain <= XK_z) || (plain >= XK_A && plain <= XK_Z);
    if (plain > 0x20 && plain < 0x7F && !letter) utf8.assign(1, static_cast<char>(plain));
  }
  return utf8;
}

Message XEventSource::InputMessage(XWindow* w, uint32_t message, WParam wparam, LParam lparam) const {
  Message m;
  m.window = w->handle();
  m.message = message;
  m.wparam = wparam;
  m.lparam = lparam;
  m.time = TickCount();
  m.point = pointer_root_;
  m.keys.known = true;
  for (const auto& [keycode, vk] : keys_down_) {
    if (vk < m.keys.down.size()) m.keys.down.set(vk);
  }
  return m;
}

void XEventSource::HandleFocus(XWindow* w, const XFocusChangeEvent& ev, bool in) {
  if (ev.mode == NotifyGrab || ev.mode == NotifyUngrab || ev.detail == NotifyPointer) return;
  if (in) {
    // Keys pressed or released while another program had the keyboard were
    // never seen here: start from what the server holds now.
    ReadHeldKeys();
    if (focus_ != w->handle()) ChangeFocus(w->handle());
  } else if (focus_ == w->handle() && ev.detail != NotifyInferior) {
    // Releases go to the window that then has the focus: nothing stays held.
    keys_down_.clear();
    ChangeFocus(0);
  }
}

void XEventSource::ReadHeldKeys() {
  ::Display* d = connection_->display();
  char keymap[32] = {};
  XQueryKeymap(d, keymap);
  keys_down_.clear();
  for (unsigned keycode = 8; keycode < 256; ++keycode) {
    if (!(keymap[keycode / 8] & (1 << (keycode % 8)))) continue;
    const uint32_t vk = KeysymToVirtualKey(XkbKeycodeToKeysym(d, static_cast<KeyCode>(keycode), 0, 0));
    if (vk) keys_down_[keycode] = vk;
  }
}

void XEventSource::ChangeFocus(WindowHandle to) {
  const WindowHandle old = focus_;
  if (old == to) return;
  focus_ = to;
  if (XWindow* o = Find(old)) {
    if (o->input_context()) XUnsetICFocus(o->input_context());
    SendMessage(old, kActivate, 0, static_cast<LParam>(to));
    SendMessage(old, kKillFocus, to, 0);
  }
  if (XWindow* n = Find(to)) {
    // The context itself is made when a field shows its caret or a key comes.
    if (XIC ic = n->input_context()) XSetICFocus(ic);
    SendMessage(to, kActivate, 1, static_cast<LParam>(old));
    SendMessage(to, kSetFocus, old, 0);
  }
}

XIC XEventSource::OpenInputContext(XWindow* w) {
  if (XIC ic = w->input_context()) return ic;
  XIC ic = w->EnsureInputContext();
  if (ic && focus_ == w->handle()) XSetICFocus(ic);
  return ic;
}

void XEventSource::DropInputContexts() {
  for (auto& [handle, w] : windows_) w->DropInputContext();
}

WindowHandle XEventSource::SetFocus(XWindow* w) {
  const WindowHandle old = focus_;
  if (!w) {
    ChangeFocus(0);
    return old;
  }
  if (w->visible()) XSetInputFocus(connection_->display(), w->xid(), RevertToParent, CurrentTime);
  ChangeFocus(w->handle());
  return old;
}

WindowHandle XEventSource::SetCapture(XWindow* w) {
  const WindowHandle old = capture_;
  if (old == w->handle()) return old;
  capture_ = w->handle();
  if (old) SendMessage(old, kCaptureChanged, 0, static_cast<LParam>(capture_));
  XGrabPointer(connection_->display(), w->xid(), False,
               ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask | LeaveWindowMask,
               GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
  XFlush(connection_->display());
  return old;
}

bool XEventSource::ReleaseCapture() {
  const WindowHandle old = capture_;
  if (!old) return true;
  capture_ = 0;
  XUngrabPointer(connection_->display(), CurrentTime);
  // Synchronous like the grab itself, so a click right after goes where it points.
  XSync(connection_->display(), False);
  SendMessage(old, kCaptureChanged, 0, 0);
  return true;
}

void XEventSource::SetCursor(PointerShape shape) {
  XWindow* w = Find(capture_ ? capture_ : pointer_window_);
  if (!w) return;
  const CursorKind kind = shape == PointerShape::kHand    ? CursorKind::kHand
                          : shape == PointerShape::kIBeam ? CursorKind::kIBeam
                                                         : CursorKind::kArrow;
  w->SetCursor(connection_->cursor(kind));
}

bool XEventSource::TrackMouse(XWindow* w, bool hover, bool leave, uint32_t hover_ms) {
  const WindowHandle h = w->handle();
  const bool inside = pointer_window_ == h || capture_ == h;
  if (leave && !inside) {
    // Asked to report a leave while the pointer is already elsewhere: report it now.
    tracking_.erase(h);
    PostMessage(h, kMouseLeave, 0, 0);
    return true;
  }
  Tracking& t = tracking_[h];
  t.leave = t.leave || leave;
  if (hover) {
    t.hover = true;
    t.hover_ms = hover_ms ? hover_ms : kDefaultHoverTimeMs;
    t.hover_origin = pointer_root_;
    t.hover_deadline = NowMs() + t.hover_ms;
  }
  ArmHoverTimer();
  return true;
}

bool XEventSource::CancelTracking(XWindow* w) {
  tracking_.erase(w->handle());
  ArmHoverTimer();
  return true;
}

void XEventSource::CheckHover() {
  const uint64_t now = NowMs();
  std::vector<WindowHandle> due;
  for (auto& [h, t] : tracking_) {
    if (t.hover && t.hover_deadline <= now) due.push_back(h);
  }
  for (WindowHandle h : due) {
    Tracking& t = tracking_[h];
    t.hover = false;
    if (!t.leave) tracking_.erase(h);
    XWindow* w = Find(h);
    if (!w || (pointer_window_ != h && capture_ != h)) continue;
    PostMessage(h, kMouseHover, 0, MakePointParam(pointer_root_.x - w->rect().left, pointer_root_.y - w->rect().top));
  }
  ArmHoverTimer();
}

void XEventSource::ArmHoverTimer() {
  uint64_t earliest = 0;
  for (auto& [h, t] : tracking_) {
    if (t.hover && (earliest == 0 || t.hover_deadline < earliest)) earliest = t.hover_deadline;
  }
  if (!earliest) {
    KillTimer(timer_window_, 1);
    return;
  }
  const uint64_t now = NowMs();
  SetTimer(timer_window_, 1, static_cast<uint32_t>(earliest > now ? earliest - now : 1));
}

}  // namespace platform
