#pragma once

#include <X11/Xlib.h>

#include <memory>
#include <string>

#include "platform/display/input_method.h"
#include "platform/display/x11/x_connection.h"

// One window's input context: the style agreed with the input method, the spot
// it composes at, and (on the spot) the composition it reports through its
// preedit callbacks, which become the window's composition messages. Internal
// to platform/display.
namespace platform {

class XInputContext {
 public:
  enum class Style {
    kOnTheSpot,    // the window draws the composition; the input method shows its candidates at the spot
    kOverTheSpot,  // the input method draws the composition at the spot
    kRoot,         // the input method composes in a window of its own
  };

  // The context of the window `xid` (message target `window`), in the richest
  // style the input method offers; null when there is no input method or it
  // makes no context.
  static std::unique_ptr<XInputContext> Create(XConnection* connection, ::Window xid, WindowHandle window, Point spot);
  ~XInputContext();
  XInputContext(const XInputContext&) = delete;
  XInputContext& operator=(const XInputContext&) = delete;

  XIC ic() const { return ic_; }
  Style style() const { return style_; }
  // The events the input method wants to see besides the window's own.
  long filter_events() const;
  // Tells the input method where the caret's foot is (client pixels). The
  // input method turns the spot into screen coordinates when it gets it, so a
  // moved window sends the same spot again (`force`).
  void SetSpot(Point spot, bool force);
  const InputComposition& composition() const { return composition_; }
  // The input method has gone (its server ended): the context is no longer
  // used nor destroyed, and a composition in progress ends.
  void Abandon();

 private:
  XInputContext(XConnection* connection, WindowHandle window) : connection_(connection), window_(window) {}
  bool Open(::Window xid, Point spot, Style style);

  // The preedit callbacks, called from inside XFilterEvent.
  static int OnStart(XIC ic, XPointer self, XPointer data);
  static void OnDone(XIC ic, XPointer self, XPointer data);
  static void OnDraw(XIC ic, XPointer self, XPointer data);
  static void OnCaret(XIC ic, XPointer self, XPointer data);
  void Draw(const XIMPreeditDrawCallbackStruct& draw);
  void MoveCaret(XIMPreeditCaretCallbackStruct& move);
  void Publish();

  XConnection* connection_;
  WindowHandle window_;
  XIC ic_ = nullptr;
  Style style_ = Style::kRoot;
  Point spot_{-1, -1};
  bool composing_ = false;
  std::u32string preedit_;  // characters, as the input method counts them
  size_t caret_ = 0;        // in characters
  InputComposition composition_;
};

}  // namespace platform
