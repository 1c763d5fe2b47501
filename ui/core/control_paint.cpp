/*
 * Loads a control's pictures, runs the background animation and paints the control in fixed
 * layers. PaintWithAlpha is the entry point: it skips fully transparent or unaffected controls,
 * clips to the control, and paints either directly or through a lazily created offscreen target
 * when the control is translucent or cached. Paint then draws background color, background
 * picture, state colors, state pictures, text and border, each over the previous one. The state
 * layers read state_ and hot_alpha_, which the event code sets, to choose and mix the normal, hot,
 * pushed and disabled looks.
 */
#include <algorithm>

#include "tasks/timer_manager.h"
#include "ui/core/box.h"
#include "ui/core/control.h"
#include "ui/render/image_info.h"
#include "ui/render/render_context.h"
#include "ui/resources/global_resources.h"

// Control's pictures (loading, animation) and painting, layer by layer.
namespace ui {

namespace {

GlobalResources& Res() { return GlobalResources::Instance(); }

// Only a leading slash or backslash counts as absolute.
bool IsAbsolutePath(std::u16string_view path) {
  return !path.empty() && (path[0] == u'/' || path[0] == u'\\');
}

}  // namespace

// ---------------------------------------------------------------------------
// Pictures

bool Control::LoadImage(ControlImage& image) {
  // Loaded pictures are reused; loading happens on first draw or in PreloadImages.
  if (image.image) return true;
  if (!image.HasFile()) return false;
  std::u16string path;
  if (IsAbsolutePath(image.spec.file_name)) {
    path = image.spec.file_name;
  } else {
    // Relative files resolve against the global resource folder plus the window's resource path,
    // which HeadlessWindow::SetResourcePath ends with a slash: "img\a.png" under window path
    // "skin/" becomes the resource folder followed by "skin/img/a.png".
    path = Res().ResourceFolder();
    if (window_) path += window_->GetResourcePath();
    path += image.spec.file_name;
  }
  // Backslashes become forward slashes before the shared loader sees the path.
  std::replace(path.begin(), path.end(), u'\\', u'/');
  image.image = Res().LoadImageShared(path);
  return image.image != nullptr;
}

void Control::PreloadImages() {
  LoadImage(bk_image_);
  for (auto& image : state_images_) LoadImage(image);
  for (auto& image : fore_state_images_) LoadImage(image);
}

void Control::UnloadImages() { ClearImageCache(); }

void Control::ClearImageCache() {
  // Cancelling the timer and clearing playing first lets the background animation start again on
  // its next paint.
  StopAnimationOfPicture();
  bk_image_.ClearCache();
  for (auto& image : state_images_) image.ClearCache();
  for (auto& image : fore_state_images_) image.ClearCache();
}

void Control::StopAnimationOfPicture() {
  picture_timer_.Cancel();
  bk_image_.playing = false;
}

bool Control::DrawImage(IRenderContext* render, ControlImage& image, std::u16string_view modifier, int fade) {
  // False, with nothing drawn, when there is no file or it fails to load.
  if (!image.HasFile() || !LoadImage(image)) return false;
  ImageSpec spec = image.spec;
  // The modifier changes a copy, so the stored spec stays as configured.
  if (!modifier.empty()) spec.Modify(modifier);

  UiRect dest = rect_;
  // Dest is relative to the control: rect_ {10,20,110,70} with dest {5,5,25,25} draws at
  // {15,25,35,45}.
  if (spec.HasDest()) {
    dest = {rect_.left + spec.dest.left, rect_.top + spec.dest.top, rect_.left + spec.dest.right,
            rect_.top + spec.dest.bottom};
  }
  const ImageInfo& info = *image.image;
  // Without a source part, the whole picture is used.
  const UiRect source = spec.HasSource() ? spec.source : UiRect{0, 0, info.width, info.height};

  // An animated background starts playing on its first paint.
  if (&image == &bk_image_ && info.IsAnimated() && !image.playing && image.spec.play_count != 0 &&
      (image.spec.play_count < 0 || image.played < image.spec.play_count)) {
    // Only the background picture animates: play_count 0 never plays, a negative count plays
    // forever, and a positive one plays that many rounds.
    image.playing = true;
    // The delay of the current frame, at least 10 ms, is used for every tick, because the timer
    // repeats at that fixed interval.
    const int delay = std::max(info.FrameDelayMs(image.current_frame), 10);
    nbase::TimerManager::GetInstance()->AddTimer(
        picture_timer_.GetWeakFlag(),
        [this] {
          ControlImage& bk = bk_image_;
          if (!bk.image) return;
          // With three frames and play_count 2, the frames run 1, 2, wrap to 0 (played 1), 1, 2,
          // and then the second wrap pins frame 2 and cancels the timer.
          if (++bk.current_frame >= bk.image->FrameCount()) {
            bk.current_frame = 0;
            ++bk.played;
            if (bk.spec.play_count > 0 && bk.played >= bk.spec.play_count) {
              bk.current_frame = bk.image->FrameCount() - 1;
              // playing stays true after the last round, so later paints don't restart the
              // animation until StopAnimationOfPicture.
              picture_timer_.Cancel();
            }
          }
          Repaint();
        },
        static_cast<uint32_t>(delay), -1);
    return true;
  }
  // A non-negative fade overrides the spec's, capped at 255; a negative one keeps the spec's fade.
  const int draw_fade = fade >= 0 ? std::min(fade, 255) : spec.fade;
  render->DrawImage(paint_rect_, info.Frame(image.current_frame), info.has_alpha, dest, source, spec.corner,
                    static_cast<uint8_t>(draw_fade), spec.xtiled, spec.ytiled);
  return true;
}

// ---------------------------------------------------------------------------
// Painting

void Control::FillColor(IRenderContext* render, std::u16string_view color_name, int alpha, const UiRect* rect) {
  if (color_name.empty()) return;
  const uint32_t color = Res().LookupColor(color_name);
  // A lookup result of 0 is treated as no color; alpha is clamped to 0..255.
  if (color == 0) return;
  render->FillRect(rect ? *rect : rect_, color, static_cast<uint8_t>(std::clamp(alpha, 0, 255)));
}

void Control::PaintWithAlpha(IRenderContext* render, const UiRect& paint_rect) {
  // Pass 1: fully transparent or outside the repainted area: nothing.
  if (alpha_ == 0 || rect_.Intersect(paint_rect).IsEmpty()) return;

  // Pass 2: clip to the position, rounded when the border is.
  AutoClip clip(render, rect_);
  AutoClip round_clip(render, rect_, border_round_.cx, border_round_.cy,
                      border_round_.cx > 0 || border_round_.cy > 0);

  // Pass 3: through an offscreen target (translucent or cached), or directly.
  const bool translucent = alpha_ < 255;
  if (translucent || cache_) {
    // The offscreen target is made once and kept; without a render factory, the control paints
    // directly instead.
    if (!offscreen_) {
      IRenderFactory* factory = Res().RenderFactory();
      if (factory) offscreen_ = factory->CreateRenderContext();
    }
  }
  if ((translucent || cache_) && offscreen_) {
    const bool resized = offscreen_->Resize(rect_.Width(), rect_.Height());
    // A translucent control repaints its target every time; a cached opaque one repaints only
    // after a resize or when cache_dirty_ was set.
    if (translucent || resized || cache_dirty_) {
      offscreen_->Clear();
      AutoOrigin origin(offscreen_.get(), {rect_.left + render_offset_.x, rect_.top + render_offset_.y});
      Paint(offscreen_.get(), rect_);
      // A translucent control's children go into the same target, so the whole subtree fades as
      // one; a cached control paints its children directly afterwards, outside the cache.
      if (translucent) PaintChildren(offscreen_.get(), rect_);
      cache_dirty_ = false;
    }
    render->AlphaBlend(*offscreen_, {rect_.left, rect_.top}, static_cast<uint8_t>(alpha_));
    if (!translucent) PaintChildren(render, paint_rect);
    return;
  }
  AutoOrigin origin(render, render_offset_);
  Paint(render, paint_rect);
  PaintChildren(render, paint_rect);
}

void Control::Paint(IRenderContext* render, const UiRect& paint_rect) {
  // paint_rect_ is the repainted part inside the control, kept for DrawImage and PaintBkColor to
  // clip to.
  paint_rect_ = paint_rect.Intersect(rect_);
  PaintBkColor(render);
  PaintBkImage(render);
  PaintStateColors(render);
  PaintStateImages(render);
  PaintText(render);
  PaintBorder(render);
}

void Control::PaintChildren(IRenderContext* render, const UiRect& paint_rect) {
  (void)render;
  (void)paint_rect;
}

void Control::PaintBkColor(IRenderContext* render) {
  if (bk_color_.empty()) return;
  const uint32_t color = Res().LookupColor(bk_color_);
  if (color == 0) return;
  // A color whose top byte is 0xFF fills only the repainted part; any other color fills the whole
  // rect_.
  render->FillRect((color >> 24) == 0xFF ? paint_rect_ : rect_, color, 255);
}

void Control::PaintBkImage(IRenderContext* render) { DrawImage(render, bk_image_); }

void Control::PaintStateColors(IRenderContext* render) { PaintStateColorsOf(render, state_colors_); }

void Control::PaintStateColorsOf(IRenderContext* render, StateColors& colors) {
  ControlState s = state_;
  const auto& hot = colors[Index(ControlState::Hot)];
  // While hot fading in Normal or Hot with a hot color, the normal color is laid down and the hot
  // color goes over it at hot_alpha_, so the mix follows the fade.
  if (hot_fade_ && (s == ControlState::Normal || s == ControlState::Hot) && !hot.empty()) {
    FillColor(render, colors[Index(ControlState::Normal)], 255);
    if (hot_alpha_ >= 1) FillColor(render, hot, hot_alpha_);
    return;
  }
  // Fallbacks: Pushed without a color uses Hot, then Normal, and Disabled uses Normal, so a pushed
  // control with only a normal color fills the normal color.
  if (s == ControlState::Pushed && colors[Index(s)].empty()) s = ControlState::Hot;
  if (s == ControlState::Hot && colors[Index(s)].empty()) s = ControlState::Normal;
  if (s == ControlState::Disabled && colors[Index(s)].empty()) s = ControlState::Normal;
  FillColor(render, colors[Index(s)], 255);
}

void Control::PaintStateImages(IRenderContext* render) {
  PaintStateImagesOf(render, state_images_);
  PaintStateImagesOf(render, fore_state_images_);
}

void Control::PaintStateImagesOf(IRenderContext* render, StateImages& images) {
  ControlState s = state_;
  ControlImage& normal = images[Index(ControlState::Normal)];
  ControlImage& hot = images[Index(ControlState::Hot)];
  if (hot_fade_ && (s == ControlState::Normal || s == ControlState::Hot)) {
    const double h = hot_alpha_ / 255.0;
    // One picture serving both states (same file, same part) is drawn once with
    // the fades mixed. Different pictures cross-fade: the normal one, then the hot
    // one over it at the hot strength. (Drawing only the hot picture for two
    // different files would show every control as hovered while the mouse is away.)
    if (normal.HasFile() && hot.HasFile() && normal.spec.file_name == hot.spec.file_name &&
        normal.spec.source == hot.spec.source) {
      // For example, normal fade 100, hot fade 200 and hot_alpha_ 51 give h 0.2 and 200*0.2 +
      // 100*0.8 = 120.
      DrawImage(render, hot, {}, static_cast<int>(hot.spec.fade * h + normal.spec.fade * (1 - h)));
    } else {
      DrawImage(render, normal);
      if (hot_alpha_ >= 1) DrawImage(render, hot, {}, static_cast<int>(hot.spec.fade * h));
    }
    return;
  }
  // Without a pushed picture, a pushed control shows the hot one with fade 255, or the normal one
  // when there is no hot picture either.
  if (s == ControlState::Pushed && !images[Index(s)].HasFile()) {
    s = ControlState::Hot;
    hot.spec.fade = 255;
  }
  if (s == ControlState::Hot && !images[Index(s)].HasFile()) s = ControlState::Normal;
  if (s == ControlState::Disabled && !images[Index(s)].HasFile()) s = ControlState::Normal;
  DrawImage(render, images[Index(s)]);
}

void Control::PaintBorder(IRenderContext* render) {
  if (border_color_.empty()) return;
  const uint32_t color = Res().LookupColor(border_color_);
  if (color == 0) return;
  const UiRect& r = rect_;
  const UiRect& b = border_sizes_;
  // Any positive side size switches to per-side lines, and the uniform border_size_ is then
  // ignored.
  if (b.left > 0 || b.top > 0 || b.right > 0 || b.bottom > 0) {
    // Lines cover up to, not including, their far end.
    if (b.left > 0) render->DrawLine({r.left + b.left / 2, r.top}, {r.left + b.left / 2, r.bottom}, b.left, color);
    if (b.top > 0) render->DrawLine({r.left, r.top + b.top / 2}, {r.right, r.top + b.top / 2}, b.top, color);
    if (b.right > 0) {
      // Each line is centered half its width inside its edge: a left size of 3 sits at left+1, and
      // a right size of 3 sits at right-2, since the right and bottom round the other way.
      const int x = r.right - (b.right + 1) / 2;
      render->DrawLine({x, r.top}, {x, r.bottom}, b.right, color);
    }
    if (b.bottom > 0) {
      const int y = r.bottom - (b.bottom + 1) / 2;
      render->DrawLine({r.left, y}, {r.right, y}, b.bottom, color);
    }
    return;
  }
  const int n = border_size_;
  if (n < 1) return;
  // Uniform border: rect {0,0,100,50} with n 3 gives {1,1,99,49}, and the odd width takes one more
  // off right and bottom for {1,1,98,48}; n 2 gives {1,1,99,49}.
  UiRect rect{r.left + n / 2, r.top + n / 2, r.right - n / 2, r.bottom - n / 2};
  if (n % 2 == 1) {
    rect.right -= 1;
    rect.bottom -= 1;
  }
  render->DrawRect(rect, n, color);
}

}  // namespace ui
