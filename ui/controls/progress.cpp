/*
 * Draws a progress bar whose filled part is computed from a value between a minimum and a maximum.
 * Setters only store and repaint; the range and value are repaired by Normalize when the filled
 * rect is asked for, so the stored values change at that moment. Painting replaces the ordinary
 * state pictures with the progress colour over the filled part and then the progress picture,
 * placed by an image modifier string built on each paint.
 */
#include "ui/controls/progress.h"

#include <algorithm>
#include <cstdio>

#include "ui/core/attribute_table.h"

namespace ui {

Progress::Progress() {
  // Text is centred on one line, and the bar starts 12 units high, scaled by the global resources.
  text_style_ = kTextSingleLine | kTextCenter;
  SetFixedHeight(GlobalResources::Instance().ScaleValue(12), false);
}

namespace {

const AttributeTable<Progress>& ProgressAttributes() {
  using P = Progress;
  using V = std::u16string_view;
  static const AttributeTable<Progress> table{
      {u"hor", [](P& p, V v) { return p.SetHorizontal(ParseBool(v)), IsBoolText(v); }},
      {u"min", [](P& p, V v) { return p.SetMinValue(ParseInt(v)), IsIntText(v); }},
      {u"max", [](P& p, V v) { return p.SetMaxValue(ParseInt(v)), IsIntText(v); }},
      {u"value", [](P& p, V v) { return p.SetValue(ParseInt(v)), IsIntText(v); }},
      {u"progressimage", [](P& p, V v) { return p.SetProgressImage(v), true; }},
      {u"isstretchfore", [](P& p, V v) { return p.SetStretchForeImage(ParseBool(v)), IsBoolText(v); }},
      {u"progresscolor", [](P& p, V v) { return p.SetProgressColor(SkipBlanks(v)), true; }},
  };
  return table;
}

}  // namespace

void Progress::SetAttribute(std::u16string_view name, std::u16string_view value) {
  // Names the progress table does not take go on to the label's attributes.
  if (!ProgressAttributes().Apply(*this, name, value)) LabelTemplate<Control>::SetAttribute(name, value);
}

void Progress::AppendAttributeNames(std::vector<std::u16string_view>* names) const {
  ProgressAttributes().AppendNames(names);
  LabelTemplate<Control>::AppendAttributeNames(names);
}

void Progress::SetHorizontal(bool horizontal) {
  if (horizontal_ == horizontal) return;
  horizontal_ = horizontal;
  Repaint();
}

void Progress::SetStretchForeImage(bool stretch) {
  if (stretch_fore_ == stretch) return;
  stretch_fore_ = stretch;
  Repaint();
}

void Progress::SetMinValue(int value) {
  min_ = value;
  Repaint();
}

void Progress::SetMaxValue(int value) {
  max_ = value;
  Repaint();
}

void Progress::SetValue(double value) {
  value_ = value;
  Repaint();
}

void Progress::SetProgressImage(std::u16string_view image_text) {
  progress_image_.SetImageString(image_text);
  Repaint();
}

void Progress::SetProgressColor(std::u16string_view color_name) {
  if (progress_color_ == color_name) return;
  progress_color_.assign(color_name);
  Repaint();
}

void Progress::Normalize() {
  // Example: min 50 with max 40 becomes max 51; a value of 80 is then clamped to 51.
  if (max_ <= min_) max_ = min_ + 1;
  value_ = std::clamp(value_, static_cast<double>(min_), static_cast<double>(max_));
}

UiRect Progress::GetProgressRect() {
  Normalize();
  const double range = static_cast<double>(max_) - min_;
  const int w = rect_.Width();
  const int h = rect_.Height();
  // Example: width 200, range 0 to 100 and value 25 give {0, 0, 50, h}. Vertically, height 80
  // gives a top of 80 * 75 / 100 = 60, filling from the bottom. Fractions are cut toward zero.
  if (horizontal_) return {0, 0, static_cast<int>(w * (value_ - min_) / range), h};
  return {0, static_cast<int>(h * (max_ - value_) / range), w, h};
}

void Progress::PaintStateImages(IRenderContext* render) {
  // Pass 1: the filled part (the ordinary state pictures are not drawn).
  const UiRect part = GetProgressRect();

  // Pass 2: the progress colour over the filled part.
  if (!progress_color_.empty()) {
    UiRect fill = rect_;
    if (horizontal_) {
      // The part is relative to the control, so it is moved by rect_'s left or top into paint
      // coordinates.
      fill.right = rect_.left + part.right;
    } else {
      fill.top = rect_.top + part.top;
    }
    FillColor(render, progress_color_, 255, &fill);
  }

  // Pass 3: the picture, stretched into the part or cut to it.
  if (!progress_image_.HasFile()) return;
  char buffer[128];
  // Stretching draws the whole picture into the part; otherwise the same rect is used as source,
  // so only the covered piece of the picture shows, at its own size.
  if (stretch_fore_) {
    std::snprintf(buffer, sizeof buffer, "destscale='false' dest='%d,%d,%d,%d'", part.left, part.top, part.right,
                  part.bottom);
  } else {
    std::snprintf(buffer, sizeof buffer, "destscale='false' dest='%d,%d,%d,%d' source='%d,%d,%d,%d'", part.left,
                  part.top, part.right, part.bottom, part.left, part.top, part.right, part.bottom);
  }
  // Kept so GetProgressImageModifier returns the modifier of the last paint.
  progress_image_modifier_ = Utf8ToUtf16(buffer);
  DrawImage(render, progress_image_, progress_image_modifier_);
}

}  // namespace ui
