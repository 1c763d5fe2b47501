/*
 * Keeps a control's event listeners, builds events stamped with time and mouse position, and runs
 * the default reaction to each one. DispatchEvent first hands an event to the listeners, then to
 * HandleEvent only if delivery says to handle it. HandleEvent reacts to mouse, pointer, focus,
 * cursor and context-menu events, and passes the rest, as well as mouse events when the mouse is
 * disabled, up to the parent's DispatchEvent. Hover and press update state_ and hot_alpha_, which
 * the painting code reads to pick colors and pictures. A weak flag taken before listeners or
 * handlers run lets the code stop touching a control that a callback destroyed.
 */
#include <algorithm>

#include "platform/clock.h"
#include "ui/core/box.h"
#include "ui/core/control.h"

// Control's events: listeners, dispatch and the default handling of mouse,
// keyboard and focus.
namespace ui {

// ---------------------------------------------------------------------------
// Events

void Control::AttachEvent(EventType type, EventCallback callback) {
  // Code and markup listeners are kept in separate per-type lists; attaching appends, so one type
  // can hold several callbacks.
  listeners_.code[type].push_back(std::move(callback));
}

void Control::AttachXmlEvent(EventType type, EventCallback callback) {
  listeners_.markup[type].push_back(std::move(callback));
}

// Only code listeners of that type are dropped; markup listeners stay.
void Control::DetachEvent(EventType type) { listeners_.code.erase(type); }

EventArgs Control::MakeEvent(Control* sender, EventType type, UiPoint point, uintptr_t wparam, intptr_t lparam) {
  EventArgs event;
  event.type = type;
  event.sender = sender;
  event.timestamp = platform::TickCount();
  event.mouse_point = point;
  event.w_param = wparam;
  event.l_param = lparam;
  return event;
}

void Control::RaiseEvent(EventType type, uintptr_t wparam, intptr_t lparam) {
  // Without a window, the point is the origin.
  EventArgs event = MakeEvent(this, type, window_ ? window_->GetLastMousePos() : UiPoint{}, wparam, lparam);
  DispatchEvent(event);
}

bool Control::DeliverToListenersOf(EventArgs& event, bool is_box) {
  // Taken before delivery: a listener that destroys this control expires the flag, and the
  // predicate lets delivery see that.
  std::weak_ptr<nbase::WeakFlag> alive = GetWeakFlag();
  const EventDelivery delivery = DeliverToListeners(listeners_, &event, event.sender == this, is_box,
                                                    [&alive] { return !alive.expired(); });
  return delivery == EventDelivery::kHandle;
}

void Control::DispatchEvent(EventArgs& event) {
  // The default handling runs only when delivery returns kHandle.
  if (DeliverToListenersOf(event, false)) HandleEvent(event);
}

bool Control::HasHotState() { return HasHotImageOrColor(state_colors_, state_images_, fore_state_images_); }

bool Control::HasHotImageOrColor(const StateColors& colors, const StateImages& images,
                                 const StateImages& fore) const {
  const int hot = Index(ControlState::Hot);
  return !colors[hot].empty() || images[hot].HasFile() || fore[hot].HasFile();
}

void Control::HandleEvent(EventArgs& event) {
  const EventType type = event.type;
  // A descendant's event reaches the parent through the parent's delivery.
  auto pass_on = [&] {
    if (parent_) parent_->DispatchEvent(event);
  };
  // With the mouse disabled, the control ignores mouse events itself and only forwards them
  // upward.
  if (IsMouseEvent(type) && !IsMouseEnabled()) return pass_on();

  // True when the window's new hover control is this control or inside it.
  auto hover_inside = [&]() -> int {
    // Returns 1 when the hover control is this control or a descendant, 0 when it's elsewhere, and
    // -1 when there is none or no window.
    Control* hover = window_ ? window_->GetNewHoverControl() : nullptr;
    if (!hover) return -1;
    for (Control* c = hover; c; c = c->GetParent()) {
      if (c == this) return 1;
    }
    return 0;
  };

  std::weak_ptr<nbase::WeakFlag> alive = GetWeakFlag();
  switch (type) {
    case EventType::kMouseEnter: {
      // An enter bubbling up from a child counts only when the new hover control lies inside this
      // control; with no hover control it is dropped too.
      if (event.sender != this && window_) {
        if (hover_inside() != 1) return;
      }
      OnMouseEnter(event);
      // OnMouseEnter can run code that destroys this control; the parent is reached only while the
      // flag lives.
      if (!alive.expired()) pass_on();
      return;
    }
    case EventType::kMouseLeave: {
      // A child's leave is ignored while the hover control is still inside this control, so moving
      // between children keeps the hover; with no hover control it is handled.
      if (event.sender != this && window_ && hover_inside() == 1) return;
      OnMouseLeave(event);
      if (!alive.expired()) pass_on();
      return;
    }
    case EventType::kMouseButtonDown:
    case EventType::kInternalDoubleClick:
      OnButtonDown(event);
      return;
    case EventType::kPointDown:
      // Pointer downs and ups act like mouse buttons only when receivepointer is set; otherwise
      // they go to the parent.
      if (receive_pointer_) {
        OnButtonDown(event);
        return;
      }
      break;
    case EventType::kMouseButtonUp:
      OnButtonUp(event);
      return;
    case EventType::kPointUp:
      if (receive_pointer_) {
        OnButtonUp(event);
        return;
      }
      break;
    case EventType::kInternalSetFocus:
      // Set by SetFocusControl's internal notify, which comes before the public kSetFocus.
      focused_ = true;
      Repaint();
      return;
    case EventType::kInternalKillFocus:
      focused_ = false;
      Repaint();
      return;
    case EventType::kSetCursor:
      if (window_) {
        CursorType cursor = GetCursorType();
        // A disabled control never shows the hand cursor.
        if (cursor == CursorType::kHand && !IsEnabled()) cursor = CursorType::kArrow;
        window_->SetCursor(cursor);
      }
      return;
    case EventType::kInternalContextMenu:
      if (IsEnabled() && IsContextMenuUsed() && window_) {
        // Re-sent through the window as the public kMouseMenu with the same parameters.
        window_->SendNotify(this, EventType::kMouseMenu, event.w_param, event.l_param);
      }
      return;
    default:
      break;
  }
  pass_on();
}

void Control::OnMouseEnter(EventArgs& event) {
  (void)event;
  ChangeHot(true);
}

void Control::OnMouseLeave(EventArgs& event) {
  (void)event;
  ChangeHot(false);
}

void Control::ChangeHot(bool hot) {
  // Only a Normal-to-Hot or Hot-to-Normal move happens: a pushed or disabled control, or a
  // repeated enter, keeps its state.
  if (!IsEnabled() || state_ != (hot ? ControlState::Normal : ControlState::Hot)) return;
  state_ = hot ? ControlState::Hot : ControlState::Normal;
  // Without a hot color or picture, the state changes but no fade or repaint is needed.
  if (!HasHotState()) return;
  if (hot_fade_) {
    // The fade starts from the current strength, so a reversal mid-fade continues from where it
    // was; without a fade, the strength jumps to 255 or 0.
    hot_fade_->SetCurrentValue(hot_alpha_);
    hot_fade_->Play(hot);
  } else {
    hot_alpha_ = hot ? 255 : 0;
  }
  Repaint();
}

bool Control::OnButtonDown(EventArgs& event) {
  (void)event;
  // Disabled controls neither change state nor capture the mouse.
  if (!IsEnabled()) return false;
  state_ = ControlState::Pushed;
  SetMouseCaptured(true);
  Repaint();
  return true;
}

bool Control::OnButtonUp(EventArgs& event) {
  // Only a control that took the press in OnButtonDown handles the release.
  if (!IsMouseCaptured()) return false;
  SetMouseCaptured(false);
  if (hot_fade_) hot_fade_->Stop();
  Repaint();
  // Released outside: back to Normal, with no activation.
  if (!ContainsPoint(event.mouse_point)) {
    state_ = ControlState::Normal;
    hot_alpha_ = 0;
    return false;
  }
  // A pointer release ends in Normal, and a mouse release ends in Hot at full strength; both then
  // activate.
  if (event.type == EventType::kPointUp) {
    state_ = ControlState::Normal;
    hot_alpha_ = 0;
  } else {
    state_ = ControlState::Hot;
    hot_alpha_ = 255;
  }
  Activate();
  return true;
}

}  // namespace ui
