#pragma once

#include "platform/display/win/win_api.h"

#include "platform/geometry.h"

namespace platform {

// Puts the input method's composition window at the caret (client pixels) of
// the window, and its candidate list beside it, clear of the caret's line.
// Internal to platform/display.
void PlaceImeWindows(HWND hwnd, const Rect& caret);

}  // namespace platform
