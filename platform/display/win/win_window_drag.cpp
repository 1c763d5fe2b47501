#include "platform/display/dragged_rect.h"
#include "platform/display/win/win_display.h"

// Moving and sizing from the caption and the borders: the window holds the
// pointer (capture) while the button is down and follows it. The system's own
// move loop is modal, which would stop the thread's queue for the whole drag.
namespace platform {

void WinDisplay::StartDrag(WinWindow* w, int hit) {
  RECT r{};
  ::GetWindowRect(w->hwnd(), &r);
  const DWORD position = ::GetMessagePos();
  drag_.window = w->handle();
  drag_.hit = hit;
  drag_.start = {GET_X_LPARAM(position), GET_Y_LPARAM(position)};
  drag_.start_rect = {r.left, r.top, r.right, r.bottom};
  drag_.limits = AskLimits(w, w->DefaultLimits());
  ::SetCapture(w->hwnd());
}

void WinDisplay::ContinueDrag() {
  WinWindow* w = Find(drag_.window);
  if (!w) {
    EndDrag();
    return;
  }
  const DWORD position = ::GetMessagePos();
  const Rect r = DraggedRect(drag_.start_rect, drag_.hit, GET_X_LPARAM(position) - drag_.start.x,
                             GET_Y_LPARAM(position) - drag_.start.y, drag_.limits);
  ::SetWindowPos(w->hwnd(), nullptr, r.left, r.top, r.Width(), r.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
}

void WinDisplay::EndDrag() {
  if (!drag_.window) return;
  // Released while the drag still holds, so the procedure does not hear of the
  // capture's end (it never heard of its start).
  if (::GetCapture()) ::ReleaseCapture();
  drag_ = Drag{};
}

}  // namespace platform
