#include "platform/display/win/win_display.h"

#include <mutex>
#include <vector>

#include "platform/display/window_defaults.h"
#include "platform/win/wide_text.h"

// The window registry of a thread: creating windows, finding them by handle or
// HWND, releasing the destroyed ones, and draining the native queue.
namespace platform {
namespace {

constexpr wchar_t kClassName[] = L"LumoraWindow";
constexpr wchar_t kDoubleClickClassName[] = L"LumoraWindowDoubleClicks";

// Lives as long as the thread: its queue may call the drain until the thread ends.
thread_local WinDisplay* t_display = nullptr;

}  // namespace

WinDisplay* WinDisplay::ForCurrentThread() {
  if (!t_display) {
    // Kept to the thread's end, as the queue's native source may be called until then.
    static thread_local std::unique_ptr<WinDisplay> owned(new WinDisplay());
    t_display = owned.get();
  }
  return t_display;
}

WinDisplay::WinDisplay() {
  static std::once_flag registered;
  std::call_once(registered, [] {
    // One class per click behaviour: double clicks are a class style.
    for (const bool double_clicks : {false, true}) {
      WNDCLASSEXW c{};
      c.cbSize = sizeof c;
      c.style = double_clicks ? CS_DBLCLKS : 0;
      c.lpfnWndProc = &WinDisplay::NativeProcedure;
      c.hInstance = ::GetModuleHandleW(nullptr);
      c.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
      c.lpszClassName = double_clicks ? kDoubleClickClassName : kClassName;
      ::RegisterClassExW(&c);
    }
  });
  RegisterNativeSource(&WinDisplay::DrainThunk, this);
}

WinDisplay::~WinDisplay() {
  // The thread ends: its windows go with it, and the queue (closed after this) no
  // longer drains here.
  t_display = nullptr;
  RegisterNativeSource(nullptr, nullptr);
  by_hwnd_.clear();
  windows_.clear();
}

void WinDisplay::DrainThunk(void* context) { static_cast<WinDisplay*>(context)->Drain(); }

WindowHandle WinDisplay::Create(WindowProcedure procedure, void* user_data, const NativeWindowParams& params) {
  const WindowHandle handle = RegisterWindow(procedure, user_data);
  if (!handle) return 0;
  auto window = std::make_unique<WinWindow>(handle, params);
  WinWindow* w = window.get();
  const HWND owner = params.owner ? HwndOf(params.owner) : nullptr;
  // A borderless window whose whole area is client area (kNcCalcSize answers so);
  // the sizing frame and the boxes only tell the system what the user may do.
  DWORD style = WS_POPUP | WS_CLIPCHILDREN;
  DWORD ex_style = params.layered ? WS_EX_LAYERED : 0;
  if (params.popup) {
    ex_style |= WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE | WS_EX_TOPMOST;
  } else {
    style |= WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME;
    if (!owner) ex_style |= WS_EX_APPWINDOW;
  }
  windows_[handle] = std::move(window);
  const Rect& r = params.rect;
  const HWND hwnd = ::CreateWindowExW(ex_style, params.double_clicks ? kDoubleClickClassName : kClassName,
                                      win::Wide(params.title).c_str(), style, r.left, r.top, r.Width(), r.Height(),
                                      owner, nullptr, ::GetModuleHandleW(nullptr), w);
  if (!hwnd) {
    DestroyWindow(handle);
    ReleaseDestroyed();
    return 0;
  }
  by_hwnd_[hwnd] = w;
  RECT client{};
  ::GetClientRect(hwnd, &client);
  SetWindowClientSize(handle, {client.right, client.bottom});
  // From here on the system's messages for the window reach its procedure.
  w->set_created();
  if (!SendCreationMessages(handle, params)) {
    DestroyWindow(handle);
    ReleaseDestroyed();
    return 0;
  }
  return handle;
}

WinWindow* WinDisplay::Find(WindowHandle window) {
  ReleaseDestroyed();
  auto it = windows_.find(window);
  if (it == windows_.end() || !IsWindow(window) || !it->second->hwnd()) return nullptr;
  return it->second.get();
}

HWND WinDisplay::HwndOf(WindowHandle window) {
  WinWindow* w = Find(window);
  return w ? w->hwnd() : nullptr;
}

WindowHandle WinDisplay::HandleOf(HWND hwnd) const {
  if (!hwnd) return 0;
  auto it = by_hwnd_.find(hwnd);
  return it == by_hwnd_.end() ? 0 : it->second->handle();
}

void WinDisplay::ReleaseDestroyed() {
  if (releasing_) return;
  releasing_ = true;
  // Destroying a native window destroys the windows it owns, whose handles then
  // go (Forget); look again until nothing is left to release.
  bool again = true;
  while (again) {
    again = false;
    std::vector<WindowHandle> gone;
    for (auto& [handle, w] : windows_) {
      if (!IsWindow(handle)) gone.push_back(handle);
    }
    for (WindowHandle handle : gone) {
      auto it = windows_.find(handle);
      if (it == windows_.end()) continue;
      std::unique_ptr<WinWindow> w = std::move(it->second);
      windows_.erase(it);
      if (w->hwnd()) by_hwnd_.erase(w->hwnd());
      w.reset();  // destroys the native window
      again = true;
    }
  }
  releasing_ = false;
}

void WinDisplay::Forget(WinWindow* w) {
  if (w->hwnd()) by_hwnd_.erase(w->hwnd());
  w->set_hwnd(nullptr);
  // Destroyed by the system (with its owner): the procedure hears kDestroy and
  // kNcDestroy as for any destruction.
  if (IsWindow(w->handle())) DestroyWindow(w->handle());
}

void WinDisplay::Drain() {
  if (draining_ || paused_ > 0) return;
  draining_ = true;
  ReleaseDestroyed();
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) continue;  // the thread's queue has its own quit
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  draining_ = false;
}

LRESULT CALLBACK WinDisplay::NativeProcedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
    auto* w = static_cast<WinWindow*>(create->lpCreateParams);
    w->set_hwnd(hwnd);
    ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(w));
    if (t_display) t_display->by_hwnd_[hwnd] = w;
  }
  auto* w = reinterpret_cast<WinWindow*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!w || !t_display) return ::DefWindowProcW(hwnd, message, wparam, lparam);
  if (message == WM_NCDESTROY) {
    ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    t_display->Forget(w);
    return ::DefWindowProcW(hwnd, message, wparam, lparam);
  }
  return t_display->Translate(w, message, wparam, lparam);
}

}  // namespace platform
