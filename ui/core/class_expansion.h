#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ui {

// Guards the expansion of one control's "class" attributes. A class whose
// attributes name it again, directly or through other classes, would expand
// forever, and classes that each name several others can fan out without end;
// both come from skins, which are input. Such a class is not applied and is
// remembered as the control's broken class.
class ClassExpansion {
 public:
  // Classes applied, nested ones included, for one "class" attribute written
  // on the control.
  static constexpr int kMaxExpansions = 100;

  // Holds one class open while its attributes are applied.
  class Scope {
   public:
    Scope(ClassExpansion& expansion, std::u16string_view name);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
    // False when the class must not be applied (it is then the broken class).
    bool entered() const { return entered_; }

   private:
    ClassExpansion& expansion_;
    bool entered_;
  };

  // The first class that was refused; empty when none was.
  const std::u16string& broken_class() const { return broken_; }

 private:
  bool Enter(std::u16string_view name);

  // Names of the classes being applied, outermost first; they point into
  // attribute texts that outlive the expansion.
  std::vector<std::u16string_view> open_;
  int expansions_ = 0;
  std::u16string broken_;
};

}  // namespace ui
