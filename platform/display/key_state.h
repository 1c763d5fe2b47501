#pragma once

#include <cstdint>

namespace platform {

// Whether a key with this virtual-key number (shift 0x10, control 0x11, ...)
// is down, as of the key events the display has read so far. UI thread only;
// false without a display server.
bool IsKeyHeld(uint32_t virtual_key);

}  // namespace platform
