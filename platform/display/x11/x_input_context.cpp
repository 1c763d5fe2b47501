#include "platform/display/x11/x_input_context.h"

#include <algorithm>
#include <string_view>

#include "platform/messages/message_ids.h"
#include "platform/messages/window_messages.h"
#include "platform/utf.h"

namespace platform {
namespace {

// A composition longer than this is cut: the input method is another program.
constexpr size_t kMaxPreedit = 1024;
// The composition message's flags: the composition string and its caret changed.
constexpr LParam kCompositionChanged = 0x0008 | 0x0080;

bool Offers(XIM im, XIMStyle preedit) {
  XIMStyles* styles = nullptr;
  if (XGetIMValues(im, XNQueryInputStyle, &styles, nullptr) != nullptr || !styles) return false;
  bool offered = false;
  for (unsigned short i = 0; i < styles->count_styles; ++i) {
    const XIMStyle s = styles->supported_styles[i];
    offered = offered || ((s & preedit) && (s & (XIMStatusNothing | XIMStatusNone)));
  }
  XFree(styles);
  return offered;
}

// Xlib's callback slot has one signature for all four; the start callback
// returns the longest composition it accepts.
template <typename Function>
XIMCallback Callback(void* self, Function* function) {
  XIMCallback callback;
  callback.client_data = static_cast<XPointer>(self);
  callback.callback = reinterpret_cast<XIMProc>(reinterpret_cast<void (*)()>(function));
  return callback;
}

// The characters of a composition's text as the input method sent them (in the
// locale's encoding, which the connection made UTF-8, or as wide characters).
std::u32string Characters(const XIMText& text) {
  std::u32string out;
  if (text.encoding_is_wchar) {
    if (!text.string.wide_char) return out;
    for (unsigned short i = 0; i < text.length; ++i) {
      const auto c = static_cast<char32_t>(text.string.wide_char[i]);
      out.push_back(c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF) ? U'\uFFFD' : c);
    }
    return out;
  }
  if (!text.string.multi_byte) return out;
  const std::string_view utf8(text.string.multi_byte);
  for (size_t at = 0; at < utf8.size() && out.size() < text.length;) {
    char32_t c = 0;
    const size_t n = DecodeUtf8CodePoint(utf8, at, &c);
    out.push_back(n ? c : U'\uFFFD');
    at += n ? n : 1;
  }
  return out;
}

}  // namespace

std::unique_ptr<XInputContext> XInputContext::Create(XConnection* connection, ::Window xid, WindowHandle window,
                                                     Point spot) {
  XIM im = connection->InputMethod();
  if (!im) return nullptr;
  std::unique_ptr<XInputContext> context(new XInputContext(connection, window));
  // On the spot where the input method lets the window draw the composition,
  // else over the spot, else in the input method's own window.
  if (Offers(im, XIMPreeditCallbacks) && context->Open(xid, spot, Style::kOnTheSpot)) return context;
  if (Offers(im, XIMPreeditPosition) && context->Open(xid, spot, Style::kOverTheSpot)) return context;
  if (context->Open(xid, spot, Style::kRoot)) return context;
  return nullptr;
}

bool XInputContext::Open(::Window xid, Point spot, Style style) {
  XIM im = connection_->InputMethod();
  // A nested list keeps pointers to its values: they must outlive its use.
  XPoint point{static_cast<short>(spot.x), static_cast<short>(spot.y)};
  XVaNestedList preedit = nullptr;
  XIMStyle input_style = XIMPreeditNothing | XIMStatusNothing;
  if (style == Style::kOnTheSpot) {
    const XIMCallback start = Callback(this, &OnStart), done = Callback(this, &OnDone),
                      draw = Callback(this, &OnDraw), caret = Callback(this, &OnCaret);
    input_style = XIMPreeditCallbacks | XIMStatusNothing;
    preedit = XVaCreateNestedList(0, XNPreeditStartCallback, &start, XNPreeditDoneCallback, &done,
                                  XNPreeditDrawCallback, &draw, XNPreeditCaretCallback, &caret, XNSpotLocation,
                                  &point, nullptr);
  } else if (style == Style::kOverTheSpot) {
    input_style = XIMPreeditPosition | XIMStatusNothing;
    // Some input methods need a font set to draw the composition themselves.
    if (XFontSet fonts = connection_->InputFontSet()) {
      preedit = XVaCreateNestedList(0, XNSpotLocation, &point, XNFontSet, fonts, nullptr);
    } else {
      preedit = XVaCreateNestedList(0, XNSpotLocation, &point, nullptr);
    }
  }
  if (preedit) {
    ic_ = XCreateIC(im, XNInputStyle, input_style, XNClientWindow, xid, XNFocusWindow, xid, XNPreeditAttributes,
                    preedit, nullptr);
    XFree(preedit);
  } else {
    ic_ = XCreateIC(im, XNInputStyle, input_style, XNClientWindow, xid, XNFocusWindow, xid, nullptr);
  }
  if (!ic_) return false;
  style_ = style;
  spot_ = spot;
  return true;
}

XInputContext::~XInputContext() {
  if (ic_) XDestroyIC(ic_);
}

void XInputContext::Abandon() {
  ic_ = nullptr;
  OnDone(nullptr, reinterpret_cast<XPointer>(this), nullptr);
}

long XInputContext::filter_events() const {
  long mask = 0;
  if (ic_) XGetICValues(ic_, XNFilterEvents, &mask, nullptr);
  return mask;
}

void XInputContext::SetSpot(Point spot, bool force) {
  if (!force && spot.x == spot_.x && spot.y == spot_.y) return;
  spot_ = spot;
  if (style_ == Style::kRoot || !ic_) return;
  XPoint point{static_cast<short>(spot.x), static_cast<short>(spot.y)};
  XVaNestedList preedit = XVaCreateNestedList(0, XNSpotLocation, &point, nullptr);
  XSetICValues(ic_, XNPreeditAttributes, preedit, nullptr);
  XFree(preedit);
}

int XInputContext::OnStart(XIC, XPointer self, XPointer) {
  auto* context = reinterpret_cast<XInputContext*>(self);
  context->composing_ = true;
  context->preedit_.clear();
  context->caret_ = 0;
  context->Publish();
  PostMessage(context->window_, kImeStartComposition, 0, 0);
  return static_cast<int>(kMaxPreedit);
}

void XInputContext::OnDone(XIC, XPointer self, XPointer) {
  auto* context = reinterpret_cast<XInputContext*>(self);
  if (!context->composing_) return;
  context->composing_ = false;
  context->preedit_.clear();
  context->caret_ = 0;
  context->Publish();
  PostMessage(context->window_, kImeEndComposition, 0, 0);
}

void XInputContext::OnDraw(XIC, XPointer self, XPointer data) {
  if (data) reinterpret_cast<XInputContext*>(self)->Draw(*reinterpret_cast<XIMPreeditDrawCallbackStruct*>(data));
}

void XInputContext::OnCaret(XIC, XPointer self, XPointer data) {
  if (data) reinterpret_cast<XInputContext*>(self)->MoveCaret(*reinterpret_cast<XIMPreeditCaretCallbackStruct*>(data));
}

void XInputContext::Draw(const XIMPreeditDrawCallbackStruct& draw) {
  // Characters chg_first .. chg_first + chg_length are replaced by the text
  // (none: deleted; a text without a string changes only the looks).
  const size_t first = std::min(static_cast<size_t>(std::max(0, draw.chg_first)), preedit_.size());
  const size_t length = std::min(static_cast<size_t>(std::max(0, draw.chg_length)), preedit_.size() - first);
  if (!draw.text) {
    preedit_.erase(first, length);
  } else if (draw.text->string.multi_byte || (draw.text->encoding_is_wchar && draw.text->string.wide_char)) {
    preedit_.replace(first, length, Characters(*draw.text));
  }
  if (preedit_.size() > kMaxPreedit) preedit_.resize(kMaxPreedit);
  caret_ = std::min(static_cast<size_t>(std::max(0, draw.caret)), preedit_.size());
  Publish();
  PostMessage(window_, kImeComposition, 0, kCompositionChanged);
}

void XInputContext::MoveCaret(XIMPreeditCaretCallbackStruct& move) {
  switch (move.direction) {
    case XIMAbsolutePosition: caret_ = static_cast<size_t>(std::max(0, move.position)); break;
    case XIMForwardChar: ++caret_; break;
    case XIMBackwardChar: caret_ = caret_ ? caret_ - 1 : 0; break;
    case XIMLineStart: caret_ = 0; break;
    case XIMLineEnd: caret_ = preedit_.size(); break;
    default: break;  // words and lines other than this one: a single-line composition keeps its caret
  }
  caret_ = std::min(caret_, preedit_.size());
  move.position = static_cast<int>(caret_);
  Publish();
  PostMessage(window_, kImeComposition, 0, kCompositionChanged);
}

void XInputContext::Publish() {
  std::string before, after;
  for (size_t i = 0; i < preedit_.size(); ++i) AppendCodePointUtf8(preedit_[i], i < caret_ ? before : after);
  composition_.text = Utf8ToUtf16(before);
  composition_.caret = composition_.text.size();
  AppendUtf8ToUtf16(after, composition_.text);
}

}  // namespace platform
