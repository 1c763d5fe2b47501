#pragma once

#include <map>
#include <string>
#include <string_view>

namespace ui {

class Control;

// The named controls of one window: the last control registered under a name
// wins. Pointers are non-owning and are forgotten before their control dies.
class ControlNames {
 public:
  // Notes every named control of the subtree under `control`.
  void Register(Control* control);
  // Forgets every name under which `control` is noted.
  void Forget(Control* control);
  // Null when no control has that name.
  Control* Find(std::u16string_view name) const;
  void Clear() { names_.clear(); }

 private:
  std::map<std::u16string, Control*, std::less<>> names_;
};

}  // namespace ui
