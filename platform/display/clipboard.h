#pragma once

#include <cstdint>
#include <string>

// Text shared with other programs through the display: the clipboard that cut,
// copy and paste use, and the primary selection (the text last selected).
// UI thread only; both answer false / empty without a display server.
namespace platform {

enum class ClipboardKind { kClipboard, kPrimary };

// Makes this program the owner of the selection with this UTF-8 text; other
// programs receive it until someone else takes the selection.
bool SetClipboardText(ClipboardKind kind, const std::string& utf8);
// The selection's text as UTF-8: our own when we own it, otherwise asked of
// its owner, waiting at most timeout_ms. Empty when nobody owns it, the owner
// has no text or does not answer in time.
std::string GetClipboardText(ClipboardKind kind, int timeout_ms = 1000);

}  // namespace platform
