// Painting: layout, the off-screen surface, alpha repair, and the fade-in.
#include <algorithm>
#include <utility>

#include "platform/display/native_window.h"
#include "tasks/message_loop.h"
#include "ui/core/animation_player.h"
#include "ui/core/box.h"
#include "ui/core/control.h"
#include "ui/render/render_context.h"
#include "ui/resources/global_resources.h"
#include "ui/window/window.h"

namespace ui {
namespace {

// The content rectangle of a control: inside its layout padding for a box.
UiRect PaddingRect(Control* control) {
  if (auto* box = dynamic_cast<Box*>(control)) return box->GetPaddingPos();
  return control->GetPos();
}

UiRect Shrink(const UiRect& rect, const UiRect& by) {
  return {rect.left + by.left, rect.top + by.top, rect.right - by.right, rect.bottom - by.bottom};
}

}  // namespace

UiSize Window::EstimateRootSize() {
  UiSize size = root_->Measure({99999, 99999});
  size.cx = std::max(size.cx, root_->GetMinWidth());
  if (root_->GetMaxWidth() >= 0) size.cx = std::min(size.cx, root_->GetMaxWidth());
  size.cy = std::max(size.cy, root_->GetMinHeight());
  size.cy = std::min(size.cy, root_->GetMaxHeight());
  return size;
}

void Window::LayOut(const UiRect& client) {
  if (client.IsEmpty()) return;
  if (root_->NeedsLayout()) root_->SetPos(client);
  // Whatever the root's layout left marked (and every later request).
  root_->ArrangeMarked();
}

void Window::Paint() {
  if (platform::IsIconic(hwnd_) || !root_ || !render_) {
    platform::ValidateRect(hwnd_, nullptr);
    return;
  }
  if (need_arrange_ && root_->NeedsLayout() && root_->IsAutoSized()) {
    const UiSize size = EstimateRootSize();
    UiRect rect = GetWindowRect();
    if (size.cx > 0 && size.cy > 0 && (size.cx != rect.Width() || size.cy != rect.Height())) {
      rect.right = rect.left + size.cx;
      rect.bottom = rect.top + size.cy;
      platform::MoveWindow(hwnd_, rect);
    }
  }
  UiRect update;
  platform::GetUpdateRect(hwnd_, &update);
  if (update.IsEmpty() && !first_layout_pending_) return;
  const UiRect client = GetClientRect();
  if (layered_) {
    // A window reaching past the screen's edge: what the screen cannot show
    // still has to be drawn, or it comes in blank when moved back.
    const UiRect window = GetWindowRect();
    const UiRect screen = platform::VirtualScreenRect();
    if (window.left < screen.left && update.left + window.left == screen.left) update.left = client.left;
    if (window.top < screen.top && update.top + window.top == screen.top) update.top = client.top;
    if (window.right > screen.right && update.right + window.left == screen.right) update.right = client.right;
    if (window.bottom > screen.bottom && update.bottom + window.top == screen.bottom) update.bottom = client.bottom;
  }

  platform::ValidateRect(hwnd_, nullptr);
  if (need_arrange_) {
    need_arrange_ = false;
    LayOut(client);
    if (first_layout_pending_) {
      first_layout_pending_ = false;
      OnFirstLayout();
      // The fade may have ended the window (a handler closing it at once).
      if (!root_ || !render_) return;
    }
  }
  if (render_->Resize(client.Width(), client.Height())) {
    render_->SetAlphaBlendAlways(!shadow_.attached);
    update = client;
  }
  update = update.Intersect(client);
  if (update.IsEmpty()) return;
  if (layered_) render_->ClearRect(update);
  {
    AutoClip clip(render_.get(), update);
    AutoOrigin origin(render_.get(), render_offset_);
    root_->PaintWithAlpha(render_.get(), update);
  }
  PutSurface(update);
}

void Window::PutSurface(const UiRect& update) {
  const UiSize size = render_->GetSize();
  if (layered_) {
    // Plain drawing leaves alpha that the window's per-pixel blend would show
    // as holes: make the content opaque again.
    if (!shadow_.attached || render_offset_.x != 0 || render_offset_.y != 0) {
      const UiRect& fix = alpha_fix_corner_;
      if (fix.left > 0 || fix.top > 0 || fix.right > 0 || fix.bottom > 0) {
        const UiRect area = update.Intersect(Shrink(PaddingRect(root_.get()), fix));
        if (!area.IsEmpty()) render_->RestoreAlpha(area, {}, 0);
      }
    } else if (shadow_.box) {
      const UiRect area = update.Intersect(shadow_.box->GetPaddingPos());
      const UiRect m = shadow_.margins;
      if (!area.IsEmpty()) render_->RestoreAlpha(area, {m.left + 1, m.top + 1, m.right + 1, m.bottom + 1}, 0);
    }
    // Where nothing blends the window with what is behind it:
    // a constant alpha would only darken it, so fades show at full strength.
    const uint8_t alpha = platform::WindowsCanBeTranslucent() ? alpha_ : 255;
    platform::UpdateLayeredWindow(hwnd_, render_->GetBits(), render_->GetStride(), size, alpha, &update);
  } else {
    platform::PaintWindowPixels(hwnd_, render_->GetBits(), render_->GetStride(), size, update);
  }
  pixels_put_ += static_cast<uint64_t>(update.Width()) * static_cast<uint64_t>(update.Height());
  last_put_ = update;
  if (++puts_ == 1) {
    for (nbase::Closure& task : std::exchange(after_first_frame_, {})) RunAfterFirstFrame(std::move(task));
  }
}

void Window::RunAfterFirstFrame(nbase::Closure task) {
  if (puts_ == 0) {
    after_first_frame_.push_back(std::move(task));
  } else if (nbase::MessageLoop* loop = nbase::MessageLoop::current()) {
    // Posted: the frame's pixels leave for the screen before the task runs.
    loop->PostTask(std::move(task));
  } else if (task) {
    task();
  }
}

void Window::OnFirstLayout() {
  if (!root_) return;
  AnimationPlayer* fade = root_->RecreateAlphaFade();
  // The fade drives the window's opacity; the root itself stays opaque (left
  // at 0 it would keep the content invisible after the fade).
  root_->SetAlpha(255);
  fade->SetStepCallback(ToWeakCallback([this](int value) {
    SetWindowAlpha(value);
    if (root_) Invalidate(root_->GetPos());
  }));
  SetWindowAlpha(0);
  root_->SetFadeVisible(true);
}

void Window::CollapseShadow(bool collapse) {
  if (!shadow_.attached) return;
  shadow_.margins = collapse ? UiRect{} : shadow_.saved;
  if (!shadow_.box) return;
  if (auto* layout = shadow_.box->GetLayout()) layout->SetPadding(shadow_.margins, false);
  if (shadow_.default_image && !shadow_.box->Items().empty()) {
    const int round = collapse ? 0 : GlobalResources::Instance().ScaleValue(3);
    shadow_.box->GetItemAt(0)->SetBorderRound({round, round});
  }
  shadow_.box->RequestLayout();
}

}  // namespace ui
