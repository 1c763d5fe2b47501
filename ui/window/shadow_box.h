#pragma once

#include "ui/core/box.h"

namespace ui {

// The box a skinned window wraps its content in: a free layout whose padding
// is the shadow margins, with the shadow picture as its background.
class ShadowBox : public Box {
 public:
  ShadowBox() : Box(nullptr) {}
};

}  // namespace ui
