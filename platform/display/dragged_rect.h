#pragma once

#include "platform/display/native_window.h"

// Where a window goes while the pointer drags its caption or a border, for the
// backends that move and size windows themselves. Internal to platform/display.
namespace platform {

// The window's rectangle after the pointer moved by (dx, dy) from where the drag
// on hit (kHtCaption or a border, kHtLeft..kHtBottomRight) began; a border keeps
// the size within the limits' tracking sizes (0: no maximum).
Rect DraggedRect(const Rect& start, int hit, int dx, int dy, const MinMaxInfo& limits);

}  // namespace platform
