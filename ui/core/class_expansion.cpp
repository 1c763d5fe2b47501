/*
 * Guards class expansion by refusing a class that is already open or that would go past the
 * expansion budget, and records the first class refused. Scope opens a class and closes it again
 * when it is destroyed.
 */
#include "ui/core/class_expansion.h"

#include <algorithm>

namespace ui {

ClassExpansion::Scope::Scope(ClassExpansion& expansion, std::u16string_view name)
    : expansion_(expansion), entered_(expansion.Enter(name)) {}

ClassExpansion::Scope::~Scope() {
  if (entered_) expansion_.open_.pop_back();
}

bool ClassExpansion::Enter(std::u16string_view name) {
  // An empty stack means a new class attribute on the control, so the budget starts again; nested
  // classes all count against the same budget.
  if (open_.empty()) expansions_ = 0;
  const bool loops = std::find(open_.begin(), open_.end(), name) != open_.end();
  if (loops || ++expansions_ > kMaxExpansions) {
    if (broken_.empty()) broken_.assign(name);
    return false;
  }
  open_.push_back(name);
  return true;
}

}  // namespace ui
