#include "platform/display/input_method.h"

#include "platform/display/win/win_api.h"

#include <imm.h>

#include "platform/display/win/ime_placement.h"
#include "platform/display/win/win_display.h"

// The input method through IMM32. The system's input method shows the
// composition in a window of its own, placed in client pixels, so it goes with
// the window when it moves; the caret is placed again whenever a composition
// starts, as input methods may reset it between compositions.
namespace platform {

void PlaceImeWindows(HWND hwnd, const Rect& caret) {
  HIMC context = ::ImmGetContext(hwnd);
  if (!context) return;  // no input method for this window
  COMPOSITIONFORM composition{};
  composition.dwStyle = CFS_POINT;
  composition.ptCurrentPos = {caret.left, caret.top};
  ::ImmSetCompositionWindow(context, &composition);
  CANDIDATEFORM candidates{};
  candidates.dwIndex = 0;
  candidates.dwStyle = CFS_EXCLUDE;
  candidates.ptCurrentPos = {caret.left, caret.bottom};
  candidates.rcArea = {caret.left, caret.top, caret.right, caret.bottom};
  ::ImmSetCandidateWindow(context, &candidates);
  ::ImmReleaseContext(hwnd, context);
}

bool SetInputCaret(WindowHandle window, const Rect& caret) {
  WinWindow* w = WinDisplay::ForCurrentThread()->Find(window);
  if (!w) return false;
  if (w->SetInputCaret(caret)) PlaceImeWindows(w->hwnd(), caret);
  return true;
}

bool GetInputComposition(WindowHandle window, InputComposition* composition) {
  if (!composition || !WinDisplay::ForCurrentThread()->Find(window)) return false;
  // The composition shows in the input method's own window: none for the field to draw.
  *composition = {};
  return true;
}

}  // namespace platform
