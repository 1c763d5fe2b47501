#pragma once

#include <cstdint>

namespace platform {

// Whether a key with this virtual-key number (shift 0x10, control 0x11, ...)
// was down when the key or mouse event being handled happened (the last input
// message the thread took from its queue), not as of events read since. UI
// thread only; false before any input.
bool IsKeyHeld(uint32_t virtual_key);

}  // namespace platform
