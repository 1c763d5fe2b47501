/*
 * Acts as the window of a control tree: it owns the root control, tracks the focus and hover
 * controls, names, option groups and class styles, and routes notifications into controls'
 * DispatchEvent. Controls taken out of the tree are reaped from every registry at once and deleted
 * only when FlushDeferredDeletes runs. Layout and painting start from the root through Arrange and
 * Paint.
 */
#include "ui/core/headless_window.h"

#include <algorithm>

#include "ui/core/box.h"

namespace ui {

HeadlessWindow::HeadlessWindow() = default;

HeadlessWindow::~HeadlessWindow() {
  // Controls reap themselves as they go; nothing of ours may be touched then.
  destroying_ = true;
  // Deferred controls go first, then the root, both while reaping is switched off.
  deferred_.clear();
  root_.reset();
}

void HeadlessWindow::AttachRoot(std::unique_ptr<Control> root) {
  // Focus and hover are cleared before the old root goes, since they may point into it.
  focus_ = nullptr;
  new_hover_ = nullptr;
  // The old root isn't deleted here; it is reaped now and freed at the next FlushDeferredDeletes.
  if (root_) DeferDelete(std::move(root_));
  root_ = std::move(root);
  if (!root_) return;
  // The root keeps whatever parent it already has.
  root_->SetOwner(this, root_->GetParent(), true);
  names_.Register(root_.get());
  // Layout is only requested here; Arrange performs it.
  arrange_requested_ = true;
}

void HeadlessWindow::InitControls(Control* control, Box* parent) {
  if (!control) return;
  // An explicit parent wins over the control's current one.
  control->SetOwner(this, parent ? parent : control->GetParent(), true);
  names_.Register(control);
}

void HeadlessWindow::ReapControl(Control* control) {
  if (destroying_ || !control) return;
  // Called for each control of a subtree that is going away, so focus, hover, names and option
  // groups keep no pointer to it.
  if (focus_ == control) focus_ = nullptr;
  if (new_hover_ == control) new_hover_ = nullptr;
  names_.Forget(control);
  option_groups_.Forget(control);
}

void HeadlessWindow::DeferDelete(std::unique_ptr<Control> control) {
  if (!control) return;
  // Forget the whole subtree now (a visitor that never matches sees every
  // control); delete it later.
  control->VisitControls(
      [](Control* c, void* data) -> Control* {
        static_cast<HeadlessWindow*>(data)->ReapControl(c);
        return nullptr;
      },
      this, 0);
  deferred_.push_back(std::move(control));
}

void HeadlessWindow::FlushDeferredDeletes() {
  // The list is moved out and emptied before the controls die, so anything they defer while being
  // destroyed lands in a fresh list for the next flush.
  std::vector<std::unique_ptr<Control>> doomed = std::move(deferred_);
  deferred_.clear();
}

Control* HeadlessWindow::FindControl(std::u16string_view name) const {
  return names_.Find(name);
}

void HeadlessWindow::SetFocusControl(Control* control) {
  if (control == focus_) return;
  if (focus_) {
    Control* old = focus_;
    // focus_ is cleared before notifying, so kill-focus handlers already see no focus; the
    // internal event goes first, so HandleEvent clears focused_ before the public kKillFocus is
    // sent.
    focus_ = nullptr;
    SendNotify(old, EventType::kInternalKillFocus);
    SendNotify(old, EventType::kKillFocus);
  }
  // A control of another window, or one that is hidden or disabled, is refused, which leaves no
  // focus at all once the old one was dropped.
  if (!control || control->GetWindow() != this || !control->IsVisible() || !control->IsEnabled()) return;
  focus_ = control;
  SendNotify(control, EventType::kInternalSetFocus);
  SendNotify(control, EventType::kSetFocus);
}

bool HeadlessWindow::SendNotify(Control* control, EventType type, uintptr_t wparam, intptr_t lparam) {
  if (!control) return false;
  // Events sent this way carry the last known mouse position.
  EventArgs event = Control::MakeEvent(control, type, last_mouse_, wparam, lparam);
  control->DispatchEvent(event);
  return true;
}

bool HeadlessWindow::AddOptionGroup(std::u16string_view group, Control* control) {
  return option_groups_.Add(group, control);
}

std::vector<Control*>* HeadlessWindow::GetOptionGroup(std::u16string_view group) {
  return option_groups_.Get(group);
}

void HeadlessWindow::RemoveOptionGroup(std::u16string_view group, Control* control) {
  if (destroying_) return;
  option_groups_.Remove(group, control);
}

std::u16string HeadlessWindow::GetClassAttributes(std::u16string_view name) const {
  auto it = classes_.find(name);
  // An unknown class yields an empty string, which the class attribute treats as no style.
  return it == classes_.end() ? std::u16string() : it->second;
}

void HeadlessWindow::AddClass(std::u16string_view name, std::u16string_view value) {
  classes_[std::u16string(name)] = std::u16string(value);
}

void HeadlessWindow::SetResourcePath(std::u16string_view path) {
  resource_path_.assign(path);
  // "skin" becomes "skin/"; an empty path stays empty, and a path already ending in either slash
  // is kept as it is.
  if (!resource_path_.empty() && resource_path_.back() != u'/' && resource_path_.back() != u'\\') {
    resource_path_.push_back(u'/');
  }
}

void HeadlessWindow::Arrange(UiSize client) {
  arrange_requested_ = false;
  if (!root_) return;
  // The root always fills the whole client area.
  root_->SetPos({0, 0, client.cx, client.cy});
  root_->ArrangeMarked();
  arrange_requested_ = false;
}

void HeadlessWindow::Paint(IRenderContext* render, const UiRect& rect) {
  if (root_) root_->PaintWithAlpha(render, rect);
}

}  // namespace ui
