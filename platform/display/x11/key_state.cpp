/*
 * Asks the current thread's X event source whether a virtual key is held; false when the thread
 * has none.
 */
#include "platform/display/key_state.h"

#include "platform/display/x11/x_event_source.h"

namespace platform {

bool IsKeyHeld(uint32_t virtual_key) {
  XEventSource* source = XEventSource::ForCurrentThread();
  return source && source->IsVirtualKeyDown(virtual_key);
}

}  // namespace platform
