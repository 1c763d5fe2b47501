/*
 * Lets a check box act as one member of a named group kept by its window: the window's group lists
 * hold the members, and selecting one member deselects the others. A member joins its group when
 * SetOwner runs with init set, moves when SetGroup changes the name, and leaves in the destructor.
 * Activate sends a click and then selects, so a click never deselects. Other members are reached
 * through dynamic_cast to either OptionTemplate instantiation; other controls in a group list are
 * skipped.
 */
#pragma once

#include <vector>

#include "ui/controls/check_box.h"

namespace ui {

// A check box in a group of its window: selecting one deselects the others.
// Clicking only ever selects.
template <typename Base>
class OptionTemplate : public CheckBoxTemplate<Base> {
 public:
  ~OptionTemplate() override {
    // Leaves the group list so the window no longer lists this object.
    if (this->window_ && !group_.empty()) this->window_->RemoveOptionGroup(group_, this);
  }

  void SetOwner(WindowHost* window, Box* parent, bool init) override {
    CheckBoxTemplate<Base>::SetOwner(window, parent, init);
    // Registers only on initialisation, and only with a parent, a window and a non-empty group.
    if (init && parent && window && !group_.empty()) window->AddOptionGroup(group_, this);
  }

  const std::u16string& GetGroup() const { return group_; }

  void SetGroup(std::u16string_view group) {
    if (group == group_) return;
    if (this->window_ && !group_.empty()) this->window_->RemoveOptionGroup(group_, this);
    group_.assign(group);
    if (this->window_ && !group_.empty()) this->window_->AddOptionGroup(group_, this);
    // Re-applies the current selection inside the new group: a selected option deselects the
    // others there, and an unselected one sends kUnSelect.
    SetSelected(this->selected_, true);
  }

  // Stores the value even when unchanged, so that re-selecting re-announces.
  void SetSelected(bool selected, bool raise_event = true) override {
    this->selected_ = selected;
    if (this->window_) {
      // Handlers notified below may destroy this control; once the weak flag expires nothing
      // further is touched.
      std::weak_ptr<nbase::WeakFlag> alive = this->GetWeakFlag();
      if (selected) {
        if (!group_.empty()) {
          if (const std::vector<Control*>* members = this->window_->GetOptionGroup(group_)) {
            const std::vector<Control*> others = *members;  // members may change while they hear of it
            for (Control* other : others) {
              if (other == this) continue;
              if (auto* option = dynamic_cast<OptionTemplate<Control>*>(other)) {
                // raise_event is passed on, but kUnSelect is sent whatever its value.
                option->SetSelected(false, raise_event);
              } else if (auto* option_box = dynamic_cast<OptionTemplate<Box>*>(other)) {
                option_box->SetSelected(false, raise_event);
              }
              if (alive.expired()) return;
            }
          }
        }
        if (raise_event) this->window_->SendNotify(this, EventType::kSelect);
      } else {
        this->window_->SendNotify(this, EventType::kUnSelect);
      }
      if (alive.expired()) return;
    }
    this->Repaint();
  }

  void Activate() override {
    if (!this->IsActivatable() || !this->window_) return;
    std::weak_ptr<nbase::WeakFlag> alive = this->GetWeakFlag();
    // The click handler may destroy the control, so selecting happens only if it survived.
    this->window_->SendNotify(this, EventType::kClick);
    if (alive.expired()) return;
    SetSelected(true, true);
  }

  void SetAttribute(std::u16string_view name, std::u16string_view value) override {
    if (!OptionAttributes().Apply(*this, name, value)) CheckBoxTemplate<Base>::SetAttribute(name, value);
  }
  void AppendAttributeNames(std::vector<std::u16string_view>* names) const override {
    OptionAttributes().AppendNames(names);
    CheckBoxTemplate<Base>::AppendAttributeNames(names);
  }

 private:
  static const AttributeTable<OptionTemplate>& OptionAttributes() {
    static const AttributeTable<OptionTemplate> table{
        {u"group", [](OptionTemplate& o, std::u16string_view v) { return o.SetGroup(v), true; }},
    };
    return table;
  }

  std::u16string group_;
};

using Option = OptionTemplate<Control>;
using OptionBox = OptionTemplate<Box>;

}  // namespace ui
