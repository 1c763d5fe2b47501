/*
 * Answers held keys from the message queue's key state as of the last input message taken.
 */
#include "platform/display/key_state.h"

#include "platform/messages/window_messages.h"

namespace platform {

bool IsKeyHeld(uint32_t virtual_key) { return IsKeyDownAsOfInput(virtual_key); }

}  // namespace platform
