#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/messages/window_messages.h"
#include "tasks/closure.h"
#include "tasks/support_weak_callback.h"
#include "tasks/weak_callback_flag.h"
#include "ui/core/event_args.h"
#include "ui/core/control_names.h"
#include "ui/core/option_groups.h"
#include "ui/core/window_host.h"

namespace platform {
class TooltipWindow;
}

namespace ui {

using platform::LParam;
using platform::LResult;
using platform::WindowHandle;
using platform::WParam;

// The private message that deletes the controls queued by DeferDelete.
inline constexpr uint32_t kDeferDeleteMessage = 0x8001;  // app + 1

// Offered every message before the window's own handling.
class IUIMessageFilter {
 public:
  virtual ~IUIMessageFilter() = default;
  virtual LResult MessageHandler(uint32_t message, WParam wparam, LParam lparam, bool* handled) = 0;
};

// Window-close listeners get an event of type kWindowClose with no sender.
using WindowListener = std::function<bool(const EventArgs&)>;
// Asked by FindControl(point) before the tree; null to go on searching.
using ControlFinder = std::function<Control*(UiPoint point)>;
// Sees every event the window is about to deliver to a control.
using DeliveryObserver = std::function<void(const EventArgs&)>;

// The shadow the skinned frame draws around its content (margins in pixels).
struct ShadowRecord {
  bool attached = true;
  bool default_image = true;
  std::u16string image = u"file='../public/bk/bk_shadow.png' corner='30,30,30,30'";
  UiRect margins;           // current (zero while maximised)
  UiRect unscaled{14, 14, 14, 14};
  UiRect saved;             // scaled, restored when the window leaves the maximised state
  Box* box = nullptr;       // the shadow box once attached (the root then)
};

// A top-level window of the UI framework: one native window and the control
// tree drawn into it. Controls have no native windows; the window paints the
// tree into one off-screen surface and turns native input into events for the
// control under the pointer or holding the focus. Runs on the UI thread only.
//
// Created on the heap when it owns itself (WindowImplBase deletes itself once
// its native window is gone); a plain Window may live anywhere, but must
// outlive its native window or destroy it first.
class Window : public WindowHost, public virtual nbase::SupportWeakCallback {
 public:
  Window();
  ~Window() override;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // --- Overridable operations, in the order derived windows meet them.
  // The class registered for the window; "an existing class" is success.
  virtual std::u16string WindowClassName() const { return {}; }
  virtual std::u16string SuperClassName() const { return {}; }
  virtual uint32_t ClassStyle() const { return 0; }
  // Style bits are accepted for the callers' sake; the native window has no
  // frame of its own either way. `rect` is in screen pixels. Returns the
  // handle, or 0 when the class cannot be registered or the window refused
  // creation.
  virtual WindowHandle Create(WindowHandle parent, std::u16string_view title, uint32_t style, uint32_t ex_style,
                              bool layered = true, const UiRect& rect = {});
  // Fades the content out and posts the close 300 ms later (at once when
  // there is nothing to fade). From then on the window ignores user input.
  virtual void Close(uint32_t result = 1);
  // Whether Close was called: the window is fading out and takes no input.
  bool IsClosing() const { return closing_; }
  virtual void Show(bool show = true, bool take_focus = true);
  // After the native window's last message.
  virtual void OnWindowDestroyed(WindowHandle window);
  virtual LResult HandleMessage(uint32_t message, WParam wparam, LParam lparam);
  // Once, after the first layout done while painting: starts the fade-in.
  virtual void OnFirstLayout();

  // --- Native window.
  WindowHandle GetHWND() const { return hwnd_; }
  // Alias of Show for callers that speak of the window.
  void ShowWindow(bool show = true, bool take_focus = true) { Show(show, take_focus); }
  // Centres over the owner (or the work area), kept inside the work area.
  void CenterWindow();
  bool IsLayered() const { return layered_; }
  uint8_t GetWindowAlpha() const { return alpha_; }
  void SetWindowAlpha(int alpha);
  // Client rectangle (0, 0, width, height).
  UiRect GetClientRect() const;
  UiRect GetWindowRect() const;

  // --- Control tree.
  // Attaches a new root; an earlier root is deleted later (DeferDelete).
  bool AttachRoot(std::unique_ptr<Control> root);
  Control* FindControl(UiPoint point) const;
  Control* FindControl(std::u16string_view name) const override;
  void SetTextId(std::u16string_view id) override;

  // --- Listeners, filters, finders.
  void AttachWindowListener(EventType type, WindowListener listener);
  void AddMessageFilter(IUIMessageFilter* filter);
  void RemoveMessageFilter(IUIMessageFilter* filter);
  void AddControlFinder(ControlFinder finder);
  void SetDeliveryObserver(DeliveryObserver observer) { delivery_observer_ = std::move(observer); }

  // --- Window properties (markup "Window" attributes; sizes include the shadow).
  UiSize GetInitSize() const { return init_size_; }
  UiSize GetMinInfo() const { return min_info_; }
  UiSize GetMaxInfo() const { return max_info_; }
  const UiRect& GetSizeBox() const { return size_box_; }
  const UiRect& GetCaptionRect() const { return caption_; }
  UiSize GetRoundCorner() const { return round_corner_; }
  const UiRect& GetAlphaFixCorner() const { return alpha_fix_corner_; }
  const UiRect& GetMaximizeInfo() const { return maximized_rect_; }
  void SetMaximizeInfo(const UiRect& rect) { maximized_rect_ = rect; }
  double GetHeightPercent() const { return height_percent_; }
  const ShadowRecord& Shadow() const { return shadow_; }
  void SetResourcePath(std::u16string_view path);
  // Owner thread: runs task once the window's first frame has gone to the screen,
  // so work the first frame does not need (loading libraries, the first reports)
  // waits until the user sees the window. Posted to the thread's loop, behind the
  // frame; at once (posted) when the first frame is already out.
  void RunAfterFirstFrame(nbase::Closure task);

  // --- For tests and benchmarks: what the last paint put on screen.
  // Pixels put by every paint so far (area of the rectangles sent).
  uint64_t PixelsPut() const { return pixels_put_; }
  uint64_t PutCount() const { return puts_; }
  UiRect LastPutRect() const { return last_put_; }
  IRenderContext* RenderSurface() const { return render_.get(); }
  bool IsToolTipVisible() const;

  // --- WindowHost.
  Control* GetRoot() const override { return root_.get(); }
  void InitControls(Control* control, Box* parent) override;
  void ReapControl(Control* control) override;
  void DeferDelete(std::unique_ptr<Control> control) override;
  Control* GetFocusControl() const override { return focus_; }
  void SetFocusControl(Control* control) override;
  Control* GetNewHoverControl() const override { return new_hover_; }
  UiPoint GetLastMousePos() const override { return last_mouse_; }
  void SetCursor(CursorType cursor) override;
  bool SendNotify(Control* control, EventType type, uintptr_t wparam = 0, intptr_t lparam = 0) override;
  bool AddOptionGroup(std::u16string_view group, Control* control) override;
  std::vector<Control*>* GetOptionGroup(std::u16string_view group) override;
  void RemoveOptionGroup(std::u16string_view group, Control* control) override;
  void Invalidate(const UiRect& rect) override;
  void ArrangeAll() override;
  IRenderContext* GetRenderContext() override { return render_.get(); }
  std::u16string GetResourcePath() const override { return resource_path_; }
  std::u16string GetClassAttributes(std::u16string_view name) const override;
  void AddClass(std::u16string_view name, std::u16string_view value) override;
  UiRect GetShadowCorner() const override;
  bool HasNativeWindow() const override { return true; }
  void SetInitSize(int cx, int cy) override;
  void SetHeightPercent(double fraction) override;
  void SetInputCaret(const UiRect& caret) override;
  std::u16string GetInputComposition(size_t* caret) const override;
  void SetSizeBox(const UiRect& rect) override { size_box_ = rect; }
  void SetCaptionRect(const UiRect& rect) override { caption_ = rect; }
  void SetRoundCorner(int cx, int cy) override { round_corner_ = {cx, cy}; }
  void SetMinInfo(int cx, int cy) override;
  void SetMaxInfo(int cx, int cy) override;
  void SetShadowAttached(bool attached) override { shadow_.attached = attached; }
  void SetShadowImage(std::u16string_view image) override;
  void SetShadowCorner(const UiRect& corner) override;
  void SetAlphaFixCorner(const UiRect& rect) override { alpha_fix_corner_ = rect; }

  // Every live window of the process (the global resources walk it).
  static const std::vector<Window*>& LiveWindows();

 protected:
  // Takes the render surface and enters the live list; called at WM_CREATE.
  void Init(WindowHandle window);
  // The shadow margins while the shadow is attached (zero otherwise).
  UiRect ShadowMargins() const { return shadow_.attached ? shadow_.margins : UiRect{}; }
  // Maximised: the shadow disappears; restored: it comes back.
  void CollapseShadow(bool collapse);
  // Builds an event for `control` and delivers it unless the control belongs
  // to another window.
  void Send(Control* control, EventType type, UiPoint point, WParam wparam = 0, LParam lparam = 0);
  // The window-close notices: listeners of kWindowClose, then of kAll.
  void NotifyWindowClose();
  // Forgets every pointer into the tree and leaves the native window alone.
  void ReapAll();
  // Drops the tree and every other control of the window (destruction).
  void DeleteTree();
  // The root's size for an auto-sized root, clamped to its limits.
  UiSize EstimateRootSize();

  static LResult WindowProc(WindowHandle window, uint32_t message, WParam wparam, LParam lparam);

  WindowHandle hwnd_ = 0;
  platform::WindowProcedure previous_proc_ = nullptr;
  std::unique_ptr<Control> root_;
  UiSize min_info_;
  UiSize max_info_;
  UiSize init_size_;
  UiRect maximized_rect_;
  UiRect size_box_;
  UiRect alpha_fix_corner_;
  UiSize round_corner_;
  UiRect caption_;
  double height_percent_ = 0;
  bool layered_ = true;
  uint32_t style_ = 0;  // the style bits given to Create
  uint8_t alpha_ = 255;
  UiPoint render_offset_;
  bool first_layout_pending_ = true;
  ShadowRecord shadow_;
  bool modal_ = false;
  bool closing_ = false;

 private:
  bool Dispatch(uint32_t message, WParam wparam, LParam lparam, LResult* result);
  void Paint();
  void PutSurface(const UiRect& update);
  void LayOut(const UiRect& client);
  void OnMouseMoveMessage(UiPoint point);
  void OnButtonDownMessage(EventType type, UiPoint point);
  void OnButtonUpMessage(EventType type, UiPoint point);
  void OnMouseHoverMessage(UiPoint point);
  void OnMouseLeaveMessage();
  bool UpdateHover(UiPoint point);
  void StartMouseTracking();
  void ShowToolTip(Control* control);
  void HideToolTip();
  void DeleteDeferred();
  // A pressed control holds the mouse.
  bool HasActiveControl() const { return pressed_ != nullptr; }

  std::unique_ptr<IRenderContext> render_;
  std::unique_ptr<platform::TooltipWindow> tooltip_;
  Control* focus_ = nullptr;
  Control* new_hover_ = nullptr;
  Control* hover_ = nullptr;
  Control* pressed_ = nullptr;
  Control* key_down_ = nullptr;
  UiPoint last_mouse_{-1, -1};
  bool need_arrange_ = false;
  bool is_arranged_ = false;
  bool tracking_ = false;
  std::u16string resource_path_;
  std::map<std::u16string, std::u16string, std::less<>> classes_;
  OptionGroups option_groups_;
  std::vector<IUIMessageFilter*> filters_;
  std::vector<ControlFinder> finders_;
  std::vector<std::unique_ptr<Control>> deferred_;
  ControlNames names_;
  std::map<EventType, std::vector<WindowListener>> listeners_;
  nbase::WeakCallbackFlag close_flag_;
  DeliveryObserver delivery_observer_;
  UiSize surface_size_;
  uint64_t pixels_put_ = 0;
  uint64_t puts_ = 0;
  std::vector<nbase::Closure> after_first_frame_;
  UiRect last_put_;
  bool in_live_list_ = false;
  bool destroying_ = false;
};

}  // namespace ui
