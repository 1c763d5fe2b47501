#pragma once

#include <memory>
#include <string>

#include "platform/display/tooltip_window.h"

namespace platform {

// The system's side of a tooltip: its window, how it is drawn and placed
// (tooltip_window.cpp of the backend's folder). Internal to platform/display.
class TooltipWindow::Native {
 public:
  static std::unique_ptr<Native> Create(WindowHandle owner);
  virtual ~Native() = default;

  // Shows the text below the pointer (kept on the pointer's monitor); the tool's
  // rectangle (owner client) stands in where the pointer cannot be read.
  virtual void Show(const std::string& text, const Rect& tool_rect, int max_width) = 0;
  virtual void Hide() = 0;
  virtual bool visible() const = 0;
  // Empty while hidden.
  virtual Rect ScreenRect() const = 0;
};

}  // namespace platform
