#include "platform/display/input_method.h"

#include "platform/display/x11/x_event_source.h"

namespace platform {

bool SetInputCaret(WindowHandle window, const Rect& caret) {
  XEventSource* source = XEventSource::ForCurrentThread();
  XWindow* w = source ? source->Find(window) : nullptr;
  if (!w) return false;
  // The input method's spot is the caret's foot: the composition sits on the
  // line, the candidates below it.
  w->SetInputSpot({caret.left, caret.bottom});
  return true;
}

}  // namespace platform
