#include "platform/display/win/win_api.h"

#include "platform/display/tooltip_native.h"

#include <commctrl.h>

#include "platform/display/win/win_display.h"
#include "platform/win/wide_text.h"

// The common controls' tooltip, as a tracking tip: the window decides when it
// shows (after the hover time), the tip only where and what.
namespace platform {
namespace {

// The pointer's arrow is this tall at 96 dpi: the tip shows clear below it.
constexpr int kBelowPointer = 20;
constexpr int kAbovePointer = 4;

int Scaled(int pixels) { return ::MulDiv(pixels, DisplayDpi(), 96); }

class CommonTooltip : public TooltipWindow::Native {
 public:
  explicit CommonTooltip(WindowHandle owner) : owner_(owner) {}
  ~CommonTooltip() override {
    if (hwnd_ && ::IsWindow(hwnd_)) ::DestroyWindow(hwnd_);
  }
  CommonTooltip(const CommonTooltip&) = delete;
  CommonTooltip& operator=(const CommonTooltip&) = delete;

  void Show(const std::string& text, const Rect& tool_rect, int max_width) override;
  void Hide() override {
    if (hwnd_ && ::IsWindow(hwnd_)) ::SendMessageW(hwnd_, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&tool_));
  }
  bool visible() const override { return hwnd_ && ::IsWindow(hwnd_) && ::IsWindowVisible(hwnd_); }
  Rect ScreenRect() const override {
    RECT r{};
    if (!visible() || !::GetWindowRect(hwnd_, &r)) return {};
    return {r.left, r.top, r.right, r.bottom};
  }

 private:
  bool Create();
  // Where a tip of the size shows for the pointer where it is now (screen pixels).
  Rect Place(Size size) const;

  WindowHandle owner_;
  HWND hwnd_ = nullptr;
  TOOLINFOW tool_{};
  std::wstring text_;  // the tool's text lives as long as the tool
};

bool CommonTooltip::Create() {
  if (hwnd_ && ::IsWindow(hwnd_)) return true;
  static const bool initialised = [] {
    INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES};
    return ::InitCommonControlsEx(&controls) != FALSE;
  }();
  (void)initialised;  // the class may be there all the same
  const HWND owner = WinDisplay::ForCurrentThread()->HwndOf(owner_);
  if (!owner) return false;
  hwnd_ = ::CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, TOOLTIPS_CLASSW, nullptr,
                            WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                            CW_USEDEFAULT, owner, nullptr, ::GetModuleHandleW(nullptr), nullptr);
  if (!hwnd_) return false;
  // The size every version of the common controls knows.
  tool_.cbSize = TTTOOLINFOW_V2_SIZE;
  tool_.uFlags = TTF_TRACK | TTF_ABSOLUTE;
  tool_.hwnd = owner;
  tool_.uId = 1;
  tool_.lpszText = text_.data();
  ::SendMessageW(hwnd_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool_));
  return true;
}

// The pointer is always readable here: the tool's rectangle is not needed.
void CommonTooltip::Show(const std::string& text, const Rect&, int max_width) {
  text_ = win::Wide(text);
  if (!Create()) return;
  tool_.lpszText = text_.data();
  ::SendMessageW(hwnd_, TTM_SETMAXTIPWIDTH, 0, max_width > 0 ? max_width : -1);
  ::SendMessageW(hwnd_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool_));
  const LRESULT bubble = ::SendMessageW(hwnd_, TTM_GETBUBBLESIZE, 0, reinterpret_cast<LPARAM>(&tool_));
  const Rect at = Place({LOWORD(bubble), HIWORD(bubble)});
  ::SendMessageW(hwnd_, TTM_TRACKPOSITION, 0, MAKELPARAM(at.left, at.top));
  ::SendMessageW(hwnd_, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tool_));
  // The tip's window may be larger than its bubble (a border) and set off from
  // the position asked for: placed again by the window's own size.
  RECT shown{};
  if (!::GetWindowRect(hwnd_, &shown)) return;
  const Rect again = Place({shown.right - shown.left, shown.bottom - shown.top});
  if (again.left != shown.left || again.top != shown.top) {
    ::SetWindowPos(hwnd_, nullptr, again.left, again.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

Rect CommonTooltip::Place(Size size) const {
  // Below the pointer, clear of its arrow, and kept inside the monitor's work area.
  POINT at{};
  ::GetCursorPos(&at);
  Rect r{at.x, at.y + Scaled(kBelowPointer), at.x + size.cx, at.y + Scaled(kBelowPointer) + size.cy};
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  if (::GetMonitorInfoW(::MonitorFromPoint(at, MONITOR_DEFAULTTONEAREST), &monitor)) {
    const RECT& work = monitor.rcWork;
    if (r.right > work.right) r.Offset(work.right - r.right, 0);
    if (r.left < work.left) r.Offset(work.left - r.left, 0);
    if (r.bottom > work.bottom) r.Offset(0, at.y - Scaled(kAbovePointer) - r.bottom);
  }
  return r;
}

}  // namespace

std::unique_ptr<TooltipWindow::Native> TooltipWindow::Native::Create(WindowHandle owner) {
  return std::make_unique<CommonTooltip>(owner);
}

}  // namespace platform
