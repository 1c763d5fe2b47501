#pragma once

#include "platform/display/x11/x_connection.h"

// What the border and caption hit-test results mean to the display: the
// _NET_WM_MOVERESIZE direction (-1 for none) and the pointer shape over them.
namespace platform {

int MoveResizeDirection(int hit);
CursorKind CursorForHit(int hit);

}  // namespace platform
