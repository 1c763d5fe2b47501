#pragma once

#include "platform/display/native_window.h"

// What every backend's windows do by default, whatever the system below: the
// creation messages, and the defaults of DefDisplayProc that need nothing of the
// system (the close keys, the system commands the layer itself carries out, the
// context menu after a right click). Internal to platform/display.
namespace platform {

// kNcCreate then kCreate with a copy of the params; false when kCreate answered -1
// (the caller then destroys the window).
bool SendCreationMessages(WindowHandle window, const NativeWindowParams& params);

// The layer's default for the message; false (and nothing done) for messages
// whose default is the backend's own.
bool CommonDefault(WindowHandle window, uint32_t message, WParam wparam, LParam lparam, LResult* result);

}  // namespace platform
