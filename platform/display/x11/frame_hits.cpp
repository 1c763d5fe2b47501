/*
 * Maps the layer's border and caption hit-test codes to what the X11 backend needs: a
 * _NET_WM_MOVERESIZE direction number and a pointer shape.
 */
#include "platform/display/x11/frame_hits.h"

#include "platform/display/display_ids.h"

namespace platform {

// _NET_WM_MOVERESIZE directions for the border and caption hit-test results.
int MoveResizeDirection(int hit) {
  switch (hit) {
    case kHtTopLeft: return 0;
    case kHtTop: return 1;
    case kHtTopRight: return 2;
    case kHtRight: return 3;
    case kHtBottomRight: return 4;
    case kHtBottom: return 5;
    case kHtBottomLeft: return 6;
    case kHtLeft: return 7;
    case kHtCaption: return 8;
    // Every other code, the client area included, gives -1.
    default: return -1;
  }
}

CursorKind CursorForHit(int hit) {
  switch (hit) {
    case kHtLeft: case kHtRight: return CursorKind::kSizeWE;
    case kHtTop: case kHtBottom: return CursorKind::kSizeNS;
    case kHtTopLeft: case kHtBottomRight: return CursorKind::kSizeNWSE;
    case kHtTopRight: case kHtBottomLeft: return CursorKind::kSizeNESW;
    // The caption and every other code keep the arrow.
    default: return CursorKind::kArrow;
  }
}

}  // namespace platform
