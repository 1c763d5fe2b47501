/*
 * Implements the base control: measuring, placing, visibility, focus, tooltips and look setters.
 * Measure works in passes: fixed sizes first, then the sizing picture, then the text, and it
 * caches the result until remeasure_ is set again. SetPos clamps the rectangle, raises a resize
 * event and invalidates the affected area. ArrangeMarked repeatedly re-places marked controls
 * until none is left. Look setters either repaint, or ask the ancestors for layout when the
 * control's size can depend on them. The hot and alpha fades are AnimationPlayer objects whose
 * step callbacks feed SetHotAlpha and SetAlpha.
 */
#include "ui/core/control.h"

#include <algorithm>

#include "ui/core/box.h"
#include "ui/markup/utf.h"
#include "ui/render/image_info.h"
#include "ui/render/render_context.h"
#include "ui/resources/global_resources.h"

namespace ui {

namespace {

// Both the hot fade and the alpha fade run from 0 to 255 over this time.
constexpr int kFadeDurationMs = 250;

GlobalResources& Res() { return GlobalResources::Instance(); }

// The search restarts after the inserted text, so a replacement that contains `from` is not
// replaced again; "a<n>b" becomes "a\r\nb".
std::u16string ReplaceAll(std::u16string text, std::u16string_view from, std::u16string_view to) {
  size_t pos = 0;
  while ((pos = text.find(from, pos)) != std::u16string::npos) {
    text.replace(pos, from.size(), to);
    pos += to.size();
  }
  return text;
}

}  // namespace

Control::Control() = default;

Control::~Control() {
  // Tells the owning window, if any, that this control is going away.
  if (window_) window_->ReapControl(this);
}

// ---------------------------------------------------------------------------
// Measuring and placing

ControlImage* Control::SizingImage() {
  // The background image takes priority; otherwise the first state image with a file is used,
  // checked in ControlState order: Normal, Hot, Pushed, Disabled.
  if (bk_image_.HasFile()) return &bk_image_;
  return FirstStateImageWithFile(state_images_);
}

ControlImage* Control::FirstStateImageWithFile(StateImages& images) {
  for (auto& image : images) {
    if (image.HasFile()) return &image;
  }
  return nullptr;
}

UiSize Control::Measure(UiSize available) {
  // Pass 1: fixed sizes need no measuring; an unchanged control keeps its cache.
  if (fixed_width_ != kSizeAuto && fixed_height_ != kSizeAuto) return {fixed_width_, fixed_height_};
  if (!remeasure_) return measured_;

  // Pass 2: the sizing picture. Its "source" fixes the size for good.
  UiSize size{fixed_width_, fixed_height_};
  if (ControlImage* image = SizingImage()) {
    // A source rectangle of 20x10 at a scale of 1.5 fixes the control at 30x15, so later calls
    // stop at the first check. Sides that are not positive are stored without scaling.
    if (image->spec.HasSource()) {
      int w = image->spec.source.Width();
      int h = image->spec.source.Height();
      if (w > 0) w = Res().ScaleValue(w);
      if (h > 0) h = Res().ScaleValue(h);
      SetFixedWidth(w);
      SetFixedHeight(h);
      return {fixed_width_, fixed_height_};
    }
    // Only the dimensions that are auto take the scaled size of the loaded picture.
    if (LoadImage(*image)) {
      if (fixed_width_ == kSizeAuto) size.cx = Res().ScaleValue(image->image->width);
      if (fixed_height_ == kSizeAuto) size.cy = Res().ScaleValue(image->image->height);
    }
  }

  // Pass 3: the text, which may ask to be measured again.
  remeasure_ = false;
  const UiSize text = MeasureText(available);
  // An auto side takes the larger of picture and text: a 40x20 picture with 60x16 text gives
  // 60x20.
  if (fixed_width_ == kSizeAuto) size.cx = std::max(size.cx, text.cx);
  if (fixed_height_ == kSizeAuto) size.cy = std::max(size.cy, text.cy);
  measured_ = size;
  return size;
}

void Control::Repaint() {
  // The painted cache is marked stale before the base class invalidates the control.
  cache_dirty_ = true;
  PlaceHolder::Repaint();
}

IRenderContext* Control::GetMeasureContext() const {
  if (window_) {
    if (IRenderContext* context = window_->GetRenderContext()) return context;
  }
  // Text size does not depend on the surface: one shared context serves
  // controls that are not in a window yet (UI thread only).
  static std::unique_ptr<IRenderContext> shared;
  // The shared context is created once, on first use; it stays null while no render factory
  // exists, so callers can get null.
  if (!shared) {
    if (IRenderFactory* factory = Res().RenderFactory()) shared = factory->CreateRenderContext();
  }
  return shared.get();
}

UiSize Control::MeasureText(UiSize available) {
  (void)available;
  return {};
}

void Control::SetPos(UiRect rect) {
  // An inverted rectangle collapses to zero size: left 10 with right 5 gives right 10.
  rect.right = std::max(rect.right, rect.left);
  rect.bottom = std::max(rect.bottom, rect.top);
  // An unchanged rectangle still clears the layout mark, so ArrangeMarked does not pick this
  // control again.
  if (rect == rect_) {
    needs_layout_ = false;
    return;
  }
  const UiRect old = rect_;
  rect_ = rect;
  if (window_ && !in_resize_event_) {
    // A resize handler may destroy the control, so the weak flag is checked before any member is
    // touched. in_resize_event_ stops a SetPos called from a handler from raising the event again.
    std::weak_ptr<nbase::WeakFlag> alive = GetWeakFlag();
    in_resize_event_ = true;
    RaiseEvent(EventType::kResize);
    if (alive.expired()) return;
    in_resize_event_ = false;
  }
  needs_layout_ = false;
  cache_dirty_ = true;
  // The union covers both the area left and the area entered; on the first placement only the new
  // rectangle is invalidated.
  InvalidateClipped(old.IsEmpty() ? rect_ : old.Union(rect_));
}

void Control::ArrangeMarked() {
  // Bounded: a control whose layout keeps marking itself must not hang the window.
  for (int round = 0; round < 1000; ++round) {
    // Each round finds the first marked visible control, with containers before their children,
    // and places it again at its own rectangle, which clears its mark.
    Control* marked = VisitControls([](Control* c, void*) -> Control* { return c->NeedsLayout() ? c : nullptr; },
                                    nullptr, kFindVisible | kFindMeFirst);
    if (!marked) return;
    marked->SetPos(marked->Pos());
  }
}

void Control::SetMargin(UiRect margin, bool scale) {
  if (scale) margin = Res().ScaleRect(margin);
  if (margin == margin_) return;
  margin_ = margin;
  RequestAncestorLayout();
}

bool Control::ContainsPoint(UiPoint point) const {
  // The enclosing scroll offset is added to the point before it is compared with rect_.
  const UiPoint scroll = GetEnclosingScrollOffset();
  point.x += scroll.x;
  point.y += scroll.y;
  return rect_.Contains(point);
}

Control* Control::VisitControls(ControlVisitor visitor, void* data, unsigned flags, UiPoint point) {
  // Each flag that is set must pass, otherwise this control is skipped; a non-null result from the
  // visitor ends the search.
  if ((flags & kFindVisible) && !IsVisible()) return nullptr;
  if ((flags & kFindEnabled) && !IsEnabled()) return nullptr;
  if ((flags & kFindHitTest) && (!IsMouseEnabled() || !ContainsPoint(point))) return nullptr;
  return visitor(this, data);
}

// ---------------------------------------------------------------------------
// Visibility, enabling, focus

void Control::SetVisible(bool visible) {
  if (visible == visible_) return;
  const bool was_visible = IsVisible();
  visible_ = visible;
  focused_ = false;
  // Window focus is dropped only when hiding and only if this control held it.
  if (!visible && window_ && window_->GetFocusControl() == this) window_->SetFocusControl(nullptr);
  // Layout and invalidation run only when IsVisible() itself changes, not just the own flag.
  if (IsVisible() != was_visible) {
    // Hidden controls are not marked themselves; the parent makes room.
    remeasure_ = true;
    if (parent_) {
      parent_->RequestLayout();
    } else {
      RequestAncestorLayout();
    }
    if (!IsVisible()) {
      StopAnimationOfPicture();
      // The old rectangle is invalidated so the area that is now empty gets repainted.
      InvalidateClipped(rect_);
    }
  }
}

void Control::SetInheritedVisible(bool visible) {
  if (visible == inherited_visible_) return;
  inherited_visible_ = visible;
  focused_ = false;
  if (!visible && window_ && window_->GetFocusControl() == this) window_->SetFocusControl(nullptr);
  if (!IsVisible()) StopAnimationOfPicture();
}

void Control::SetFadeVisible(bool visible) {
  if (visible) {
    const bool was_hidden = !IsVisible();
    SetVisible(true);
    if (alpha_fade_) {
      // Showing also turns back a fade-out that is still running.
      alpha_fade_->SetCompleteCallback(nullptr);
      if (was_hidden) {
        alpha_fade_->Stop();
        alpha_fade_->SetCurrentValue(0);
        SetAlpha(0);
      }
      alpha_fade_->Play(true);
    }
    return;
  }
  // A fade-out hides the control only when the animation completes; the weak flag covers a control
  // destroyed before that. Without a fade, or when already hidden, the control is hidden at once.
  if (alpha_fade_ && IsVisible()) {
    std::weak_ptr<nbase::WeakFlag> alive = GetWeakFlag();
    alpha_fade_->SetCompleteCallback([this, alive] {
      if (alive.expired()) return;
      SetVisible(false);
    });
    alpha_fade_->Play(false);
    return;
  }
  SetVisible(false);
}

void Control::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  if (enabled) {
    // Enabling always returns to Normal with no hot alpha; a Hot or Pushed state from before
    // disabling is not restored.
    state_ = ControlState::Normal;
    hot_alpha_ = 0;
  } else {
    state_ = ControlState::Disabled;
  }
  Repaint();
}

void Control::SetFocus() {
  if (no_focus_ || !window_) return;
  window_->SetFocusControl(this);
}

// ---------------------------------------------------------------------------
// Tooltip and data

std::u16string Control::GetToolTipText() const {
  // The id is looked up only when there is no literal text; literal text wins.
  if (tooltip_text_.empty() && !tooltip_text_id_.empty()) return Res().LookupString(tooltip_text_id_);
  return tooltip_text_;
}

std::string Control::GetToolTipTextUtf8() const { return Utf16ToUtf8(GetToolTipText()); }

void Control::SetToolTipText(std::u16string_view text) {
  // The "<n>" marker becomes a line break: "One<n>Two" turns into "One\r\nTwo".
  tooltip_text_ = ReplaceAll(std::u16string(text), u"<n>", u"\r\n");
}

void Control::SetToolTipTextUtf8(std::string_view text) { SetToolTipText(Utf8ToUtf16(text)); }
void Control::SetToolTipTextId(std::u16string_view id) { tooltip_text_id_.assign(id); }
void Control::SetToolTipTextIdUtf8(std::string_view id) { SetToolTipTextId(Utf8ToUtf16(id)); }
std::string Control::GetDataIdUtf8() const { return Utf16ToUtf8(data_id_); }
void Control::SetDataIdUtf8(std::string_view id) { SetDataId(Utf8ToUtf16(id)); }

// ---------------------------------------------------------------------------
// Look setters

void Control::SetState(ControlState state) {
  state_ = state;
  // Normal and Hot snap the hot alpha to 0 and 255; Pushed and Disabled leave it as it is.
  if (state == ControlState::Normal) hot_alpha_ = 0;
  if (state == ControlState::Hot) hot_alpha_ = 255;
  Repaint();
}

void Control::SetHotAlpha(int alpha) {
  // Out-of-range values are clamped: 300 becomes 255 and -5 becomes 0.
  hot_alpha_ = std::clamp(alpha, 0, 255);
  Repaint();
}

void Control::SetAlpha(int alpha) {
  alpha_ = std::clamp(alpha, 0, 255);
  Repaint();
}

void Control::SetBkColor(std::u16string_view name) {
  if (bk_color_ == name) return;
  bk_color_.assign(name);
  Repaint();
}

void Control::SetStateColor(ControlState state, std::u16string_view name) {
  state_colors_[Index(state)].assign(name);
  // Giving the control a hot colour switches the hot fade on.
  if (state == ControlState::Hot) SetHotFade(true);
  Repaint();
}

void Control::SetBorderColor(std::u16string_view name) {
  border_color_.assign(name);
  Repaint();
}

void Control::SetBorderSize(int size) {
  border_size_ = size;
  // A single border size clears the per-side sizes.
  border_sizes_ = {};
  Repaint();
}

void Control::SetBorderSizes(const UiRect& sizes) {
  border_sizes_ = sizes;
  Repaint();
}

void Control::SetBorderRound(UiSize round) {
  border_round_ = round;
  Repaint();
}

void Control::SetRenderOffset(UiPoint offset) {
  render_offset_ = offset;
  Repaint();
}

void Control::SetBkImage(std::u16string_view text) {
  StopAnimationOfPicture();
  bk_image_.SetImageString(text);
  // An auto-sized control may change size with the new picture, so the ancestors are asked for
  // layout instead of a repaint.
  if (IsAutoSized()) {
    RequestAncestorLayout();
  } else {
    Repaint();
  }
}

void Control::SetStateImage(ControlState state, std::u16string_view text) {
  state_images_[Index(state)].SetImageString(text);
  if (state == ControlState::Hot) SetHotFade(true);
  if (IsAutoSized()) {
    RequestAncestorLayout();
  } else {
    Repaint();
  }
}

void Control::SetForeStateImage(ControlState state, std::u16string_view text) {
  fore_state_images_[Index(state)].SetImageString(text);
  if (state == ControlState::Hot) SetHotFade(true);
  Repaint();
}

void Control::SetHotFade(bool on) {
  if (!on) {
    hot_fade_.reset();
    return;
  }
  // An existing fade is kept together with its current value.
  if (hot_fade_) return;
  hot_fade_ = std::make_unique<AnimationPlayer>(0, 255, kFadeDurationMs);
  // Starting from the current hot alpha means switching the fade on while hovering does not make
  // the look jump.
  hot_fade_->SetCurrentValue(hot_alpha_);
  hot_fade_->SetStepCallback([this](int value) { SetHotAlpha(value); });
}

void Control::SetAlphaFade(bool on) {
  if (!on) {
    alpha_fade_.reset();
    return;
  }
  if (alpha_fade_) return;
  alpha_fade_ = std::make_unique<AnimationPlayer>(0, 255, kFadeDurationMs);
  // The start value matches visibility: 255 when visible, 0 when hidden.
  alpha_fade_->SetCurrentValue(IsVisible() ? 255 : 0);
  alpha_fade_->SetStepCallback([this](int value) { SetAlpha(value); });
}

AnimationPlayer* Control::RecreateAlphaFade() {
  // Resetting first makes SetAlphaFade build a new player with SetAlpha as its step callback,
  // which the caller may then replace.
  alpha_fade_.reset();
  SetAlphaFade(true);
  alpha_fade_->SetCurrentValue(0);
  SetAlpha(0);
  return alpha_fade_.get();
}

}  // namespace ui
