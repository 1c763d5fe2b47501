/*
 * Keeps a name-to-control map for one window. Register walks a subtree and notes each named
 * control, with a later one overwriting an earlier entry, and Forget scans the whole map to drop
 * every entry that points at a control.
 */
#include "ui/core/control_names.h"

#include <iterator>

#include "ui/core/control.h"

namespace ui {

void ControlNames::Register(Control* control) {
  control->VisitControls(
      [](Control* c, void* data) -> Control* {
        if (!c->GetName().empty()) (*static_cast<decltype(names_)*>(data))[c->GetName()] = c;
        return nullptr;
      },
      &names_, 0);
}

void ControlNames::Forget(Control* control) {
  for (auto it = names_.begin(); it != names_.end();) {
    it = it->second == control ? names_.erase(it) : std::next(it);
  }
}

Control* ControlNames::Find(std::u16string_view name) const {
  auto it = names_.find(name);
  return it == names_.end() ? nullptr : it->second;
}

}  // namespace ui
