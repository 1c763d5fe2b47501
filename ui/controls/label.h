/*
 * Draws a text string inside a control, in a font picked by index from the global font table, with
 * format flags and a colour chosen by control state. The text comes from text_ or, when that is
 * empty, from a string resource looked up by text_id_ on each read. Setters that can change the
 * text's size call RelayoutOrRepaint, which relays out ancestors for auto-sized controls and
 * otherwise only repaints. MeasureText and PaintText both call SyncSingleLine, so single_line_
 * decides the single-line flag whatever the style or align attributes set. Markup attributes go
 * through a static table and fall through to the base's SetAttribute.
 */
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <type_traits>

#include "ui/core/attribute_table.h"
#include "ui/core/attribute_value.h"
#include "ui/core/box.h"
#include "ui/core/control.h"
#include "ui/markup/utf.h"
#include "ui/render/font.h"
#include "ui/render/render_context.h"
#include "ui/resources/global_resources.h"

namespace ui {

// Text over a base (Control or Box): a font from the global font table,
// format flags, a colour per state and a text padding.
template <typename Base>
class LabelTemplate : public Base {
 public:
  // The single-line bit in this default is overwritten from single_line_ by SyncSingleLine before
  // any measure or paint.
  static constexpr uint32_t kDefaultLabelStyle = kTextSingleLine | kTextNoClip | kTextEndEllipsis;

  // Only the Normal and Disabled colour names are set here. A base that is not a Box starts with
  // automatic width and height.
  LabelTemplate() {
    text_colors_[Control::Index(ControlState::Normal)] = GlobalResources::Instance().DefaultTextColorName();
    text_colors_[Control::Index(ControlState::Disabled)] =
        GlobalResources::Instance().DefaultDisabledTextColorName();
    if constexpr (!std::is_base_of_v<Box, Base>) {
      this->SetFixedWidth(kSizeAuto, false);
      this->SetFixedHeight(kSizeAuto, false);
    }
  }

  virtual std::u16string GetText() const {
    // The resource is looked up on every call, so the shown string follows the string table, but
    // any non-empty text_ hides the id.
    if (text_.empty() && !text_id_.empty()) return GlobalResources::Instance().LookupString(text_id_);
    return text_;
  }
  virtual std::string GetTextUtf8() const { return Utf16ToUtf8(GetText()); }
  virtual void SetText(std::u16string_view text) {
    // Unchanged text returns before any layout or repaint request.
    if (text_ == text) return;
    text_.assign(text);
    RelayoutOrRepaint();
  }
  virtual void SetTextUtf8(std::string_view text) { SetText(Utf8ToUtf16(text)); }
  virtual void SetTextId(std::u16string_view id) {
    if (text_id_ == id) return;
    text_id_.assign(id);
    RelayoutOrRepaint();
  }
  virtual void SetTextIdUtf8(std::string_view id) { SetTextId(Utf8ToUtf16(id)); }

  int GetFont() const { return font_; }
  void SetFont(int index) {
    font_ = index;
    this->Repaint();
  }
  uint32_t GetTextStyle() const { return text_style_; }
  void SetTextStyle(uint32_t style) {
    text_style_ = style;
    this->Repaint();
  }
  bool IsSingleLine() const { return single_line_; }
  void SetSingleLine(bool on) {
    if (single_line_ == on) return;
    single_line_ = on;
    this->Repaint();
  }
  bool IsLineLimit() const { return line_limit_; }
  UiRect GetTextPadding() const { return text_padding_; }
  void SetTextPadding(UiRect padding) {
    // The stored padding is the scaled one, so GetTextPadding returns scaled values, and passing
    // that result back in would scale it again.
    text_padding_ = GlobalResources::Instance().ScaleRect(padding);
    RelayoutOrRepaint();
  }
  const std::u16string& GetStateTextColor(ControlState state) const { return text_colors_[Control::Index(state)]; }
  void SetStateTextColor(ControlState state, std::u16string_view name) {
    text_colors_[Control::Index(state)].assign(name);
    // Any Hot colour, even an empty name, switches hot fading on; PaintText then draws the Hot
    // colour over the Normal one at hot_alpha_.
    if (state == ControlState::Hot) this->SetHotFade(true);
    this->Repaint();
  }

  void SetAttribute(std::u16string_view name, std::u16string_view value) override {
    // The label's own names are tried first; when Apply reports false the pair is passed on to the
    // base.
    if (!LabelAttributes().Apply(*this, name, value)) Base::SetAttribute(name, value);
  }
  void AppendAttributeNames(std::vector<std::u16string_view>* names) const override {
    LabelAttributes().AppendNames(names);
    Base::AppendAttributeNames(names);
  }

  UiSize MeasureText(UiSize available) override {
    // Measuring must see the same single-line flag that painting will use.
    SyncSingleLine();
    const std::u16string text = GetText();
    if (text.empty()) return {};
    IRenderContext* context = this->GetMeasureContext();
    if (!context) return {};
    const UiRect& pad = text_padding_;
    // Negative fixed widths are passed to the measure as 0.
    UiRect bounds = context->MeasureText(text, font_, text_style_, std::max(this->fixed_width_, 0));
    UiSize size{this->fixed_width_, this->fixed_height_};
    if (this->fixed_width_ == kSizeAuto) size.cx = bounds.Width() + pad.left + pad.right;
    if (this->fixed_height_ == kSizeAuto) {
      // Multi-line text wider than the room offered wraps to that width,
      // and is measured again when the room changes.
      if (!single_line_ && this->fixed_width_ == kSizeAuto && this->max_width_ == kSizeStretch) {
        // Example: an offered width of 208 with padding 4 on each side gives room 200; a 300-wide
        // first measurement is redone at 200 and remeasure_ is set. When the text already fits,
        // the first bounds stand.
        const int room = available.cx - pad.left - pad.right;
        if (room > 0 && bounds.Width() > room) {
          bounds = context->MeasureText(text, font_, text_style_, room);
          this->remeasure_ = true;
        }
        size.cx = bounds.Width() + pad.left + pad.right;
      }
      // A fixed height is returned unchanged; only an automatic one comes from the bounds plus top
      // and bottom padding.
      size.cy = bounds.Height() + pad.top + pad.bottom;
    }
    return size;
  }

  void PaintText(IRenderContext* render) override {
    const std::u16string text = GetText();
    if (text.empty()) return;
    SyncSingleLine();
    const UiRect rect = TextRect();
    ControlState s = this->state_;
    // Missing colours fall back: Pushed to Hot to Normal, and Disabled to Normal. Example: a
    // pushed label with neither a pushed nor a hot colour paints in the Normal colour.
    if (s == ControlState::Pushed && GetStateTextColor(s).empty()) s = ControlState::Hot;
    if (s == ControlState::Hot && GetStateTextColor(s).empty()) s = ControlState::Normal;
    if (s == ControlState::Disabled && GetStateTextColor(s).empty()) s = ControlState::Normal;

    const std::u16string& hot = GetStateTextColor(ControlState::Hot);
    // With fading on, Normal and Hot states both draw the Normal colour fully opaque and then the
    // Hot colour at hot_alpha_ on top; an alpha of 0 leaves only the Normal colour. The fallback
    // state s is not used on this path.
    if (this->IsHotFadeOn() && (this->state_ == ControlState::Normal || this->state_ == ControlState::Hot) &&
        !hot.empty()) {
      const std::u16string& normal = GetStateTextColor(ControlState::Normal);
      if (!normal.empty()) DrawTextIn(render, rect, text, normal, 255, line_limit_);
      if (this->hot_alpha_ >= 1) DrawTextIn(render, rect, text, hot, this->hot_alpha_, line_limit_);
      return;
    }
    DrawTextIn(render, rect, text, GetStateTextColor(s), 255, line_limit_);
  }

  bool HasHotState() override {
    // A hot text colour alone makes the control take a hot state, whatever the base answers.
    if (!GetStateTextColor(ControlState::Hot).empty()) return true;
    return Base::HasHotState();
  }

 protected:
  UiRect TextRect() const {
    // The padding shrinks the control's rect on each side.
    const UiRect& pos = this->rect_;
    return {pos.left + text_padding_.left, pos.top + text_padding_.top, pos.right - text_padding_.right,
            pos.bottom - text_padding_.bottom};
  }

  void DrawTextIn(IRenderContext* render, const UiRect& rect, const std::u16string& text,
                  const std::u16string& color_name, int alpha, bool line_limit) {
    if (color_name.empty()) return;
    const uint32_t color = GlobalResources::Instance().LookupColor(color_name);
    // A colour name that resolves to 0 draws nothing, just as an empty name does.
    if (color == 0) return;
    render->DrawText(rect, text, color, font_, text_style_, static_cast<uint8_t>(alpha), line_limit);
  }

  void SyncSingleLine() {
    if (single_line_) {
      text_style_ |= kTextSingleLine;
    } else {
      text_style_ &= ~kTextSingleLine;
    }
  }

  // Auto-sized controls may change size with their text, so their ancestors must lay them out
  // again; fixed-size ones only need a repaint.
  void RelayoutOrRepaint() {
    if (this->IsAutoSized()) {
      this->RequestAncestorLayout();
    } else {
      this->Repaint();
    }
  }

  // Words are looked for as substrings, so "vcenter" also contains "center".
  static const AttributeTable<LabelTemplate>& LabelAttributes() {
    using L = LabelTemplate;
    using V = std::u16string_view;
    // Built once per LabelTemplate instantiation and shared by all its objects. Each entry returns
    // whether the value text had the expected form; the setter still gets the parsed value when it
    // did not, e.g. font=abc passes ParseInt's result to SetFont and returns false.
    static const AttributeTable<LabelTemplate> table{
        {u"text", [](L& l, V v) { return l.SetText(v), true; }},
        {u"textid", [](L& l, V v) { return l.SetTextId(v), true; }},
        {u"font", [](L& l, V v) { return l.SetFont(ParseInt(v)), IsIntText(v); }},
        {u"normaltextcolor", [](L& l, V v) { return l.SetStateTextColor(ControlState::Normal, v), true; }},
        {u"hottextcolor", [](L& l, V v) { return l.SetStateTextColor(ControlState::Hot, v), true; }},
        {u"pushedtextcolor", [](L& l, V v) { return l.SetStateTextColor(ControlState::Pushed, v), true; }},
        {u"disabledtextcolor", [](L& l, V v) { return l.SetStateTextColor(ControlState::Disabled, v), true; }},
        {u"textpadding", [](L& l, V v) { return l.SetTextPadding(ParseFrame(v)), IsIntListText(v, 4); }},
        {u"align", [](L& l, V v) { return l.ApplyAlign(v), true; }},
        {u"endellipsis",
         [](L& l, V v) {
           // Only the style bit changes; nothing repaints here, so the change shows at the next
           // paint.
           ParseBool(v) ? l.text_style_ |= kTextEndEllipsis : l.text_style_ &= ~kTextEndEllipsis;
           return IsBoolText(v);
         }},
        {u"linelimit",
         [](L& l, V v) {
           const bool on = ParseBool(v);
           // Repaints only on an actual change.
           if (on != l.line_limit_) {
             l.line_limit_ = on;
             l.Repaint();
           }
           return IsBoolText(v);
         }},
        {u"singleline", [](L& l, V v) { return l.SetSingleLine(ParseBool(v)), IsBoolText(v); }},
    };
    return table;
  }

  // Words are checked in a fixed order, not in the order they appear in value, so a later check
  // can undo an earlier one. Example: "left vcenter" first clears centring, then the center and
  // vcenter checks set kTextCenter, kTextVCenter and the single-line bit.
  void ApplyAlign(std::u16string_view value) {
    auto has = [value](std::u16string_view word) { return value.find(word) != std::u16string_view::npos; };
    // Single-line bits changed here are replaced from single_line_ by SyncSingleLine at the next
    // measure or paint.
    uint32_t& s = text_style_;
    if (has(u"left")) s &= ~(kTextCenter | kTextRight | kTextVCenter | kTextSingleLine);
    if (has(u"center")) {
      s &= ~kTextRight;
      s |= kTextCenter;
    }
    if (has(u"right")) {
      s &= ~(kTextCenter | kTextVCenter | kTextSingleLine);
      s |= kTextRight;
    }
    if (has(u"top")) {
      s &= ~(kTextVCenter | kTextBottom);
      s |= kTextSingleLine;
    }
    if (has(u"vcenter")) {
      s &= ~kTextBottom;
      s |= kTextCenter | kTextVCenter | kTextSingleLine;
    }
    if (has(u"bottom")) {
      s &= ~kTextVCenter;
      s |= kTextBottom | kTextSingleLine;
    }
    this->Repaint();
  }

  // Index into the global font table.
  int font_ = 1;
  uint32_t text_style_ = kDefaultLabelStyle;
  // The source of the kTextSingleLine bit in text_style_.
  bool single_line_ = true;
  // Passed to DrawText on each paint.
  bool line_limit_ = false;
  UiRect text_padding_;
  std::u16string text_;
  std::u16string text_id_;
  // Colour names by control state, indexed through Control::Index.
  StateColors text_colors_;
};

using Label = LabelTemplate<Control>;
using LabelBox = LabelTemplate<Box>;

}  // namespace ui
