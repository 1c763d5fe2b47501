#include "platform/clock.h"
#include "platform/display/win/ime_placement.h"
#include "platform/display/win/win_display.h"

// The system's messages for a window, as its procedure gets them. Input goes
// through the thread's queue in arrival order, with the keys held as of the native
// message; what the system waits on an answer for (hit test, cursor, limits, size,
// focus, activation, capture) reaches the procedure at once. Messages the
// procedure might answer with a modal loop of its own (close, system commands)
// are posted, so the native queue is never left undrained under such a loop.
namespace platform {
namespace {

// Key messages name a modifier by its generic key, not by its side (some
// systems give the side's key).
WPARAM GenericKey(WPARAM vk) {
  switch (vk) {
    case VK_LSHIFT:
    case VK_RSHIFT:
      return VK_SHIFT;
    case VK_LCONTROL:
    case VK_RCONTROL:
      return VK_CONTROL;
    case VK_LMENU:
    case VK_RMENU:
      return VK_MENU;
    default:
      return vk;
  }
}

bool IsMoveOrSizeHit(WPARAM hit) { return hit == HTCAPTION || (hit >= HTLEFT && hit <= HTBOTTOMRIGHT); }

bool IsInputMessage(UINT message) {
  switch (message) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK:
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_SYSCHAR:
    case WM_NCMOUSEMOVE:
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONUP:
    case WM_NCLBUTTONDBLCLK:
    case WM_MOUSEHOVER:
    case WM_MOUSELEAVE:
      return true;
    default:
      return false;
  }
}

}  // namespace

void WinDisplay::PostInput(WinWindow* w, uint32_t message, WParam wparam, LParam lparam) {
  // A disabled window takes no input, also none the system would still route to it.
  if (!::IsWindowEnabled(w->hwnd())) return;
  Message m;
  m.window = w->handle();
  m.message = message;
  m.wparam = wparam;
  m.lparam = lparam;
  m.time = TickCount();
  const DWORD position = ::GetMessagePos();
  m.point = {GET_X_LPARAM(position), GET_Y_LPARAM(position)};
  // The thread's key state follows the native messages taken from its queue, so
  // it is the state as of this one.
  BYTE keys[256] = {};
  if (::GetKeyboardState(keys)) {
    m.keys.known = true;
    for (size_t vk = 0; vk < 256; ++vk) m.keys.down.set(vk, (keys[vk] & 0x80) != 0);
  }
  PostInputMessage(m);
}

MinMaxInfo WinDisplay::AskLimits(WinWindow* w, MinMaxInfo info) {
  SendMessage(w->handle(), kGetMinMaxInfo, 0, reinterpret_cast<LParam>(&info));
  if (!w->resizable() && !::IsZoomed(w->hwnd())) {
    // A fixed window: the user's sizing keeps the size the program gave it.
    RECT r{};
    ::GetWindowRect(w->hwnd(), &r);
    info.min_track_size = info.max_track_size = {r.right - r.left, r.bottom - r.top};
  }
  return info;
}

LRESULT WinDisplay::LimitsOf(WinWindow* w, MINMAXINFO* native) {
  // The system's defaults leave room for a frame the window does not have.
  const MinMaxInfo info = AskLimits(w, w->DefaultLimits());
  native->ptMaxSize = {info.max_size.cx, info.max_size.cy};
  native->ptMaxPosition = {info.max_position.x, info.max_position.y};
  native->ptMinTrackSize = {info.min_track_size.cx, info.min_track_size.cy};
  native->ptMaxTrackSize = {info.max_track_size.cx, info.max_track_size.cy};
  return 0;
}

LRESULT WinDisplay::Translate(WinWindow* w, UINT message, WPARAM wparam, LPARAM lparam) {
  const HWND hwnd = w->hwnd();
  const WindowHandle h = w->handle();
  switch (message) {
    case WM_NCCALCSIZE:
      return 0;  // the whole window is client area
    case WM_NCPAINT:
      return 0;  // there is no frame to paint
    case WM_ERASEBKGND:
      return 1;  // the procedure paints every pixel
    case WM_PAINT: {
      PAINTSTRUCT paint;
      ::BeginPaint(hwnd, &paint);
      ::EndPaint(hwnd, &paint);
      const Rect r{paint.rcPaint.left, paint.rcPaint.top, paint.rcPaint.right, paint.rcPaint.bottom};
      // Uncovered parts of a plain window are painted again through the queue's
      // kPaint; a layered window keeps its pixels.
      if (w->created() && !w->layered() && !r.IsEmpty()) InvalidateRect(h, &r);
      return 0;
    }
    default:
      break;
  }
  // Before kNcCreate the procedure knows nothing of the window.
  if (!w->created() || !IsWindow(h)) return ::DefWindowProcW(hwnd, message, wparam, lparam);

  if (Dragging(w)) {
    // A drag takes the pointer until the button comes up; the procedure hears
    // only of the window moving and sizing.
    switch (message) {
      case WM_MOUSEMOVE:
        ContinueDrag();
        return 0;
      case WM_LBUTTONUP:
      case WM_CAPTURECHANGED:
        EndDrag();
        return 0;
      default:
        break;
    }
  }

  if (IsInputMessage(message)) {
    WinWindow* target = w;
    if (message == WM_MOUSEWHEEL || message == WM_MOUSEHWHEEL) {
      // The wheel turns what lies under the pointer, not what holds the focus.
      const DWORD position = ::GetMessagePos();
      const POINT at{GET_X_LPARAM(position), GET_Y_LPARAM(position)};
      const HWND under = ::GetAncestor(::WindowFromPoint(at), GA_ROOT);
      auto it = by_hwnd_.find(under);
      if (it != by_hwnd_.end() && ::GetCapture() == nullptr) target = it->second;
    }
    if (message == WM_MOUSEWHEEL || message == WM_MOUSEHWHEEL) {
      // Wheel messages carry the screen point of their event (some systems give
      // the horizontal one in client coordinates).
      const DWORD position = ::GetMessagePos();
      lparam = MakePointParam(GET_X_LPARAM(position), GET_Y_LPARAM(position));
    }
    if (message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN || message == WM_SYSKEYUP) {
      wparam = GenericKey(wparam);
    }
    PostInput(target, message, wparam, lparam);
    // A press on the caption or a border moves or sizes the window (the
    // procedure has heard of the press through the queue).
    if (message == WM_NCLBUTTONDOWN && IsMoveOrSizeHit(wparam) && ::IsWindowEnabled(hwnd) && !::IsZoomed(hwnd)) {
      StartDrag(w, static_cast<int>(wparam));
    }
    return 0;
  }

  switch (message) {
    case WM_NCHITTEST:
      if (!::IsWindowEnabled(hwnd)) return HTCLIENT;
      return SendMessage(h, kNcHitTest, wparam, lparam);
    case WM_SETCURSOR:
      return SendMessage(h, kSetCursor, HandleOf(reinterpret_cast<HWND>(wparam)), lparam);
    case WM_GETMINMAXINFO:
      return LimitsOf(w, reinterpret_cast<MINMAXINFO*>(lparam));
    case WM_SIZE:
      SetWindowClientSize(h, {LOWORD(lparam), HIWORD(lparam)});
      SendMessage(h, kSize, wparam, lparam);
      return 0;
    case WM_MOVE:
      SendMessage(h, kMove, 0, lparam);
      return 0;
    case WM_SHOWWINDOW:
      SendMessage(h, kShowWindow, wparam, lparam);
      return ::DefWindowProcW(hwnd, message, wparam, lparam);
    case WM_ACTIVATE:
      SendMessage(h, kActivate, wparam, HandleOf(reinterpret_cast<HWND>(lparam)));
      // The default gives the keyboard focus to the window it activates.
      return ::DefWindowProcW(hwnd, message, wparam, lparam);
    case WM_MOUSEACTIVATE:
      if (w->popup()) return MA_NOACTIVATE;
      return ::DefWindowProcW(hwnd, message, wparam, lparam);
    case WM_SETFOCUS:
      SendMessage(h, kSetFocus, HandleOf(reinterpret_cast<HWND>(wparam)), 0);
      return 0;
    case WM_KILLFOCUS:
      SendMessage(h, kKillFocus, HandleOf(reinterpret_cast<HWND>(wparam)), 0);
      return 0;
    case WM_CAPTURECHANGED:
      SendMessage(h, kCaptureChanged, 0, HandleOf(reinterpret_cast<HWND>(lparam)));
      return 0;
    case WM_ENABLE:
      SendMessage(h, kEnable, wparam, 0);
      return 0;
    case WM_DPICHANGED:
      SendMessage(h, kDpiChanged, wparam, lparam);
      return 0;
    case WM_CLOSE:
      PostMessage(h, kClose, 0, 0);
      return 0;
    case WM_SYSCOMMAND:
      switch (wparam & 0xFFF0) {
        case SC_MOVE:
        case SC_SIZE:
          return ::DefWindowProcW(hwnd, message, wparam, lparam);
        case SC_KEYMENU:
        case SC_MOUSEMENU:
          return 0;  // there is no menu
        default:
          PostMessage(h, kSysCommand, wparam, lparam);
          return 0;
      }
    case WM_CONTEXTMENU:
      PostMessage(h, kContextMenu, HandleOf(reinterpret_cast<HWND>(wparam)), lparam);
      return 0;
    // The input method (IMM32): a composition's start and end reach the
    // procedure in order with the keys; the system's default then shows its
    // composition window, placed at the caret again first. The committed text
    // comes as characters.
    case WM_IME_STARTCOMPOSITION: {
      Rect caret;
      if (w->input_caret(&caret)) PlaceImeWindows(hwnd, caret);
      PostInput(w, kImeStartComposition, wparam, lparam);
      return ::DefWindowProcW(hwnd, message, wparam, lparam);
    }
    case WM_IME_ENDCOMPOSITION:
      PostInput(w, kImeEndComposition, wparam, lparam);
      return ::DefWindowProcW(hwnd, message, wparam, lparam);
    case WM_IME_CHAR:
      PostInput(w, kChar, wparam, lparam);
      return 0;
    default:
      return ::DefWindowProcW(hwnd, message, wparam, lparam);
  }
}

}  // namespace platform
