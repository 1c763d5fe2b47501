/*
 * Maps the program's message-box type bits onto a system message box and maps its answer back to
 * the program's ids. Only the retry/cancel button set, plain OK and the error icon are told apart.
 * The box runs in a SystemModal scope, and a quit reported there answers as cancel.
 */
#include "platform/display/message_box.h"

#include "platform/display/win/system_modal.h"
#include "platform/display/win/win_display.h"
#include "platform/win/wide_text.h"

namespace platform {

int MessageBox(WindowHandle owner, const std::string& text, const std::string& caption, uint32_t type) {
  // The low nibble picks the buttons and the next nibble the icon; any button value other than
  // kMbRetryCancel gives an OK box.
  const bool retry_cancel = (type & 0x0F) == kMbRetryCancel;
  const UINT native_type = (retry_cancel ? MB_RETRYCANCEL : MB_OK) |
                           ((type & 0xF0) == kMbIconError ? MB_ICONERROR : 0) | MB_SETFOREGROUND;
  const int cancel_result = retry_cancel ? kIdCancel : kIdOk;
  const HWND owner_hwnd = owner ? WinDisplay::ForCurrentThread()->HwndOf(owner) : nullptr;
  int answer = 0;
  {
    SystemModal modal;
    answer = ::MessageBoxW(owner_hwnd, win::Wide(text).c_str(), win::Wide(caption).c_str(), native_type);
    if (modal.quit()) return cancel_result;
  }
  switch (answer) {
    case IDRETRY:
      return retry_cancel ? kIdRetry : cancel_result;
    case IDOK:
      return retry_cancel ? cancel_result : kIdOk;
    case IDCANCEL:
      // Closing a box with only OK answers OK (some systems say Cancel).
      return cancel_result;
    default:
      // MessageBoxW returns 0 when it fails.
      return 0;  // no box could be shown
  }
}

}  // namespace platform
