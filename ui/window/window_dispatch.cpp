// The window's message dispatcher: native messages become control events.
#include <cstdint>

#include "platform/display/native_window.h"
#include "platform/display/tooltip_window.h"
#include "platform/utf.h"
#include "ui/core/control.h"
#include "ui/window/window.h"

namespace ui {
namespace {

UiPoint PointOf(LParam lparam) { return {platform::PointParamX(lparam), platform::PointParamY(lparam)}; }

// Keys, characters, composition, pointer moves, buttons, the wheel and hover.
bool IsUserInput(uint32_t message) {
  return (message >= platform::kKeyDown && message <= platform::kKeyLast) ||
         message == platform::kImeStartComposition || message == platform::kImeEndComposition ||
         message == platform::kImeComposition ||
         (message >= platform::kMouseMove && message <= platform::kMouseLast) ||
         message == platform::kMouseHover || message == platform::kContextMenu;
}

}  // namespace

LResult Window::HandleMessage(uint32_t message, WParam wparam, LParam lparam) {
  LResult result = 0;
  if (Dispatch(message, wparam, lparam, &result)) return result;
  return previous_proc_ ? previous_proc_(hwnd_, message, wparam, lparam)
                        : platform::DefDisplayProc(hwnd_, message, wparam, lparam);
}

// Returns whether the message was handled; *result is its answer then.
bool Window::Dispatch(uint32_t message, WParam wparam, LParam lparam, LResult* result) {
  if (closing_ && IsUserInput(message)) {
    // A closing window has given its answer: a second click during the fade
    // must not act again (start a program twice, answer twice).
    *result = 0;
    return true;
  }
  for (IUIMessageFilter* filter : std::vector<IUIMessageFilter*>(filters_)) {
    bool handled = false;
    const LResult answer = filter->MessageHandler(message, wparam, lparam, &handled);
    if (handled && message != platform::kMouseMove) {
      *result = answer;
      return true;
    }
  }
  *result = 0;
  switch (message) {
    case platform::kSize: {
      if (focus_) Send(focus_, EventType::kWindowSize, {});
      if (root_) root_->RequestLayout();
      if (wparam == platform::kSizeMaximized) {
        CollapseShadow(true);
      } else if (wparam == platform::kSizeRestored) {
        CollapseShadow(false);
      }
      return true;
    }
    case platform::kKillFocus:
      // The point words of the second parameter: (0, 0). No control here asks
      // for a button-up when the window loses the focus, so nothing is sent.
      last_mouse_ = PointOf(lparam);
      return false;
    case platform::kPaint:
      Paint();
      return true;
    case platform::kClose: {
      if (hover_) Send(hover_, EventType::kMouseLeave, {});
      if (pressed_) Send(pressed_, EventType::kMouseButtonUp, {});
      SetFocusControl(nullptr);
      if (const WindowHandle owner = platform::GetWindowOwner(hwnd_)) platform::SetFocus(owner);
      return false;
    }
    case platform::kEraseBackground:
      *result = 1;
      return true;
    case platform::kSetCursor: {
      if ((lparam & 0xFFFF) != platform::kHtClient) return false;
      if (HasActiveControl()) return true;
      platform::Point screen;
      platform::GetCursorPos(&screen);
      platform::ScreenToClient(hwnd_, &screen);
      Control* control = FindControl(UiPoint{screen.x, screen.y});
      if (!control) return false;
      Send(control, EventType::kSetCursor, {screen.x, screen.y}, wparam, lparam);
      return true;
    }
    case platform::kNotify:
      // No child windows exist here: there is never a notification record.
      return true;
    case platform::kContextMenu: {
      platform::Point point{platform::PointParamX(lparam), platform::PointParamY(lparam)};
      platform::ScreenToClient(hwnd_, &point);
      last_mouse_ = {point.x, point.y};
      if (pressed_) {
        platform::ReleaseCapture();
        Control* control = pressed_;
        pressed_ = nullptr;
        Send(control, EventType::kInternalContextMenu, last_mouse_);
      }
      return false;
    }
    case platform::kKeyDown:
      if (focus_) {
        key_down_ = focus_;
        Send(focus_, EventType::kKeyDown, {}, wparam, lparam);
      }
      return false;
    case platform::kKeyUp:
      if (key_down_) {
        Control* control = key_down_;
        key_down_ = nullptr;
        Send(control, EventType::kKeyUp, {}, wparam, lparam);
      }
      return false;
    case platform::kChar:
      if (focus_) Send(focus_, EventType::kChar, {}, wparam, lparam);
      return false;
    case platform::kImeStartComposition:
      if (focus_) Send(focus_, EventType::kImeStartComposition, {}, wparam, lparam);
      return false;
    case platform::kImeEndComposition:
      if (focus_) Send(focus_, EventType::kImeEndComposition, {}, wparam, lparam);
      return false;
    case platform::kImeComposition:
      // The focused field draws the composition: it asks for it when painting.
      if (focus_) focus_->Repaint();
      return false;
    case platform::kMouseMove:
      OnMouseMoveMessage(PointOf(lparam));
      return false;
    case platform::kLButtonDown:
      OnButtonDownMessage(EventType::kMouseButtonDown, PointOf(lparam));
      return false;
    case platform::kLButtonUp:
      OnButtonUpMessage(EventType::kMouseButtonUp, PointOf(lparam));
      return false;
    case platform::kLButtonDoubleClick: {
      platform::SetFocus(hwnd_);
      last_mouse_ = PointOf(lparam);
      Control* control = FindControl(last_mouse_);
      if (control && control->GetWindow() == this) {
        pressed_ = control;
        platform::SetCapture(hwnd_);
        Send(control, EventType::kInternalDoubleClick, last_mouse_, wparam, lparam);
      }
      return false;
    }
    case platform::kRButtonDown:
      OnButtonDownMessage(EventType::kMouseRightButtonDown, PointOf(lparam));
      return false;
    case platform::kRButtonUp:
      OnButtonUpMessage(EventType::kMouseRightButtonUp, PointOf(lparam));
      return false;
    case platform::kMouseWheel: {
      platform::Point point{platform::PointParamX(lparam), platform::PointParamY(lparam)};
      platform::ScreenToClient(hwnd_, &point);
      Control* control = FindControl(UiPoint{point.x, point.y});
      if (control && control->GetWindow() == this) {
        const auto delta = static_cast<int16_t>(static_cast<uint16_t>((wparam >> 16) & 0xFFFF));
        Send(control, EventType::kMouseWheel, {}, static_cast<WParam>(static_cast<intptr_t>(delta)), lparam);
      }
      return false;
    }
    case platform::kMouseHover: {
      tracking_ = false;
      const UiPoint point = PointOf(lparam);
      Control* control = FindControl(point);
      if (!control) return false;
      if (hover_) Send(hover_, EventType::kMouseHover, point, wparam, lparam);
      ShowToolTip(control);
      return true;
    }
    case platform::kMouseLeave: {
      HideToolTip();
      // A hover notice ends tracking; a pointer that then jumps straight out
      // of the window must still end the hover.
      if (tracking_ || hover_) platform::SendMessage(hwnd_, platform::kMouseMove, 0, platform::MakePointParam(-1, -1));
      tracking_ = false;
      return false;
    }
    case kDeferDeleteMessage:
      DeleteDeferred();
      return false;
    default:
      // Touch and pen input: the display layer delivers none, so those
      // messages never arrive and nothing is handled for them.
      return false;
  }
}

void Window::OnMouseMoveMessage(UiPoint point) {
  if (!tracking_) StartMouseTracking();
  last_mouse_ = point;
  if (!UpdateHover(point)) return;
  if (pressed_) {
    Send(pressed_, EventType::kMouseMove, point);
  } else if (new_hover_) {
    Send(new_hover_, EventType::kMouseMove, point);
  }
}

void Window::OnButtonDownMessage(EventType type, UiPoint point) {
  platform::SetFocus(hwnd_);
  last_mouse_ = point;
  Control* control = FindControl(point);
  if (!control || control->GetWindow() != this) return;
  pressed_ = control;
  control->SetFocus();
  // Taking the focus may have removed the control.
  if (pressed_ != control) return;
  platform::SetCapture(hwnd_);
  Send(control, type, point);
}

void Window::OnButtonUpMessage(EventType type, UiPoint point) {
  last_mouse_ = point;
  platform::ReleaseCapture();
  Control* control = pressed_;
  if (!control) return;
  // The right button keeps the pressed control for the context menu that follows.
  if (type == EventType::kMouseButtonUp) pressed_ = nullptr;
  Send(control, type, point);
}

bool Window::UpdateHover(UiPoint point) {
  Control* found = FindControl(point);
  if (found && found->GetWindow() != this) return false;
  new_hover_ = found;
  if (hover_ && hover_ != new_hover_) {
    Control* old = hover_;
    hover_ = nullptr;
    Send(old, EventType::kMouseLeave, point);
    HideToolTip();
  }
  if (new_hover_ && new_hover_ != hover_) {
    hover_ = new_hover_;
    Send(hover_, EventType::kMouseEnter, point);
  }
  return true;
}

void Window::StartMouseTracking() {
  const uint32_t hover_ms = tooltip_ ? tooltip_->InitialDelay() : platform::kDefaultHoverTimeMs;
  platform::TrackMouseEvent(hwnd_, true, true, hover_ms);
  tracking_ = true;
}

void Window::ShowToolTip(Control* control) {
  const std::u16string text = control->GetToolTipText();
  if (!tooltip_) tooltip_ = std::make_unique<platform::TooltipWindow>(hwnd_);
  tooltip_->SetMaxTipWidth(control->GetToolTipWidth());
  tooltip_->UpdateTool(platform::Utf16ToUtf8(text), control->GetPos());
  // An empty text shows nothing, as the system's tooltip does.
  tooltip_->Activate(!text.empty());
}

bool Window::IsToolTipVisible() const { return tooltip_ && tooltip_->visible(); }

void Window::HideToolTip() {
  if (tooltip_) tooltip_->Activate(false);
}

}  // namespace ui
