#pragma once

#include <string>

// Text shared with other programs through the display: the clipboard that cut,
// copy and paste use, and, where the system has one, the text selected last.
// UI thread only; all answer false / empty without a display server.
namespace platform {

// Makes this program the clipboard's owner with this UTF-8 text; other
// programs receive it until someone else takes the clipboard.
bool SetClipboardText(const std::string& utf8);
// The clipboard's text as UTF-8: our own when we own it, otherwise asked of
// its owner, waiting at most timeout_ms. Empty when nobody owns it, the owner
// has no text or does not answer in time.
std::string GetClipboardText(int timeout_ms = 1000);

// Offers the text the user selected last to other programs, where the system
// shares selections apart from the clipboard (false where it has no such
// notion, or without a display server).
bool OfferSelectedText(const std::string& utf8);

}  // namespace platform
