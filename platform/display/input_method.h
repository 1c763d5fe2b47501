#pragma once

#include <cstddef>
#include <string>

#include "platform/geometry.h"
#include "platform/messages/window_messages.h"

namespace platform {

// Where the caret of the text being typed into the window is, in client
// pixels. An input method composes there: its composition string and its
// candidate list follow the caret (also when the window moves). Call it
// whenever the caret may have moved; cheap when nothing changed. False for a
// handle that is not a window of this thread.
bool SetInputCaret(WindowHandle window, const Rect& caret);

// What an input method is composing for the window when the window shows the
// composition itself: the text not yet committed and the caret in it (UTF-16
// units). Between kImeStartComposition and kImeEndComposition, kImeComposition
// says that it changed. Empty when nothing is being composed or the input
// method shows the composition in a window of its own.
struct InputComposition {
  std::u16string text;
  size_t caret = 0;
};
// False for a handle that is not a window of this thread.
bool GetInputComposition(WindowHandle window, InputComposition* composition);

}  // namespace platform
