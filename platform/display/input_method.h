#pragma once

#include "platform/geometry.h"
#include "platform/messages/window_messages.h"

namespace platform {

// Where the caret of the text being typed into the window is, in client
// pixels. An input method composes there: its composition string and its
// candidate list follow the caret (also when the window moves). Call it
// whenever the caret may have moved; cheap when nothing changed. False for a
// handle that is not a window of this thread.
bool SetInputCaret(WindowHandle window, const Rect& caret);

}  // namespace platform
