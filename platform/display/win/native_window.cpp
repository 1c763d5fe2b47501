/*
 * Carries out the program's window calls on the system. Each call turns a WindowHandle into an
 * HWND through the calling thread's WinDisplay and forwards it to the matching system call,
 * answering false, 0 or an empty value when the handle names no window. Calls that need more than
 * the HWND (sizing, regions, pixel output) go through the thread's WinWindow record.
 * DefDisplayProc sends messages to CommonDefault first and passes only cursor setting and keyboard
 * move or size to the system's default procedure. The monitor, DPI and screen queries read the
 * system directly.
 */
#include "platform/display/native_window.h"

#include "platform/display/win/win_display.h"
#include "platform/display/window_defaults.h"
#include "platform/win/wide_text.h"

namespace platform {
namespace {

// Both lookups go through the calling thread's WinDisplay.
HWND Hwnd(WindowHandle window) { return WinDisplay::ForCurrentThread()->HwndOf(window); }

WindowHandle Handle(HWND hwnd) { return WinDisplay::ForCurrentThread()->HandleOf(hwnd); }

Rect FromRect(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

MonitorDescription Describe(HMONITOR monitor) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  // A null monitor or a failed query gives an empty description.
  if (!monitor || !::GetMonitorInfoW(monitor, &info)) return {};
  return {FromRect(info.rcMonitor), FromRect(info.rcWork), (info.dwFlags & MONITORINFOF_PRIMARY) != 0};
}

}  // namespace

WindowHandle CreateNativeWindow(WindowProcedure procedure, void* user_data, const NativeWindowParams& params) {
  if (!procedure) return 0;
  return WinDisplay::ForCurrentThread()->Create(procedure, user_data, params);
}

LResult DefDisplayProc(WindowHandle window, uint32_t message, WParam wparam, LParam lparam) {
  const HWND hwnd = Hwnd(window);
  // Answered before CommonDefault, which never sees kSetCursor; the system expects the window's
  // own HWND as wparam.
  if (message == kSetCursor) {
    // The system's cursor for the hit: the class arrow, or a sizing arrow on a border.
    return hwnd ? ::DefWindowProcW(hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd), lparam) : 0;
  }
  LResult result = 0;
  if (CommonDefault(window, message, wparam, lparam, &result)) return result;
  if (message == kSysCommand) {
    // Moving and sizing by keys: the system's own loop.
    const uint32_t command = wparam & 0xFFF0;
    if (hwnd && (command == kScMove || command == kScSize)) return ::DefWindowProcW(hwnd, WM_SYSCOMMAND, wparam, lparam);
    // Every other system command is swallowed.
    return 0;
  }
  return DefWindowProc(window, message, wparam, lparam);
}

bool ShowWindow(WindowHandle window, int show_command) {
  const HWND hwnd = Hwnd(window);
  if (!hwnd) return false;
  ::ShowWindow(hwnd, show_command);
  return true;
}

bool IsWindowVisible(WindowHandle window) {
  const HWND hwnd = Hwnd(window);
  return hwnd && ::IsWindowVisible(hwnd);
}

bool IsIconic(WindowHandle window) {
  const HWND hwnd = Hwnd(window);
  return hwnd && ::IsIconic(hwnd);
}

bool IsZoomed(WindowHandle window) {
  const HWND hwnd = Hwnd(window);
  return hwnd && ::IsZoomed(hwnd);
}

bool SetWindowSizing(WindowHandle window, bool resizable, bool maximizable) {
  WinWindow* w = WinDisplay::ForCurrentThread()->Find(window);
  if (!w) return false;
  w->SetSizing(resizable, maximizable);
  return true;
}

bool MoveWindow(WindowHandle window, const Rect& rect) {
  const HWND hwnd = Hwnd(window);
  // A zero or negative width or height is rejected before any system call.
  if (!hwnd || rect.Width() <= 0 || rect.Height() <= 0) return false;
  return ::SetWindowPos(hwnd, nullptr, rect.left, rect.top, rect.Width(), rect.Height(),
                        SWP_NOZORDER | SWP_NOACTIVATE) != FALSE;
}

bool GetWindowRect(WindowHandle window, Rect* rect) {
  const HWND hwnd = Hwnd(window);
  RECT r{};
  if (!hwnd || !rect || !::GetWindowRect(hwnd, &r)) return false;
  *rect = FromRect(r);
  return true;
}

bool GetClientRect(WindowHandle window, Rect* rect) {
  const HWND hwnd = Hwnd(window);
  RECT r{};
  if (!hwnd || !rect || !::GetClientRect(hwnd, &r)) return false;
  *rect = FromRect(r);
  return true;
}

bool ClientToScreen(WindowHandle window, Point* point) {
  const HWND hwnd = Hwnd(window);
  if (!hwnd || !point) return false;
  POINT p{point->x, point->y};
  if (!::ClientToScreen(hwnd, &p)) return false;
  *point = {p.x, p.y};
  return true;
}

bool ScreenToClient(WindowHandle window, Point* point) {
  const HWND hwnd = Hwnd(window);
  if (!hwnd || !point) return false;
  POINT p{point->x, point->y};
  if (!::ScreenToClient(hwnd, &p)) return false;
  *point = {p.x, p.y};
  return true;
}

bool SetWindowText(WindowHandle window, const std::string& utf8_title) {
  const HWND hwnd = Hwnd(window);
  return hwnd && ::SetWindowTextW(hwnd, win::Wide(utf8_title).c_str());
}

std::string GetWindowText(WindowHandle window) {
  const HWND hwnd = Hwnd(window);
  if (!hwnd) return {};
  const int length = ::GetWindowTextLengthW(hwnd);
  // A length of 0 covers both an empty title and a failed query.
  if (length <= 0) return {};
  // One extra character leaves room for the NUL.
  std::wstring title(static_cast<size_t>(length) + 1, L'\0');
  const int copied = ::GetWindowTextW(hwnd, title.data(), length + 1);
  // Resizing to the count actually copied drops the NUL and any shortfall if the title shrank
  // meanwhile.
  title.resize(static_cast<size_t>(copied > 0 ? copied : 0));
  return win::Narrow(title);
}

WindowHandle GetWindowOwner(WindowHandle window) {
  const HWND hwnd = Hwnd(window);
  return hwnd ? Handle(::GetWindow(hwnd, GW_OWNER)) : 0;
}

bool EnableWindow(WindowHandle window, bool enable) {
  const HWND hwnd = Hwnd(window);
  if (!hwnd) return false;
  ::EnableWindow(hwnd, enable ? TRUE : FALSE);
  return true;
}

bool IsWindowEnabled(WindowHandle window) {
  const HWND hwnd = Hwnd(window);
  return hwnd && ::IsWindowEnabled(hwnd);
}

WindowHandle SetFocus(WindowHandle window) {
  // Handle 0 passes nullptr, which takes the focus away. A non-zero handle that names no window
  // returns 0 and leaves the focus alone.
  const HWND hwnd = window ? Hwnd(window) : nullptr;
  if (window && !hwnd) return 0;
  return Handle(::SetFocus(hwnd));
}

WindowHandle GetFocus() { return Handle(::GetFocus()); }

bool SetForegroundWindow(WindowHandle window) {
  const HWND hwnd = Hwnd(window);
  if (!hwnd) return false;
  ::SetForegroundWindow(hwnd);
  // Activation gives the focus to the window; also when the system refused to
  // bring it to the front, the program's own window takes the keyboard.
  if (::GetFocus() != hwnd) ::SetFocus(hwnd);
  return true;
}

WindowHandle SetCapture(WindowHandle window) {
  const HWND hwnd = Hwnd(window);
  return hwnd ? Handle(::SetCapture(hwnd)) : 0;
}

bool ReleaseCapture() { return ::ReleaseCapture() != FALSE; }

WindowHandle GetCapture() { return Handle(::GetCapture()); }

bool GetCursorPos(Point* point) {
  POINT p{};
  if (!point || !::GetCursorPos(&p)) return false;
  *point = {p.x, p.y};
  return true;
}

void SetCursor(PointerShape shape) {
  // Any other shape gets the arrow.
  const wchar_t* id = shape == PointerShape::kHand ? IDC_HAND : shape == PointerShape::kIBeam ? IDC_IBEAM : IDC_ARROW;
  ::SetCursor(::LoadCursorW(nullptr, id));
}

bool TrackMouseEvent(WindowHandle window, bool hover, bool leave, uint32_t hover_ms) {
  const HWND hwnd = Hwnd(window);
  if (!hwnd) return false;
  POINT at{};
  ::GetCursorPos(&at);
  // Applies when a leave report is wanted, this window holds no capture, and the top-level window
  // under the pointer is another one.
  if (leave && ::GetCapture() != hwnd && ::GetAncestor(::WindowFromPoint(at), GA_ROOT) != hwnd) {
    // Asked to report a leave while the pointer is already elsewhere: report it
    // now (not every system does).
    CancelMouseTracking(window);
    PostMessage(window, kMouseLeave, 0, 0);
    return true;
  }
  TRACKMOUSEEVENT track{};
  track.cbSize = sizeof track;
  track.dwFlags = (hover ? TME_HOVER : 0) | (leave ? TME_LEAVE : 0);
  track.hwndTrack = hwnd;
  // A hover time of 0 takes kDefaultHoverTimeMs.
  track.dwHoverTime = hover_ms ? hover_ms : kDefaultHoverTimeMs;
  return ::TrackMouseEvent(&track) != FALSE;
}

bool CancelMouseTracking(WindowHandle window) {
  const HWND hwnd = Hwnd(window);
  if (!hwnd) return false;
  TRACKMOUSEEVENT track{};
  track.cbSize = sizeof track;
  // TME_CANCEL together with both flags ends hover and leave tracking at once.
  track.dwFlags = TME_CANCEL | TME_HOVER | TME_LEAVE;
  track.hwndTrack = hwnd;
  return ::TrackMouseEvent(&track) != FALSE;
}

bool SetWindowRoundRegion(WindowHandle window, const Rect& rect, int cx, int cy) {
  WinWindow* w = WinDisplay::ForCurrentThread()->Find(window);
  if (!w) return false;
  // An empty rectangle removes the region instead of making one.
  if (rect.IsEmpty()) return w->SetRegion(nullptr);
  HRGN region = ::CreateRoundRectRgn(rect.left, rect.top, rect.right, rect.bottom, cx, cy);
  // A failed CreateRoundRectRgn answers false.
  return region && w->SetRegion(region);
}

bool ClearWindowRegion(WindowHandle window) {
  WinWindow* w = WinDisplay::ForCurrentThread()->Find(window);
  return w && w->SetRegion(nullptr);
}

bool UpdateLayeredWindow(WindowHandle window, const uint8_t* pixels, int stride, Size size, uint8_t alpha,
                         const Rect* dirty) {
  WinWindow* w = WinDisplay::ForCurrentThread()->Find(window);
  if (!w || !w->layered()) return false;
  // With no dirty rectangle the whole image is sent: a 200x100 image gives {0, 0, 200, 100}.
  return w->PutLayered(pixels, stride, size, dirty ? *dirty : Rect{0, 0, size.cx, size.cy}, alpha);
}

bool PaintWindowPixels(WindowHandle window, const uint8_t* pixels, int stride, Size size, const Rect& rect) {
  WinWindow* w = WinDisplay::ForCurrentThread()->Find(window);
  // Only for windows that are not layered; layered windows take their pixels through
  // UpdateLayeredWindow.
  return w && !w->layered() && w->PutPlain(pixels, stride, size, rect);
}

MonitorDescription MonitorFromWindow(WindowHandle window) {
  const HWND hwnd = Hwnd(window);
  // A handle that names no window describes the primary monitor.
  if (!hwnd) return Describe(::MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY));
  // MONITOR_DEFAULTTONEAREST still answers when the window lies off every screen.
  return Describe(::MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST));
}

MonitorDescription PrimaryMonitor() { return Describe(::MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY)); }

Rect VirtualScreenRect() {
  const int left = ::GetSystemMetrics(SM_XVIRTUALSCREEN);
  const int top = ::GetSystemMetrics(SM_YVIRTUALSCREEN);
  // The virtual screen can start at negative coordinates: a monitor at x = -1920 with a total
  // width of 3840 gives left -1920 and right 1920.
  return {left, top, left + ::GetSystemMetrics(SM_CXVIRTUALSCREEN), top + ::GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

int DisplayDpi() {
  // GetDpiForSystem exists from Windows 10 1607 on; looked up by name so the
  // program still starts on older systems, which answer through the screen DC.
  using GetDpiForSystemFunction = UINT(WINAPI*)();
  // Looked up once per process, on the first call.
  static const auto get_dpi_for_system = reinterpret_cast<GetDpiForSystemFunction>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"user32.dll"), "GetDpiForSystem")));
  if (get_dpi_for_system) {
    // A result of 0 falls through to the screen DC.
    if (const UINT dpi = get_dpi_for_system()) return static_cast<int>(dpi);
  }
  HDC screen = ::GetDC(nullptr);
  const int dpi = screen ? ::GetDeviceCaps(screen, LOGPIXELSX) : 0;
  if (screen) ::ReleaseDC(nullptr, screen);
  // 96 is returned when neither source gives a positive value.
  return dpi > 0 ? dpi : 96;
}

bool WindowsCanBeTranslucent() {
  // The system composes layered windows with what lies behind them on every
  // version the program runs on.
  return true;
}

bool FlushDisplay() {
  // Drawing calls batched for this thread reach the system now.
  ::GdiFlush();
  return true;
}

// A handle that names no window gives 0.
uintptr_t NativeWindowHandle(WindowHandle window) { return reinterpret_cast<uintptr_t>(Hwnd(window)); }

}  // namespace platform
