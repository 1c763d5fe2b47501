#pragma once

#include <X11/Xlib.h>

#include <string>

#include "platform/display/clipboard.h"
#include "platform/display/x11/x_connection.h"

// The selections this thread owns and the requests for others': one unmapped
// window per connection that owns CLIPBOARD and PRIMARY and receives the
// answers of other owners. Internal to platform/display.
namespace platform {

// The X selections: CLIPBOARD, and PRIMARY (the text selected last).
enum class ClipboardKind { kClipboard, kPrimary };

class XClipboard {
 public:
  // The calling thread's clipboard; null without an X server.
  static XClipboard* ForCurrentThread();
  // Serves an event addressed to a clipboard window (requests for our text,
  // loss of ownership). False for any other event.
  static bool HandleEvent(XConnection* connection, const XEvent& ev);

  bool SetText(ClipboardKind kind, const std::string& utf8);
  std::string GetText(ClipboardKind kind, int timeout_ms);

 private:
  explicit XClipboard(XConnection* connection);
  Atom SelectionAtom(ClipboardKind kind);
  void AnswerRequest(const XSelectionRequestEvent& request);
  std::string* Owned(Atom selection);

  XConnection* connection_;
  ::Window window_ = 0;
  bool owns_clipboard_ = false;
  bool owns_primary_ = false;
  std::string clipboard_text_;
  std::string primary_text_;
};

}  // namespace platform
