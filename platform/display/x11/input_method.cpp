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
  // A caret in the focused window is a field waiting for text: its input
  // context is made now, so the input method's own keys (the one that turns it
  // on) reach it. Not before the window's first frame, which opening the input
  // method (tens of milliseconds with the locale's compose tables) would delay.
  if (source->focus() == window && w->has_shown_pixels() && !w->input_context()) source->OpenInputContext(w);
  return true;
}

bool GetInputComposition(WindowHandle window, InputComposition* composition) {
  XEventSource* source = XEventSource::ForCurrentThread();
  XWindow* w = source ? source->Find(window) : nullptr;
  if (!w || !composition) return false;
  const XInputContext* context = w->input_context_object();
  *composition = context ? context->composition() : InputComposition{};
  return true;
}

}  // namespace platform
