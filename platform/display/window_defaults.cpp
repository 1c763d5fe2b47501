/*
 * Carries out the window creation sequence and those defaults of the default window procedure that
 * need nothing of the system. SendCreationMessages sends the two creation messages in order.
 * CommonDefault answers the hit test, the close keys, the system commands, the right-click menu
 * and the frame messages, and leaves every other message to the backend.
 */
#include "platform/display/window_defaults.h"

namespace platform {

bool SendCreationMessages(WindowHandle window, const NativeWindowParams& params) {
  // Both messages get a pointer to the same local copy, so a procedure may read or change it
  // without touching the caller's params.
  NativeWindowParams copy = params;
  SendMessage(window, kNcCreate, 0, reinterpret_cast<LParam>(&copy));
  return SendMessage(window, kCreate, 0, reinterpret_cast<LParam>(&copy)) != -1;
}

bool CommonDefault(WindowHandle window, uint32_t message, WParam wparam, LParam lparam, LResult* result) {
  *result = 0;
  switch (message) {
    case kNcHitTest:
      *result = kHtClient;
      return true;
    case kSysKeyDown:
      if (wparam == kVkF4) PostMessage(window, kSysCommand, kScClose, 0);
      return true;
    case kSysCommand:
      // The low four bits are masked off before the command is matched.
      switch (wparam & 0xFFF0) {
        case kScClose: SendMessage(window, kClose, 0, 0); return true;
        case kScMinimize: ShowWindow(window, kSwMinimize); return true;
        case kScMaximize: ShowWindow(window, kSwShowMaximized); return true;
        case kScRestore: ShowWindow(window, kSwRestore); return true;
        default: return false;
      }
    case kRButtonUp: {
      // As on the desktop: a right click not taken by the window asks for its menu.
      Point point{PointParamX(lparam), PointParamY(lparam)};
      ClientToScreen(window, &point);
      SendMessage(window, kContextMenu, window, MakePointParam(point.x, point.y));
      return true;
    }
    case kNcCalcSize:
    case kNcPaint:
    case kGetMinMaxInfo:
      return true;
    default:
      return false;
  }
}

}  // namespace platform
