/*
 * A container that owns its children in items_, hands measuring and arranging to its Layout, and
 * passes window, visibility, enabled state, image and attribute calls down the tree. Children are
 * added through AddChildAt, which sets up their window and owner. Removal detaches a child first,
 * then destroys it, defers its deletion to the window, or releases ownership, depending on
 * auto_destroy_ and delayed_destroy_. VisitControls sets the order in which the box and its
 * children are tried during searches and hit tests.
 */
#include "ui/core/box.h"

#include <algorithm>

#include "ui/core/attribute_table.h"
#include "ui/core/attribute_value.h"
#include "ui/render/render_context.h"

namespace ui {

// A null layout is replaced by a plain Layout, so layout_ is never null.
Box::Box(std::unique_ptr<Layout> layout) : layout_(layout ? std::move(layout) : std::make_unique<Layout>()) {
  layout_->SetOwner(this);
}

Box::~Box() {
  // Children go at once, without layout requests towards a dying tree.
  delayed_destroy_ = false;
  // items_ is already empty while the children are being destroyed, so any call back into this box
  // from their destructors finds no children.
  ControlList items = std::move(items_);
  items_.clear();
  items.clear();
}

void Box::SetWindow(WindowHost* window) {
  Control::SetWindow(window);
  for (const auto& child : items_) child->SetWindow(window);
}

void Box::SetOwner(WindowHost* window, Box* parent, bool init) {
  for (const auto& child : items_) child->SetOwner(window, this, init);
  Control::SetOwner(window, parent, init);
}

UiSize Box::Measure(UiSize available) {
  // Fixed in both directions: the children are not measured at all. Otherwise measured_ is reused
  // until remeasure_ is set.
  if (fixed_width_ != kSizeAuto && fixed_height_ != kSizeAuto) return {fixed_width_, fixed_height_};
  if (!remeasure_) return measured_;
  const UiRect padding = layout_->GetPadding();
  const UiSize content = layout_->MeasureChildren(
      items_, {available.cx - padding.left - padding.right, available.cy - padding.top - padding.bottom});
  UiSize size{fixed_width_ == kSizeAuto ? content.cx : fixed_width_,
              fixed_height_ == kSizeAuto ? content.cy : fixed_height_};
  remeasure_ = false;
  // An "auto" child that still wants measuring keeps this box measuring too.
  for (const auto& child : items_) {
    if (child->IsVisible() && child->IsAutoSized() && child->IsRemeasure()) {
      // An auto-sized child still waiting to be measured keeps remeasure_ set, so the next Measure
      // recomputes instead of returning the cached size.
      remeasure_ = true;
      break;
    }
  }
  measured_ = size;
  return size;
}

void Box::SetPos(UiRect rect) {
  // Control::SetPos can end up destroying this box, so the weak flag is checked before items_ or
  // layout_ are touched again.
  std::weak_ptr<nbase::WeakFlag> alive = GetWeakFlag();
  Control::SetPos(rect);
  if (alive.expired() || items_.empty()) return;
  layout_->ArrangeChildren(items_, GetPaddingPos());
}

UiRect Box::GetPaddingPos() const {
  const UiRect padding = layout_->GetPadding();
  return {rect_.left + padding.left, rect_.top + padding.top, rect_.right - padding.right,
          rect_.bottom - padding.bottom};
}

void Box::SetVisible(bool visible) {
  Control::SetVisible(visible);
  // Children receive the box's resulting IsVisible(), not the argument, so a box hidden by an
  // ancestor keeps them hidden.
  for (const auto& child : items_) child->SetInheritedVisible(IsVisible());
}

void Box::SetInheritedVisible(bool visible) {
  Control::SetInheritedVisible(visible);
  for (const auto& child : items_) child->SetInheritedVisible(IsVisible());
}

void Box::SetEnabled(bool enabled) {
  Control::SetEnabled(enabled);
  // Unlike visibility, the raw argument is passed down as it is.
  for (const auto& child : items_) child->SetEnabled(enabled);
}

Control* Box::VisitControls(ControlVisitor visitor, void* data, unsigned flags, UiPoint point) {
  // Pass 1: the box's own filters; without mouse children only the box is hit.
  if ((flags & kFindVisible) && !IsVisible()) return nullptr;
  if ((flags & kFindEnabled) && !IsEnabled()) return nullptr;
  const bool hit_test = (flags & kFindHitTest) != 0;
  if (hit_test) {
    if (!ContainsPoint(point)) return nullptr;
    // With mouse_child_ off, a hit inside the box returns the box itself, or null if it is not
    // mouse-enabled, and its children are never tried.
    if (!mouse_child_) return IsMouseEnabled() ? visitor(this, data) : nullptr;
  }
  auto visit_self = [&]() -> Control* {
    if (hit_test && !IsMouseEnabled()) return nullptr;
    return visitor(this, data);
  };

  // Pass 2: the box first when asked.
  if (flags & kFindMeFirst) {
    if (Control* found = visit_self()) return found;
  }

  // Pass 3: the children; a hit outside the padded area counts only for floating ones.
  UiPoint child_point = point;
  if (hit_test) {
    const UiPoint scroll = GetScrollOffset();
    // Children are tested in scrolled content coordinates: scroll y 40 and point y 10 are tested
    // at 50. The padded-area check below still uses the unscrolled point.
    child_point.x += scroll.x;
    child_point.y += scroll.y;
  }
  const UiRect padded = GetPaddingPos();
  auto visit_child = [&](Control* child) -> Control* {
    Control* found = child->VisitControls(visitor, data, flags, child_point);
    if (!found) return nullptr;
    // Outside hit testing, any control a child finds is accepted.
    if (!hit_test || found->IsFloat() || padded.Contains(point)) return found;
    return nullptr;
  };
  if (flags & kFindTopFirst) {
    // Reverse order tries the child painted last first, since PaintChildren paints in list order.
    for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
      if (Control* found = visit_child(it->get())) return found;
    }
  } else {
    for (const auto& child : items_) {
      if (Control* found = visit_child(child.get())) return found;
    }
  }

  // Pass 4: the box itself last.
  if (!(flags & kFindMeFirst)) return visit_self();
  return nullptr;
}

void Box::DispatchEvent(EventArgs& event) {
  // Listeners see the event first, and HandleEvent runs only when DeliverToListenersOf returns
  // true.
  if (DeliverToListenersOf(event, true)) HandleEvent(event);
}

namespace {

const AttributeTable<Box>& BoxAttributes() {
  static const AttributeTable<Box> table{
      {u"mousechild",
       [](Box& b, std::u16string_view v) { return b.SetMouseChildEnabled(ParseBool(v)), IsBoolText(v); }},
  };
  return table;
}

}  // namespace

// The layout's attributes first, then the box's, then Control's.
void Box::SetAttribute(std::u16string_view name, std::u16string_view value) {
  // A name the layout accepts never reaches the box table or Control, and one the box table
  // accepts never reaches Control.
  if (layout_->SetAttribute(name, value) || BoxAttributes().Apply(*this, name, value)) return;
  Control::SetAttribute(name, value);
}

void Box::AppendAttributeNames(std::vector<std::u16string_view>* names) const {
  layout_->AppendAttributeNames(names);
  BoxAttributes().AppendNames(names);
  Control::AppendAttributeNames(names);
}

void Box::PaintChildren(IRenderContext* render, const UiRect& paint_rect) {
  // Each visible child paints against the full paint_rect. Whether to paint at all is decided here
  // only by the box's own rectangle.
  if (rect_.Intersect(paint_rect).IsEmpty()) return;
  for (size_t i = 0; i < items_.size(); ++i) {
    Control* child = items_[i].get();
    if (child->IsVisible()) child->PaintWithAlpha(render, paint_rect);
  }
}

void Box::PreloadImages() {
  Control::PreloadImages();
  for (const auto& child : items_) child->PreloadImages();
}

void Box::UnloadImages() {
  Control::UnloadImages();
  for (const auto& child : items_) child->UnloadImages();
}

void Box::ClearImageCache() {
  Control::ClearImageCache();
  for (const auto& child : items_) child->ClearImageCache();
}

int Box::FindSelectable(int index, bool forward) const {
  const int count = static_cast<int>(items_.size());
  if (count == 0) return -1;
  // The start is clamped: with 3 items and index 7, the search starts at 2, so a forward search
  // checks only item 2.
  index = std::clamp(index, 0, count - 1);
  for (int i = index; i >= 0 && i < count; i += forward ? 1 : -1) {
    if (items_[i]->IsActivatable()) return i;
  }
  return -1;
}

Control* Box::GetItemAt(size_t index) const { return index < items_.size() ? items_[index].get() : nullptr; }

int Box::GetItemIndex(const Control* child) const {
  for (size_t i = 0; i < items_.size(); ++i) {
    if (items_[i].get() == child) return static_cast<int>(i);
  }
  return -1;
}

bool Box::SetItemIndex(Control* child, size_t index) {
  const int from = GetItemIndex(child);
  if (from < 0 || index >= items_.size()) return false;
  std::unique_ptr<Control> moved = std::move(items_[from]);
  items_.erase(items_.begin() + from);
  // index is checked against the size before the erase, so it can name the last position but never
  // point past the end.
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(index), std::move(moved));
  RequestLayout();
  return true;
}

bool Box::AddChild(std::unique_ptr<Control> child) { return AddChildAt(std::move(child), items_.size()); }

bool Box::AddChildAt(std::unique_ptr<Control> child, size_t index) {
  // index may equal the size, which appends.
  if (!child || index > items_.size()) return false;
  Control* raw = child.get();
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(index), std::move(child));
  if (window_) {
    // With a window, InitControls sets the child up. Without one, only its owner link is set.
    window_->InitControls(raw, this);
  } else {
    raw->SetOwner(raw->GetWindow(), this, false);
  }
  raw->SetInheritedVisible(IsVisible());
  // A layout pass is requested only while this box is visible.
  if (IsVisible()) RequestLayout();
  return true;
}

std::unique_ptr<Control> Box::DetachChild(Control* child) {
  const int index = GetItemIndex(child);
  if (index < 0) return nullptr;
  std::unique_ptr<Control> detached = std::move(items_[index]);
  items_.erase(items_.begin() + index);
  // The detached child keeps its window but no longer has a parent.
  detached->SetOwner(detached->GetWindow(), nullptr, false);
  return detached;
}

void Box::DestroyChild(std::unique_ptr<Control> child) {
  if (delayed_destroy_ && window_) {
    // Otherwise child goes out of scope at the end of this function and is destroyed there.
    window_->DeferDelete(std::move(child));
  }
  // Otherwise it goes here, at once.
}

void Box::DestroyOrRelease(std::unique_ptr<Control> child) {
  if (auto_destroy_) {
    DestroyChild(std::move(child));
  } else {
    // Auto-destroy off: the caller that removes a child owns it from here on
    // (DetachChild is the way to get it back as an owner).
    (void)child.release();
  }
}

bool Box::RemoveChild(Control* child) {
  std::unique_ptr<Control> detached = DetachChild(child);
  if (!detached) return false;
  RequestLayout();
  DestroyOrRelease(std::move(detached));
  return true;
}

bool Box::RemoveChildAt(size_t index) {
  Control* child = GetItemAt(index);
  return child ? RemoveChild(child) : false;
}

void Box::RemoveAll() {
  // The same move-out-first order as the destructor: items_ is empty before any child is detached
  // or destroyed.
  ControlList items = std::move(items_);
  items_.clear();
  for (auto& child : items) {
    child->SetOwner(child->GetWindow(), nullptr, false);
    DestroyOrRelease(std::move(child));
  }
  RequestLayout();
}

void Box::SetLayout(std::unique_ptr<Layout> layout) {
  // A null layout is ignored and the current one is kept.
  if (!layout) return;
  layout_ = std::move(layout);
  layout_->SetOwner(this);
  RequestLayout();
}

void Box::AttachBubbledEvent(EventType type, EventCallback callback) {
  // Callbacks attached from code and from markup go to separate lists, keyed by event type.
  listeners_.bubbled_code[type].push_back(std::move(callback));
}

void Box::AttachXmlBubbledEvent(EventType type, EventCallback callback) {
  listeners_.bubbled_markup[type].push_back(std::move(callback));
}

Control* Box::FindSubControl(std::u16string_view name) {
  // Depth-first: a child's own name is checked before its subtree, and earlier siblings' subtrees
  // are searched before later siblings.
  for (const auto& child : items_) {
    if (child->GetName() == name) return child.get();
    if (Box* box = dynamic_cast<Box*>(child.get())) {
      if (Control* found = box->FindSubControl(name)) return found;
    }
  }
  return nullptr;
}

}  // namespace ui
