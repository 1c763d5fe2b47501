/*
 * Owns and reads the X selections CLIPBOARD and PRIMARY for the calling thread through a hidden
 * InputOnly window. SetText claims a selection and keeps its UTF-8 text. The event loop passes
 * events to HandleEvent, which serves other clients' SelectionRequests through AnswerRequest and
 * drops the kept text on SelectionClear. GetText returns the kept text while this window still
 * owns the selection. Otherwise it asks the owner for UTF8_STRING and then STRING, waiting only
 * for the matching SelectionNotify. There is one XClipboard per thread, and it is rebuilt whenever
 * the thread's connection changes.
 */
#include "platform/display/x11/x_clipboard.h"

#include <X11/Xatom.h>
#include <poll.h>

#include <chrono>
#include <memory>


namespace platform {
namespace {

// The clipboard is tied to the connection it was made for. HandleEvent ignores events from any
// other connection.
thread_local std::unique_ptr<XClipboard> t_clipboard;
thread_local XConnection* t_clipboard_connection = nullptr;

// ISO 8859-1 for requesters that only take STRING; other characters become "?".
std::string Utf8ToLatin1(const std::string& utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      ++i;
    } else if ((c & 0xE0) == 0xC0 && i + 1 < utf8.size() && c <= 0xC3) {
      out.push_back(static_cast<char>(((c & 0x1F) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3F)));
      i += 2;
    } else {
      out.push_back('?');
      ++i;
      while (i < utf8.size() && (static_cast<unsigned char>(utf8[i]) & 0xC0) == 0x80) ++i;
    }
  }
  return out;
}

// Each byte from 0x80 up becomes two UTF-8 bytes, so 0xE9 becomes C3 A9.
std::string Latin1ToUtf8(const std::string& latin1) {
  std::string out;
  for (char ch : latin1) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c < 0x80) {
      out.push_back(ch);
    } else {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

}  // namespace

XClipboard* XClipboard::ForCurrentThread() {
  XConnection* connection = XConnection::ForCurrentThread();
  if (!connection) return nullptr;
  // A new connection on this thread releases the old clipboard and its text.
  if (!t_clipboard || t_clipboard_connection != connection) {
    t_clipboard.reset(new XClipboard(connection));
    t_clipboard_connection = connection;
  }
  return t_clipboard.get();
}

bool XClipboard::HandleEvent(XConnection* connection, const XEvent& ev) {
  XClipboard* self = t_clipboard.get();
  // Any event for this window is consumed by returning true; events for other windows go back to
  // the caller.
  if (!self || t_clipboard_connection != connection || ev.xany.window != self->window_) return false;
  if (ev.type == SelectionRequest) {
    self->AnswerRequest(ev.xselectionrequest);
  } else if (ev.type == SelectionClear) {
    // Another client took the selection, so the kept text is cleared and ownership is marked as
    // lost.
    if (std::string* text = self->Owned(ev.xselectionclear.selection)) text->clear();
    if (ev.xselectionclear.selection == self->SelectionAtom(ClipboardKind::kClipboard)) self->owns_clipboard_ = false;
    if (ev.xselectionclear.selection == XA_PRIMARY) self->owns_primary_ = false;
  }
  return true;
}

XClipboard::XClipboard(XConnection* connection) : connection_(connection) {
  ::Display* d = connection_->display();
  XSetWindowAttributes attributes{};
  attributes.event_mask = PropertyChangeMask;
  // A 1 by 1 InputOnly window placed off screen serves only as the selection owner and as the
  // target that replies are delivered to.
  window_ = XCreateWindow(d, connection_->root(), -10, -10, 1, 1, 0, CopyFromParent, InputOnly, CopyFromParent,
                          CWEventMask, &attributes);
}

Atom XClipboard::SelectionAtom(ClipboardKind kind) {
  return kind == ClipboardKind::kPrimary ? XA_PRIMARY : connection_->atom("CLIPBOARD");
}

std::string* XClipboard::Owned(Atom selection) {
  if (selection == XA_PRIMARY) return owns_primary_ ? &primary_text_ : nullptr;
  if (selection == connection_->atom("CLIPBOARD")) return owns_clipboard_ ? &clipboard_text_ : nullptr;
  return nullptr;
}

bool XClipboard::SetText(ClipboardKind kind, const std::string& utf8) {
  ::Display* d = connection_->display();
  const Atom selection = SelectionAtom(kind);
  Time time = connection_->last_time();
  // The last server timestamp is used rather than CurrentTime. The server ignores the request when
  // that time is earlier than the selection's last change, so ownership is checked on the next
  // line.
  XSetSelectionOwner(d, selection, window_, time);
  if (XGetSelectionOwner(d, selection) != window_) return false;
  if (kind == ClipboardKind::kPrimary) {
    owns_primary_ = true;
    primary_text_ = utf8;
  } else {
    owns_clipboard_ = true;
    clipboard_text_ = utf8;
  }
  return true;
}

void XClipboard::AnswerRequest(const XSelectionRequestEvent& request) {
  ::Display* d = connection_->display();
  XEvent reply{};
  reply.xselection.type = SelectionNotify;
  reply.xselection.display = d;
  reply.xselection.requestor = request.requestor;
  reply.xselection.selection = request.selection;
  reply.xselection.target = request.target;
  reply.xselection.time = request.time;
  reply.xselection.property = None;
  // Old requesters name no property: the target stands for it.
  const Atom property = request.property != None ? request.property : request.target;
  const Atom utf8_string = connection_->atom("UTF8_STRING");
  const Atom targets = connection_->atom("TARGETS");
  const Atom text_atom = connection_->atom("TEXT");
  // A request for a selection this object no longer owns, or for an unknown target, gets a reply
  // with property None, which refuses it.
  if (const std::string* text = Owned(request.selection)) {
    if (request.target == targets) {
      // The TARGETS answer is four atoms in 32-bit format, and TARGETS lists itself among them.
      const Atom offered[] = {targets, utf8_string, text_atom, XA_STRING};
      XChangeProperty(d, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(offered), 4);
      reply.xselection.property = property;
    } else if (request.target == utf8_string || request.target == text_atom) {
      XChangeProperty(d, request.requestor, property, utf8_string, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(text->data()), static_cast<int>(text->size()));
      reply.xselection.property = property;
    } else if (request.target == XA_STRING) {
      const std::string latin1 = Utf8ToLatin1(*text);
      XChangeProperty(d, request.requestor, property, XA_STRING, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(latin1.data()), static_cast<int>(latin1.size()));
      reply.xselection.property = property;
    }
  }
  // The reply goes to the requester whether or not it succeeded, so the requester never waits for
  // one that does not come.
  XSendEvent(d, request.requestor, False, NoEventMask, &reply);
  XFlush(d);
}

std::string XClipboard::GetText(ClipboardKind kind, int timeout_ms) {
  ::Display* d = connection_->display();
  const Atom selection = SelectionAtom(kind);
  if (const std::string* text = Owned(selection)) {
    // If the flag still says owned but the server disagrees, the SelectionClear has not been
    // handled yet, so the code asks the new owner instead.
    if (XGetSelectionOwner(d, selection) == window_) return *text;
  }
  // With no owner at all there is nothing to convert, and an empty string is returned at once.
  if (XGetSelectionOwner(d, selection) == None) return {};
  const Atom property = connection_->atom("LUMORA_SELECTION");
  for (const Atom target : {connection_->atom("UTF8_STRING"), static_cast<Atom>(XA_STRING)}) {
    // Clearing the property first ensures data left from an earlier transfer is never read as the
    // answer.
    XDeleteProperty(d, window_, property);
    XConvertSelection(d, selection, target, property, window_, CurrentTime);
    XFlush(d);
    // Wait for the owner's answer only; every other event stays queued for the
    // event loop.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    XEvent ev;
    bool answered = false;
    // The timeout applies to each target, so a query that falls back to STRING can wait up to
    // twice timeout_ms. The wait sleeps in poll slices of at most 50 ms and returns early when the
    // connection has data.
    while (!(answered = XCheckTypedWindowEvent(d, window_, SelectionNotify, &ev))) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                              std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      pollfd fd{connection_->Fd(), POLLIN, 0};
      poll(&fd, 1, static_cast<int>(std::min<int64_t>(left.count(), 50)));
    }
    // When the owner does not answer in time, the result is empty and STRING is not tried.
    if (!answered) return {};
    if (ev.xselection.property == None) continue;  // that form is not offered: try the next
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::string text;
    // The length is counted in 32-bit units, and True deletes the property once it is read. Only
    // 8-bit data becomes text; any other format leaves the string empty.
    if (XGetWindowProperty(d, window_, property, 0, 1 << 24, True, AnyPropertyType, &type, &format, &count, &after,
                           &data) == Success &&
        data && format == 8) {
      text.assign(reinterpret_cast<const char*>(data), count);
    }
    if (data) XFree(data);
    // STRING replies are Latin-1 and are converted, so the caller always receives UTF-8.
    return target == XA_STRING ? Latin1ToUtf8(text) : text;
  }
  return {};
}

bool SetClipboardText(const std::string& utf8) {
  XClipboard* clipboard = XClipboard::ForCurrentThread();
  return clipboard && clipboard->SetText(ClipboardKind::kClipboard, utf8);
}

std::string GetClipboardText(int timeout_ms) {
  XClipboard* clipboard = XClipboard::ForCurrentThread();
  return clipboard ? clipboard->GetText(ClipboardKind::kClipboard, timeout_ms) : std::string();
}

// The text goes to PRIMARY, the selection that is pasted by the middle button.
bool OfferSelectedText(const std::string& utf8) {
  XClipboard* clipboard = XClipboard::ForCurrentThread();
  return clipboard && clipboard->SetText(ClipboardKind::kPrimary, utf8);
}

}  // namespace platform
