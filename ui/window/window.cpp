/*
 * Wraps one native window in an object that owns its tree of controls. The static WindowProc finds
 * the object through the window's user data: from kNcCreate it learns its handle, and at
 * kNcDestroy it unhooks and tells listeners the window closed. The window keeps raw pointers to
 * the focused, hovered, pressed and key-down controls. ReapControl clears them, together with the
 * name and option-group registries, whenever a control leaves; DeferDelete does this for a whole
 * tree and keeps the tree alive until a posted message deletes it. Close fades the root out and
 * posts the close message only after a delay. All size limits and initial sizes are stored with
 * the scaled shadow margins already added.
 */
#include "ui/window/window.h"

#include <algorithm>

#include "platform/display/input_method.h"
#include "platform/display/native_window.h"
#include "platform/display/tooltip_window.h"
#include "platform/utf.h"
#include "tasks/timer_manager.h"
#include "ui/core/box.h"
#include "ui/core/control.h"
#include "ui/render/render_context.h"
#include "ui/resources/global_resources.h"

namespace ui {
namespace {

GlobalResources& Res() { return GlobalResources::Instance(); }

std::vector<Window*>& LiveList() {
  // Allocated once and never deleted, so the list stays usable from destructors that run while the
  // program exits.
  static auto* list = new std::vector<Window*>;
  return *list;
}

// Delay between Close and the close message: the fade-out plays meanwhile.
constexpr uint32_t kCloseDelayMs = 300;

}  // namespace

Window::Window() {
  // The margins are the unscaled shadow corner scaled by the global resources; saved starts as a
  // copy of them.
  shadow_.margins = Res().ScaleRect(shadow_.unscaled);
  shadow_.saved = shadow_.margins;
}

Window::~Window() {
  // The native window is detached and destroyed first, then the controls, the tooltip, the
  // live-list entry and, last, the render context.
  if (hwnd_ && platform::IsWindow(hwnd_)) {
    // Destroyed before its native window: detach, so its last messages find no object.
    platform::SetWindowUserData(hwnd_, nullptr);
    platform::DestroyWindow(hwnd_);
  }
  DeleteTree();
  tooltip_.reset();
  // The window is only in the list if Init put it there.
  if (in_live_list_) std::erase(LiveList(), this);
  render_.reset();
}

const std::vector<Window*>& Window::LiveWindows() { return LiveList(); }

void Window::DeleteTree() {
  // Controls reap themselves as they go; nothing of ours may be touched then.
  destroying_ = true;
  // The pointers are cleared before the tree goes, so none of them is left pointing at a dead
  // control.
  focus_ = new_hover_ = hover_ = pressed_ = key_down_ = nullptr;
  deferred_.clear();
  root_.reset();
  names_.Clear();
  option_groups_.Clear();
  shadow_.box = nullptr;
  destroying_ = false;
}

// ---------------------------------------------------------------------------
// Native window

WindowHandle Window::Create(WindowHandle parent, std::u16string_view title, uint32_t style, uint32_t ex_style,
                            bool layered, const UiRect& rect) {
  (void)ex_style;
  style_ = style;
  // A non-empty superclass name makes Create return 0 before anything is registered.
  if (!SuperClassName().empty()) {
    // No class of this system superclasses another; a name the queue does
    // not know fails the creation as an unknown system class would.
    return 0;
  }
  // A class that exists already is as good as a new one.
  const std::u16string class_name = WindowClassName();
  // An empty class name skips registration.
  if (!class_name.empty()) platform::RegisterWindowClass(platform::Utf16ToUtf8(class_name), &Window::WindowProc);
  // kNcDestroy forwards to previous_proc_ before unhooking.
  previous_proc_ = &platform::DefDisplayProc;

  layered_ = layered;
  platform::NativeWindowParams params;
  params.owner = parent;
  params.title = platform::Utf16ToUtf8(title);
  params.rect = rect;
  // An empty rect becomes a 1 x 1 window at its top-left corner; for example, {} becomes {0, 0, 1,
  // 1}.
  if (params.rect.IsEmpty()) params.rect = {rect.left, rect.top, rect.left + 1, rect.top + 1};
  params.layered = layered;
  // Double clicks are asked for only when the class style carries kCsDblClks.
  params.double_clicks = (ClassStyle() & platform::kCsDblClks) != 0;
  // A window refusing creation may already be gone (and deleted) here: only
  // the local result is used.
  return platform::CreateNativeWindow(&Window::WindowProc, this, params);
}

void Window::SetInputCaret(const UiRect& caret) { platform::SetInputCaret(hwnd_, caret); }

// caret must point to writable storage; it receives the composition's caret position, and the text
// is moved out.
std::u16string Window::GetInputComposition(size_t* caret) const {
  platform::InputComposition composition;
  platform::GetInputComposition(hwnd_, &composition);
  *caret = composition.caret;
  return std::move(composition.text);
}

LResult Window::WindowProc(WindowHandle window, uint32_t message, WParam wparam, LParam lparam) {
  // The object comes from the user data that CreateNativeWindow was given as `this`.
  auto* self = static_cast<Window*>(platform::GetWindowUserData(window));
  // Storing the handle on kNcCreate means the object knows its handle before any later message
  // reaches HandleMessage.
  if (message == platform::kNcCreate && self) {
    self->hwnd_ = window;
  }
  if (message == platform::kNcDestroy) {
    // The previous procedure runs first, then the user data is cleared, so any later message takes
    // the default path. Only then does OnWindowDestroyed run, and self is not used after it.
    platform::WindowProcedure previous = self ? self->previous_proc_ : nullptr;
    const LResult result = previous ? previous(window, message, wparam, lparam) : 0;
    platform::SetWindowUserData(window, nullptr);
    if (self) self->OnWindowDestroyed(window);
    return result;
  }
  // Messages that arrive with no object attached go to the default procedure.
  if (!self) return platform::DefDisplayProc(window, message, wparam, lparam);
  return self->HandleMessage(message, wparam, lparam);
}

void Window::Init(WindowHandle window) {
  hwnd_ = window;
  if (!in_live_list_) {
    // The in_live_list_ flag keeps the window from being listed twice when Init runs again.
    LiveList().push_back(this);
    in_live_list_ = true;
  }
  IRenderFactory* factory = Res().RenderFactory();
  if (factory) {
    render_ = factory->CreateRenderContext();
  } else {
    // Without a global factory, one fallback factory is built from the render resources on first
    // use and then shared by all later windows.
    static const std::unique_ptr<IRenderFactory> fallback = CreateRenderFactory(Res().RenderResources());
    render_ = fallback->CreateRenderContext();
  }
}

void Window::Show(bool show, bool take_focus) {
  if (!platform::IsWindow(hwnd_)) return;
  // false hides the window; true shows it normally and activates it, unless take_focus is false.
  platform::ShowWindow(hwnd_, !show ? platform::kSwHide : take_focus ? platform::kSwShowNormal
                                                                    : platform::kSwShowNoActivate);
}

void Window::CenterWindow() {
  if (!platform::IsWindow(hwnd_)) return;
  const UiRect window = GetWindowRect();
  const WindowHandle owner = platform::GetWindowOwner(hwnd_);
  // The work area comes from the owner's monitor when there is an owner, otherwise from this
  // window's own monitor.
  const platform::MonitorDescription monitor = platform::MonitorFromWindow(owner ? owner : hwnd_);
  const UiRect work = monitor.work;
  UiRect reference = work;
  // The window is centred over the owner unless the owner is missing or minimised, in which case
  // it is centred over the work area.
  if (owner && !platform::IsIconic(owner)) platform::GetWindowRect(owner, &reference);
  const int width = window.Width();
  const int height = window.Height();
  int x = (reference.left + reference.right) / 2 - width / 2;
  int y = (reference.top + reference.bottom) / 2 - height / 2;
  // The window is then clamped into the work area. For example, with work 0..1280, an owner
  // centred at 1200 and width 328, x = 1036; since 1036 + 328 > 1280, x becomes 952.
  if (x < work.left) {
    x = work.left;
  } else if (x + width > work.right) {
    x = work.right - width;
  }
  if (y < work.top) {
    y = work.top;
  } else if (y + height > work.bottom) {
    y = work.bottom - height;
  }
  platform::MoveWindow(hwnd_, {x, y, x + width, y + height});
}

UiRect Window::GetClientRect() const {
  UiRect rect;
  platform::GetClientRect(hwnd_, &rect);
  return rect;
}

UiRect Window::GetWindowRect() const {
  UiRect rect;
  platform::GetWindowRect(hwnd_, &rect);
  return rect;
}

void Window::SetWindowAlpha(int alpha) {
  // Out-of-range values clamp: 300 gives 255, -5 gives 0.
  alpha_ = static_cast<uint8_t>(std::clamp(alpha, 0, 255));
}

void Window::Close(uint32_t result) {
  // A modal window re-enables and focuses its owner first, even when its own native window is
  // already gone.
  if (modal_) {
    if (const WindowHandle owner = platform::GetWindowOwner(hwnd_)) {
      platform::EnableWindow(owner, true);
      platform::SetFocus(owner);
    }
    modal_ = false;
  }
  if (!platform::IsWindow(hwnd_)) return;
  closing_ = true;
  // With no root there is nothing to fade, so the close message is posted at once.
  if (!root_) {
    platform::PostMessage(hwnd_, platform::kClose, result, 0);
    return;
  }
  root_->SetFadeVisible(false);
  const WindowHandle window = hwnd_;
  // A one-shot timer posts the close after the fade. It captures the handle by value, not `this`,
  // and is bound to close_flag_'s weak flag.
  nbase::TimerManager::GetInstance()->AddTimer(
      close_flag_.GetWeakFlag(), [window, result] { platform::PostMessage(window, platform::kClose, result, 0); },
      kCloseDelayMs, 1);
}

void Window::OnWindowDestroyed(WindowHandle window) {
  (void)window;
  // Listeners are told first, then the tooltip is dropped. Zeroing hwnd_ afterwards stops the
  // destructor from destroying the window a second time.
  NotifyWindowClose();
  tooltip_.reset();
  hwnd_ = 0;
}

void Window::NotifyWindowClose() {
  // One event is built and handed first to kWindowClose listeners, then to kAll listeners.
  EventArgs event = Control::MakeEvent(nullptr, EventType::kWindowClose, last_mouse_);
  for (EventType type : {EventType::kWindowClose, EventType::kAll}) {
    auto it = listeners_.find(type);
    if (it == listeners_.end()) continue;
    // A copy: a listener may register another.
    const std::vector<WindowListener> list = it->second;
    for (const WindowListener& listener : list) listener(event);
  }
}

void Window::AttachWindowListener(EventType type, WindowListener listener) {
  // Duplicates are kept; each registration is called.
  listeners_[type].push_back(std::move(listener));
}

void Window::AddMessageFilter(IUIMessageFilter* filter) {
  // A filter already present is not added twice.
  if (std::find(filters_.begin(), filters_.end(), filter) == filters_.end()) filters_.push_back(filter);
}

void Window::RemoveMessageFilter(IUIMessageFilter* filter) { std::erase(filters_, filter); }

// Finders are consulted by FindControl before the tree, in the order they were added.
void Window::AddControlFinder(ControlFinder finder) { finders_.push_back(std::move(finder)); }

void Window::SetTextId(std::u16string_view id) {
  platform::SetWindowText(hwnd_, platform::Utf16ToUtf8(Res().LookupString(id)));
}

// ---------------------------------------------------------------------------
// Control tree

bool Window::AttachRoot(std::unique_ptr<Control> root) {
  // Focus is cleared first, so the old focus gets its kill-focus events while its tree is still
  // attached.
  SetFocusControl(nullptr);
  key_down_ = new_hover_ = hover_ = pressed_ = nullptr;
  if (root_) {
    // A shadow box that was the old root must not stay referenced.
    if (shadow_.box == root_.get()) shadow_.box = nullptr;
    // The old root is deferred instead of deleted, so a handler inside it can replace the root and
    // keep running, as the root-replacement input test checks.
    DeferDelete(std::move(root_));
  }
  root_ = std::move(root);
  need_arrange_ = true;
  is_arranged_ = true;
  first_layout_pending_ = true;
  // A null root returns false, but the old root has still been handed to DeferDelete.
  if (!root_) return false;
  root_->SetOwner(this, root_->GetParent(), true);
  names_.Register(root_.get());
  if (hwnd_) platform::InvalidateRect(hwnd_, nullptr);
  return true;
}

void Window::InitControls(Control* control, Box* parent) {
  if (!control) return;
  control->SetOwner(this, parent ? parent : control->GetParent(), true);
  names_.Register(control);
}

void Window::ReapControl(Control* control) {
  // Skipped while destroying_ is set, because DeleteTree clears everything itself.
  if (destroying_ || !control) return;
  if (focus_ == control) focus_ = nullptr;
  if (new_hover_ == control) new_hover_ = nullptr;
  if (hover_ == control) hover_ = nullptr;
  if (pressed_ == control) pressed_ = nullptr;
  if (key_down_ == control) key_down_ = nullptr;
  if (shadow_.box == control) shadow_.box = nullptr;
  names_.Forget(control);
  option_groups_.Forget(control);
}

// Every control in the tree is reaped first, so the window keeps no pointer into it, then the tree
// is held in deferred_.
void Window::DeferDelete(std::unique_ptr<Control> control) {
  if (!control) return;
  control->VisitControls(
      [](Control* c, void* data) -> Control* {
        static_cast<Window*>(data)->ReapControl(c);
        return nullptr;
      },
      this, 0);
  deferred_.push_back(std::move(control));
  // Without a handle no message is posted, and the tree stays in deferred_ until DeleteDeferred or
  // DeleteTree.
  if (hwnd_) platform::PostMessage(hwnd_, kDeferDeleteMessage, 0, 0);
}

void Window::DeleteDeferred() {
  // Moving the trees into a local leaves deferred_ free while the doomed trees are destroyed at
  // the end of the function.
  std::vector<std::unique_ptr<Control>> doomed = std::move(deferred_);
  // A moved-from vector is only valid but unspecified; clear() makes it empty for certain.
  deferred_.clear();
}

void Window::ReapAll() {
  // Only the pointers are cleared; the name and option-group registries are left as they are.
  focus_ = new_hover_ = hover_ = pressed_ = key_down_ = nullptr;
}

Control* Window::FindControl(UiPoint point) const {
  // The first finder that returns a control wins; otherwise the tree is hit-tested over visible,
  // hit-testable controls, topmost first.
  for (const ControlFinder& finder : finders_) {
    if (Control* found = finder(point)) return found;
  }
  if (!root_) return nullptr;
  return root_->VisitControls([](Control* c, void*) -> Control* { return c; }, nullptr,
                              kFindVisible | kFindHitTest | kFindTopFirst, point);
}

Control* Window::FindControl(std::u16string_view name) const {
  return names_.Find(name);
}

void Window::SetFocusControl(Control* control) {
  // Native focus is taken whenever the control differs from the current focus, even if the control
  // is refused further down.
  if (control && control != focus_ && hwnd_ && platform::GetFocus() != hwnd_) platform::SetFocus(hwnd_);
  if (control == focus_) return;
  if (focus_) {
    Control* old = focus_;
    // The old focus gets the internal kill-focus before the public one, and only then is focus_
    // cleared.
    Send(old, EventType::kInternalKillFocus, {});
    Send(old, EventType::kKillFocus, last_mouse_);
    focus_ = nullptr;
  }
  // A null, foreign, hidden or disabled control leaves focus_ null, which the focus-refusal input
  // test checks.
  if (!control || control->GetWindow() != this || !control->IsVisible() || !control->IsEnabled()) return;
  focus_ = control;
  Send(control, EventType::kInternalSetFocus, {});
  SendNotify(control, EventType::kSetFocus);
}

void Window::Send(Control* control, EventType type, UiPoint point, WParam wparam, LParam lparam) {
  // A control belonging to another window gets nothing.
  if (!control || control->GetWindow() != this) return;
  EventArgs event = Control::MakeEvent(control, type, point, wparam, lparam);
  if (type == EventType::kKeyDown || type == EventType::kKeyUp || type == EventType::kChar) {
    // For key and char events, wparam carries the character.
    event.key_char = static_cast<char16_t>(wparam);
  }
  // The observer sees each event before the control dispatches it.
  if (delivery_observer_) delivery_observer_(event);
  control->DispatchEvent(event);
}

bool Window::SendNotify(Control* control, EventType type, uintptr_t wparam, intptr_t lparam) {
  // Always uses the last mouse point and always returns true.
  Send(control, type, last_mouse_, wparam, lparam);
  return true;
}

bool Window::AddOptionGroup(std::u16string_view group, Control* control) {
  return option_groups_.Add(group, control);
}

std::vector<Control*>* Window::GetOptionGroup(std::u16string_view group) {
  return option_groups_.Get(group);
}

void Window::RemoveOptionGroup(std::u16string_view group, Control* control) {
  if (destroying_) return;
  option_groups_.Remove(group, control);
}

void Window::SetCursor(CursorType cursor) {
  // Any cursor type other than hand or I-beam shows the arrow.
  platform::SetCursor(cursor == CursorType::kHand    ? platform::PointerShape::kHand
                      : cursor == CursorType::kIBeam ? platform::PointerShape::kIBeam
                                                     : platform::PointerShape::kArrow);
}

void Window::Invalidate(const UiRect& rect) {
  // An empty rect invalidates nothing.
  if (hwnd_ && !rect.IsEmpty()) platform::InvalidateRect(hwnd_, &rect);
}

void Window::ArrangeAll() {
  need_arrange_ = true;
  is_arranged_ = true;
  // Invalidates the root's area so that the next paint arranges the tree.
  if (hwnd_ && root_) Invalidate(root_->GetPos());
}

std::u16string Window::GetClassAttributes(std::u16string_view name) const {
  auto it = classes_.find(name);
  // A class that is not found yields an empty string.
  return it == classes_.end() ? std::u16string() : it->second;
}

void Window::AddClass(std::u16string_view name, std::u16string_view value) {
  classes_[std::u16string(name)] = std::u16string(value);
}

void Window::SetResourcePath(std::u16string_view path) {
  resource_path_.assign(path);
  // A missing trailing separator is added: "skins" becomes "skins/". An empty path stays empty.
  if (!resource_path_.empty() && resource_path_.back() != u'/' && resource_path_.back() != u'\\') {
    resource_path_.push_back(u'/');
  }
}

// ---------------------------------------------------------------------------
// Window properties

UiRect Window::GetShadowCorner() const { return ShadowMargins(); }

void Window::SetInitSize(int cx, int cy) {
  const UiRect m = ShadowMargins();
  // The shadow is added to the content size: 300 x 200 with 14-pixel margins becomes 328 x 228.
  // The window's top-left corner stays put.
  init_size_ = {cx + m.left + m.right, cy + m.top + m.bottom};
  if (!hwnd_ || init_size_.cx <= 0 || init_size_.cy <= 0) return;
  UiRect rect = GetWindowRect();
  rect.right = rect.left + init_size_.cx;
  rect.bottom = rect.top + init_size_.cy;
  platform::MoveWindow(hwnd_, rect);
}

void Window::SetHeightPercent(double fraction) {
  height_percent_ = fraction;
  if (!hwnd_) return;
  // A share of the work area's height, within the limits (taken without the
  // shadow; 0 is no limit), then the shadow on top; the width stays.
  const UiRect m = ShadowMargins();
  const int shadow = m.top + m.bottom;
  // For example, a work-area height of 1000 with fraction 0.1 gives 100. A min_info_.cy of 928
  // (900 plus the shadow) then raises it to 900, and adding the 28-pixel shadow gives 928.
  int height = static_cast<int>(platform::MonitorFromWindow(hwnd_).work.Height() * fraction);
  if (min_info_.cy - shadow > 0) height = std::max(height, min_info_.cy - shadow);
  if (max_info_.cy - shadow > 0) height = std::min(height, max_info_.cy - shadow);
  height += shadow;
  // A non-positive result leaves the window as it is.
  if (height <= 0) return;
  init_size_.cy = height;
  UiRect rect = GetWindowRect();
  rect.bottom = rect.top + height;
  platform::MoveWindow(hwnd_, rect);
}

void Window::SetMinInfo(int cx, int cy) {
  const UiRect m = ShadowMargins();
  // Stored with the shadow included, so "0,0" with 14-pixel margins becomes 28 x 28, the shadow
  // alone.
  min_info_ = {cx + m.left + m.right, cy + m.top + m.bottom};
}

void Window::SetMaxInfo(int cx, int cy) {
  const UiRect m = ShadowMargins();
  max_info_ = {cx + m.left + m.right, cy + m.top + m.bottom};
}

void Window::SetShadowImage(std::u16string_view image) {
  shadow_.image.assign(image);
  // From here on, the shadow image no longer counts as the default.
  shadow_.default_image = false;
}

void Window::SetShadowCorner(const UiRect& corner) {
  shadow_.unscaled = corner;
  // The corner is rescaled, and saved is reset to the new margins as well.
  shadow_.margins = Res().ScaleRect(corner);
  shadow_.saved = shadow_.margins;
}

}  // namespace ui
