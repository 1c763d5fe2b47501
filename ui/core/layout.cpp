/*
 * Implements the free layout that other layouts build on. Two attributes, padding and child
 * margin, are looked up in a static table; their setters scale the value through GlobalResources
 * and ask the owning box for a new layout. SetFloatPos places one child in five steps: apply its
 * margins, measure it, resolve stretch, clamp to its minimum and maximum, then align it.
 * ArrangeChildren gives every child the whole rectangle and keeps the largest placed size.
 * MeasureChildren keeps the largest child size including margins, then adds the padding.
 */
#include "ui/core/layout.h"

#include <algorithm>

#include "ui/core/attribute_table.h"
#include "ui/core/attribute_value.h"
#include "ui/core/box.h"
#include "ui/core/control.h"
#include "ui/resources/global_resources.h"

namespace ui {

namespace {

const AttributeTable<Layout>& LayoutAttributes() {
  using V = std::u16string_view;
  static const AttributeTable<Layout> table{
      {u"padding", [](Layout& l, V v) { return l.SetPadding(ParseFrame(v), true), IsIntListText(v, 4); }},
      {u"childmargin", [](Layout& l, V v) { return l.SetChildMargin(ParseInt(v)), IsIntText(v); }},
  };
  return table;
}

}  // namespace

bool Layout::SetAttribute(std::u16string_view name, std::u16string_view value) {
  return LayoutAttributes().Apply(*this, name, value);
}

void Layout::AppendAttributeNames(std::vector<std::u16string_view>* names) const {
  LayoutAttributes().AppendNames(names);
}

void Layout::SetPadding(UiRect padding, bool scale) {
  if (scale) padding = GlobalResources::Instance().ScaleRect(padding);
  padding_ = padding;
  // A layout not yet given to a box has no owner, so it stores the value and requests no layout.
  if (owner_) owner_->RequestAncestorLayout();
}

void Layout::SetChildMargin(int margin) {
  // Unlike SetPadding, there is no switch here: the margin is always scaled.
  child_margin_ = GlobalResources::Instance().ScaleValue(margin);
  if (owner_) owner_->RequestAncestorLayout();
}

UiSize Layout::SetFloatPos(Control* child, UiRect rect) {
  // Pass 1: invisible children take no room and keep their position.
  if (!child->IsVisible()) return {};

  // Pass 2: the area inside the child's margins.
  const UiRect margin = child->GetMargin();
  const UiRect inner{rect.left + margin.left, rect.top + margin.top, rect.right - margin.right,
                     rect.bottom - margin.bottom};
  const int w = inner.Width();
  const int h = inner.Height();

  // Pass 3: measure; an "auto" child wider than the area is measured again
  // at the area's width so that wrapping text can grow downwards instead.
  UiSize size = child->Measure({w, h});
  if (child->GetFixedWidth() == kSizeAuto && child->GetFixedHeight() == kSizeAuto &&
      child->GetMaxWidth() == kSizeStretch) {
    const int limit = std::max(w, 0);
    if (limit < size.cx) {
      // The fixed width is set only for the second Measure and is then reset to auto, so the child
      // stays auto for later layouts. Example: area 100 wide, child measuring 150, so it is
      // measured at width 100. A negative area width gives a limit of 0, which is used unscaled.
      child->SetFixedWidth(limit > 0 ? GlobalResources::Instance().ScaleValue(limit) : limit, false);
      size = child->Measure({w, h});
      child->SetFixedWidth(kSizeAuto, false);
    }
  }

  // Pass 4: stretch, then minimum and maximum. A negative maximum width
  // means none; the maximum height always applies.
  int width = size.cx == kSizeStretch ? std::max(w, 0) : size.cx;
  width = std::max(width, child->GetMinWidth());
  if (child->GetMaxWidth() >= 0) width = std::min(width, child->GetMaxWidth());
  int height = size.cy == kSizeStretch ? std::max(h, 0) : size.cy;
  height = std::max(height, child->GetMinHeight());
  height = std::min(height, child->GetMaxHeight());

  // Pass 5: alignment inside the area.
  int left = inner.left;
  if (child->GetHorAlign() == HorAlign::kRight) {
    left = inner.right - width;
  } else if (child->GetHorAlign() == HorAlign::kCenter) {
    // Integer halving: with w=11 and width=4 the child sits 3 pixels in. A child wider than the
    // area gets a negative offset and overhangs both sides equally.
    left = inner.left + (w - width) / 2;
  }
  int top = inner.top;
  if (child->GetVerAlign() == VerAlign::kBottom) {
    top = inner.bottom - height;
  } else if (child->GetVerAlign() == VerAlign::kCenter) {
    top = inner.top + (h - height) / 2;
  }
  child->SetPos({left, top, left + width, top + height});
  return {width, height};
}

bool Layout::PlaceOutOfFlow(Control* child, const UiRect& rect) {
  // An invisible child counts as out of flow but is not repositioned.
  if (!child->IsVisible()) return true;
  if (!child->IsFloat()) return false;
  SetFloatPos(child, rect);
  return true;
}

// SetFloatPos does not look at IsFloat, so every child here, floating or not, overlaps inside the
// same rectangle, and the result is the largest size, not a sum.
UiSize Layout::ArrangeChildren(const ControlList& children, UiRect rect) {
  UiSize used;
  for (const auto& child : children) {
    UiSize size = SetFloatPos(child.get(), rect);
    used.cx = std::max(used.cx, size.cx);
    used.cy = std::max(used.cy, size.cy);
  }
  return used;
}

UiSize Layout::MeasureChildren(const ControlList& children, UiSize available) {
  // With no visible child the result stays near -9999; an "auto" box uses it as it is.
  UiSize total{-9999, -9999};
  for (const auto& child : children) {
    if (!child->IsVisible()) continue;
    UiSize size = child->Measure(available);
    // These are the same clamps as in SetFloatPos, but a stretch result is not replaced by the
    // available size; its value goes through the clamps as it is.
    int width = std::max(size.cx, child->GetMinWidth());
    if (child->GetMaxWidth() >= 0) width = std::min(width, child->GetMaxWidth());
    int height = std::max(size.cy, child->GetMinHeight());
    height = std::min(height, child->GetMaxHeight());
    const UiRect margin = child->GetMargin();
    total.cx = std::max(total.cx, margin.left + margin.right + width);
    total.cy = std::max(total.cy, margin.top + margin.bottom + height);
  }
  total.cx += padding_.left + padding_.right;
  total.cy += padding_.top + padding_.bottom;
  return total;
}

}  // namespace ui
