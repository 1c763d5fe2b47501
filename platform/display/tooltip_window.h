#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/geometry.h"
#include "platform/messages/window_messages.h"

namespace platform {

// The tooltip of a window: a small borderless window that shows one text beside
// the pointer, above every other window, without taking the focus. Its window is
// made on first use and destroyed with this object (or with its owner).
class TooltipWindow {
 public:
  explicit TooltipWindow(WindowHandle owner);
  ~TooltipWindow();
  TooltipWindow(const TooltipWindow&) = delete;
  TooltipWindow& operator=(const TooltipWindow&) = delete;

  // How long the pointer rests before the tip shows, in milliseconds.
  uint32_t InitialDelay() const { return 500; }
  // Widest line in pixels before the text wraps; 0 or less: no wrapping.
  void SetMaxTipWidth(int width) { max_width_ = width; }
  // The text (UTF-8) and the owner-client rectangle of the tool it describes.
  void UpdateTool(const std::string& text, const Rect& tool_rect);
  // Shows the tip below the pointer (kept on the pointer's monitor), or hides it.
  void Activate(bool active);

  bool visible() const;
  // Where the tip shows on the screen; empty while it is hidden.
  Rect ScreenRect() const;
  const std::string& text() const { return text_; }

  // The system's side of the tip (tooltip_native.h; in the backend's folder).
  class Native;

 private:
  std::unique_ptr<Native> native_;
  std::string text_;
  Rect tool_rect_;
  int max_width_ = 0;
};

}  // namespace platform
