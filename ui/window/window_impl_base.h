#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "ui/window/window.h"

namespace ui {

// A borderless skinned top-level window. Its control tree comes from a skin
// file when the native window is created; the frame wraps it in a shadow,
// wires "closebtn", "minbtn", "maxbtn" and "restorebtn", and answers the
// caption, size-box, limit and shape questions from the skin's "Window"
// attributes. Derived windows name the skin and class, bind their controls in
// OnSkinLoaded, and may refuse or postpone closing in OnClose.
//
//   class MyBox : public WindowImplBase { ...SkinFolder() "msgbox", SkinFile() "msgbox.xml" };
//   auto* box = new MyBox;                 // owned by its native window from now on
//   box->Create(owner, u"", 0, 0);         // builds the skin, OnSkinLoaded
//   box->CenterWindow();
//   box->Show();
//   ... box->Close(0);                     // fades out; the object deletes itself
//
// Always create a WindowImplBase with new: it deletes itself after its native
// window's last message (or when Create fails after the window was made).
class WindowImplBase : public Window, public IUIMessageFilter {
 public:
  WindowImplBase();
  ~WindowImplBase() override;

  // --- Window.
  std::u16string WindowClassName() const override = 0;
  uint32_t ClassStyle() const override;
  void OnWindowDestroyed(WindowHandle window) override;
  LResult HandleMessage(uint32_t message, WParam wparam, LParam lparam) override;

  // --- Hooks and handlers, in the order of the frame's table. Each handler
  // starts with *handled true; one that only observes clears it, and the
  // message then goes to the dispatcher.
  virtual void OnSkinLoaded() {}
  virtual uint32_t FrameStyle() const;
  virtual std::u16string SkinText() const { return {}; }
  // A control for a skin element name the builder does not know; none here.
  virtual std::unique_ptr<Control> CreateCustomControl(std::u16string_view class_name);
  virtual LResult OnClose(uint32_t message, WParam wparam, LParam lparam, bool* handled);
  virtual LResult OnDestroy(uint32_t message, WParam wparam, LParam lparam, bool* handled);
  virtual LResult OnNcActivate(uint32_t message, WParam wparam, LParam lparam, bool* handled);
  virtual LResult OnNcCalcSize(uint32_t message, WParam wparam, LParam lparam, bool* handled);
  virtual LResult OnWindowPosChanging(uint32_t message, WParam wparam, LParam lparam, bool* handled);
  virtual LResult OnNcPaint(uint32_t message, WParam wparam, LParam lparam, bool* handled);
  virtual LResult OnNcLButtonDblClk(uint32_t message, WParam wparam, LParam lparam, bool* handled);
  virtual LResult OnNcHitTest(uint32_t message, WParam wparam, LParam lparam, bool* handled);
  virtual LResult OnGetMinMaxInfo(uint32_t message, WParam wparam, LParam lparam, bool* handled);
  virtual LResult OnMouseWheel(uint32_t message, WParam wparam, LParam lparam, bool* handled);
  virtual LResult OnMouseHover(uint32_t message, WParam wparam, LParam lparam, bool* handled);
  virtual LResult OnDpiChanged(uint32_t message, WParam wparam, LParam lparam, bool* handled);
  virtual LResult OnSize(uint32_t message, WParam wparam, LParam lparam, bool* handled);
  virtual LResult OnChar(uint32_t message, WParam wparam, LParam lparam, bool* handled);
  virtual LResult OnSysCommand(uint32_t message, WParam wparam, LParam lparam, bool* handled);
  virtual LResult OnKeyDown(uint32_t message, WParam wparam, LParam lparam, bool* handled);
  virtual LResult OnKillFocus(uint32_t message, WParam wparam, LParam lparam, bool* handled);
  virtual LResult OnSetFocus(uint32_t message, WParam wparam, LParam lparam, bool* handled);
  virtual LResult OnLButtonDown(uint32_t message, WParam wparam, LParam lparam, bool* handled);
  virtual LResult OnLButtonUp(uint32_t message, WParam wparam, LParam lparam, bool* handled);
  virtual LResult OnMouseMove(uint32_t message, WParam wparam, LParam lparam, bool* handled);
  // Restores a minimised window, or shows a hidden one and brings it forward.
  virtual void ActivateWindow();
  virtual void SetTitle(std::u16string_view title);
  // Skin folder relative to the resource folder ("basic") and the file in it.
  virtual std::u16string SkinFolder() = 0;
  virtual std::u16string SkinFile() = 0;

  // --- IUIMessageFilter: claims nothing.
  LResult MessageHandler(uint32_t message, WParam wparam, LParam lparam, bool* handled) override;

  // The hit-test answer (kHt*) for a client point.
  int HitTest(UiPoint client_point);

 protected:
  // WM_CREATE: builds the skin; -1 refuses the creation.
  LResult OnCreate();

 private:
  bool OnSystemButtonClick(EventArgs* event);
  void WireSystemButtons();
  void AttachShadow(std::unique_ptr<Control> tree);
  void SetShadowPadding(const UiRect& margins);
};

}  // namespace ui
