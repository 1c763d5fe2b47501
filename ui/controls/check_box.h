/*
 * Template that adds a selected flag to a button over any base control type. Activation toggles
 * the flag, and each change notifies the window and repaints. While the flag is set, painting of
 * colours, pictures and text switches to the selected sets. Attribute names are looked up in this
 * class's static table first and fall back to the button's.
 */
#pragma once

#include "ui/controls/button.h"

namespace ui {

// A button with a selected state that toggles on each activation. While
// selected, its state colours and pictures are replaced by the selected sets.
template <typename Base>
class CheckBoxTemplate : public ButtonTemplate<Base> {
 public:
  bool IsSelected() const { return selected_; }

  // Setting the current value again does nothing and raises no event. The weak flag is taken
  // before SendNotify because a handler may destroy this control; in that case the method returns
  // without touching members.
  virtual void SetSelected(bool selected, bool raise_event = true) {
    if (selected_ == selected) return;
    selected_ = selected;
    if (this->window_ && raise_event) {
      std::weak_ptr<nbase::WeakFlag> alive = this->GetWeakFlag();
      this->window_->SendNotify(this, selected ? EventType::kSelect : EventType::kUnSelect);
      if (alive.expired()) return;
    }
    this->Repaint();
  }

  void Activate() override {
    // A control that cannot be activated keeps its state; otherwise activation flips the state and
    // raises an event.
    if (!this->IsActivatable()) return;
    SetSelected(!selected_, true);
  }

  const std::u16string& GetSelectedTextColor() const { return selected_text_color_; }
  const std::u16string& GetSelectedStateColor(ControlState s) const { return selected_colors_[Control::Index(s)]; }
  const ControlImage& GetSelectedStateImage(ControlState s) const { return selected_images_[Control::Index(s)]; }

  void SetAttribute(std::u16string_view name, std::u16string_view value) override {
    if (!CheckBoxAttributes().Apply(*this, name, value)) ButtonTemplate<Base>::SetAttribute(name, value);
  }
  void AppendAttributeNames(std::vector<std::u16string_view>* names) const override {
    CheckBoxAttributes().AppendNames(names);
    ButtonTemplate<Base>::AppendAttributeNames(names);
  }

  void PaintStateColors(IRenderContext* render) override {
    selected_ ? this->PaintStateColorsOf(render, selected_colors_) : ButtonTemplate<Base>::PaintStateColors(render);
  }

  void PaintStateImages(IRenderContext* render) override {
    if (!selected_) return ButtonTemplate<Base>::PaintStateImages(render);
    this->PaintStateImagesOf(render, selected_images_);
    this->PaintStateImagesOf(render, selected_fore_images_);
  }

  void PaintText(IRenderContext* render) override {
    if (!selected_) return ButtonTemplate<Base>::PaintText(render);
    const std::u16string text = this->GetText();
    if (text.empty()) return;
    this->SyncSingleLine();
    // Without its own selected text colour the normal state colour is used, and a disabled control
    // uses the disabled colour in either case.
    std::u16string color = selected_text_color_.empty() ? this->GetStateTextColor(ControlState::Normal)
                                                        : selected_text_color_;
    if (this->state_ == ControlState::Disabled) color = this->GetStateTextColor(ControlState::Disabled);
    this->DrawTextIn(render, this->TextRect(), text, color, 255, false);
  }

  bool HasHotState() override {
    // A selected hot colour alone is enough to report a hot state, even while the box is not
    // selected.
    if (!selected_colors_[Control::Index(ControlState::Hot)].empty()) return true;
    return ButtonTemplate<Base>::HasHotState();
  }

  ControlImage* SizingImage() override {
    // The button's own pictures give the size first; the selected pictures are consulted only when
    // the button yields none.
    if (ControlImage* image = ButtonTemplate<Base>::SizingImage()) return image;
    return this->FirstStateImageWithFile(selected_images_);
  }

 protected:
  static const AttributeTable<CheckBoxTemplate>& CheckBoxAttributes() {
    using K = CheckBoxTemplate;
    using V = std::u16string_view;
    // "selected<state>image", "selectedfore<state>image" and "selected<state>color".
#define LUMORA_SELECTED_STATE_ATTRIBUTES(state, index)                                           \
  {u"selected" state "image", [](K& k, V v) { return k.SetSelectedPart(k.selected_images_[index], v); }}, \
  {u"selectedfore" state "image",                                                                 \
   [](K& k, V v) { return k.SetSelectedPart(k.selected_fore_images_[index], v); }},                 \
  {u"selected" state "color", [](K& k, V v) { return k.SetSelectedPart(k.selected_colors_[index], v); }}
    // Each macro line expands to three entries for one state index, 0 to 3 for normal, hot, pushed
    // and disabled, giving twelve state entries beside the two below. For "selected" the comma
    // operator first calls SetSelected with ParseBool's result, raising an event, then returns
    // IsBoolText(v), so text that is not a boolean yields false after the state has already been
    // set.
    static const AttributeTable<CheckBoxTemplate> table{
        LUMORA_SELECTED_STATE_ATTRIBUTES("normal", 0),
        LUMORA_SELECTED_STATE_ATTRIBUTES("hot", 1),
        LUMORA_SELECTED_STATE_ATTRIBUTES("pushed", 2),
        LUMORA_SELECTED_STATE_ATTRIBUTES("disabled", 3),
        {u"selected", [](K& k, V v) { return k.SetSelected(ParseBool(v), true), IsBoolText(v); }},
        {u"selectedtextcolor", [](K& k, V v) { return k.SetSelectedPart(k.selected_text_color_, v); }},
    };
#undef LUMORA_SELECTED_STATE_ATTRIBUTES
    return table;
  }
  // Both overloads store the raw value, repaint and return true, so a matched name always counts
  // as handled.
  bool SetSelectedPart(ControlImage& image, std::u16string_view value) {
    image.SetImageString(value);
    this->Repaint();
    return true;
  }
  bool SetSelectedPart(std::u16string& color, std::u16string_view value) {
    color.assign(value);
    this->Repaint();
    return true;
  }

  bool selected_ = false;
  std::u16string selected_text_color_;
  StateColors selected_colors_;
  StateImages selected_images_;
  StateImages selected_fore_images_;
};

using CheckBox = CheckBoxTemplate<Control>;
using CheckBoxBox = CheckBoxTemplate<Box>;

}  // namespace ui
