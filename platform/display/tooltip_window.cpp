/*
 * Keeps the tip's text, tool rectangle and wrap width here and hands them to the backend's Native
 * object, which owns the window and does the showing, hiding and placing.
 */
#include "platform/display/tooltip_window.h"

#include "platform/display/tooltip_native.h"

namespace platform {

TooltipWindow::TooltipWindow(WindowHandle owner) : native_(Native::Create(owner)) {}

TooltipWindow::~TooltipWindow() = default;

void TooltipWindow::UpdateTool(const std::string& text, const Rect& tool_rect) {
  text_ = text;
  tool_rect_ = tool_rect;
  // Only a tip already showing is shown again, so the new text and place take effect at once; a
  // hidden tip stays hidden until Activate(true).
  if (visible()) Activate(true);
}

bool TooltipWindow::visible() const { return native_->visible(); }

Rect TooltipWindow::ScreenRect() const { return native_->ScreenRect(); }

void TooltipWindow::Activate(bool active) {
  // Empty text hides the tip even when asked to show it.
  if (!active || text_.empty()) {
    native_->Hide();
    return;
  }
  native_->Show(text_, tool_rect_, max_width_);
}

}  // namespace platform
