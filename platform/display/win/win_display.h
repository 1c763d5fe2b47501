#pragma once

#include "platform/display/win/win_api.h"

#include <memory>
#include <unordered_map>

#include "platform/display/native_window.h"
#include "platform/display/win/win_window.h"

// The windows of one UI thread and the translation of the system's messages into
// messages of the thread's queue. Registered with the queue as its native source:
// every look at the queue first takes the thread's native messages
// (PeekMessageW/DispatchMessageW), and the native window procedure hands them to
// the window's procedure, input in arrival order through the queue, what the
// system needs an answer for at once directly. Internal to platform/display.
namespace platform {

class WinDisplay {
 public:
  // The calling thread's display, made on first use.
  static WinDisplay* ForCurrentThread();

  ~WinDisplay();
  WinDisplay(const WinDisplay&) = delete;
  WinDisplay& operator=(const WinDisplay&) = delete;

  WindowHandle Create(WindowProcedure procedure, void* user_data, const NativeWindowParams& params);
  // The live window of this thread behind a handle; null otherwise. Windows whose
  // handles the queue has destroyed are released first.
  WinWindow* Find(WindowHandle window);
  HWND HwndOf(WindowHandle window);
  // The handle of one of this thread's windows; 0 for other windows and null.
  WindowHandle HandleOf(HWND hwnd) const;

  // Takes every pending native message and dispatches it.
  void Drain();
  // While a dialog of the system's runs its own modal loop, that loop takes the
  // native messages (its keys go through its dialog handling); the queue then
  // leaves them to it. Nests.
  void PauseDrain() { ++paused_; }
  void ResumeDrain() { --paused_; }

 private:
  WinDisplay();
  static void DrainThunk(void* context);
  static LRESULT CALLBACK NativeProcedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

  void ReleaseDestroyed();
  // The system's message for w, as the window's procedure gets it (win_message_translation.cpp).
  LRESULT Translate(WinWindow* w, UINT message, WPARAM wparam, LPARAM lparam);
  // A key or mouse message into the queue, with the keys held as of the native message.
  void PostInput(WinWindow* w, uint32_t message, WParam wparam, LParam lparam);
  // The procedure's limits over the given ones (kGetMinMaxInfo); a fixed window's
  // tracking sizes are its size.
  MinMaxInfo AskLimits(WinWindow* w, MinMaxInfo info);
  LRESULT LimitsOf(WinWindow* w, MINMAXINFO* native);

  // Moving and sizing from the caption and the borders, under the window's
  // capture and without a modal loop of the system's (win_window_drag.cpp).
  void StartDrag(WinWindow* w, int hit);
  void ContinueDrag();
  void EndDrag();
  bool Dragging(const WinWindow* w) const { return drag_.window != 0 && drag_.window == w->handle(); }
  // The native window gone (its owner's destruction, or ours): the handle goes too.
  void Forget(WinWindow* w);

  std::unordered_map<WindowHandle, std::unique_ptr<WinWindow>> windows_;
  std::unordered_map<HWND, WinWindow*> by_hwnd_;
  struct Drag {
    WindowHandle window = 0;
    int hit = 0;
    Point start;  // screen pixels
    Rect start_rect;
    MinMaxInfo limits{};
  };

  Drag drag_;
  bool draining_ = false;
  int paused_ = 0;
  bool releasing_ = false;
};

}  // namespace platform
