/*
 * Implements the skinned borderless frame. On creation it builds the control tree from the skin
 * file, wraps it in a shadow box when a shadow is attached, sizes auto-sized windows and wires the
 * caption buttons by name. HandleMessage routes each listed message to a virtual handler that
 * starts with handled set; a handler that clears it passes the message on to
 * Window::HandleMessage. Hit testing, size limits, the rounded region and DPI rescaling read the
 * size-box, caption, shadow, corner and limit fields of Window. The object deletes itself in
 * OnWindowDestroyed, so nothing may touch it after that call.
 */
#include "ui/window/window_impl_base.h"


#include "platform/display/message_box.h"
#include "platform/display/native_window.h"
#include "platform/utf.h"
#include "ui/builder/skin_builder.h"
#include "ui/controls/button.h"
#include "ui/controls/rich_edit.h"
#include "ui/resources/global_resources.h"
#include "ui/window/load_failure_text.h"
#include "ui/window/shadow_box.h"

namespace ui {
namespace {

// Shorthand for the process-wide resources singleton, used here for DPI scaling.
GlobalResources& Res() { return GlobalResources::Instance(); }


// Buttons stay clickable inside the caption; so does a rich edit's text.
bool IsClickableInCaption(Control* control) {
  return dynamic_cast<ButtonTemplate<Control>*>(control) || dynamic_cast<ButtonTemplate<Box>*>(control) ||
         dynamic_cast<RichEdit*>(control);
}

}  // namespace

WindowImplBase::WindowImplBase() = default;
WindowImplBase::~WindowImplBase() = default;

uint32_t WindowImplBase::ClassStyle() const { return platform::kCsDblClks; }

// The native window has no style of its own: nothing is left once the
// caption bits are gone.
uint32_t WindowImplBase::FrameStyle() const { return 0; }

std::unique_ptr<Control> WindowImplBase::CreateCustomControl(std::u16string_view class_name) {
  (void)class_name;
  return nullptr;
}

// Leaves every message to the normal dispatch: handled is cleared and the 0 result is ignored.
LResult WindowImplBase::MessageHandler(uint32_t message, WParam wparam, LParam lparam, bool* handled) {
  (void)message, (void)wparam, (void)lparam;
  *handled = false;
  return 0;
}

// Order matters: the base class finishes with the native handle first, then the root tree and any
// queued controls are reaped, and only then is the object freed. Nothing below the delete may read
// a member.
void WindowImplBase::OnWindowDestroyed(WindowHandle window) {
  Window::OnWindowDestroyed(window);
  if (root_) ReapControl(root_.get());
  ReapAll();
  // Owned by the native window, which is gone now.
  delete this;
}

// kCreate returns OnCreate's result directly and never reaches the base dispatcher. Any other
// listed message is handled unless its handler clears the flag. Unlisted messages go straight to
// Window::HandleMessage.
LResult WindowImplBase::HandleMessage(uint32_t message, WParam wparam, LParam lparam) {
  bool handled = true;
  LResult result = 0;
  switch (message) {
    case platform::kCreate: return OnCreate();
    case platform::kDestroy: result = OnDestroy(message, wparam, lparam, &handled); break;
    case platform::kSize: result = OnSize(message, wparam, lparam, &handled); break;
    case platform::kSetFocus: result = OnSetFocus(message, wparam, lparam, &handled); break;
    case platform::kKillFocus: result = OnKillFocus(message, wparam, lparam, &handled); break;
    case platform::kClose: result = OnClose(message, wparam, lparam, &handled); break;
    case platform::kGetMinMaxInfo: result = OnGetMinMaxInfo(message, wparam, lparam, &handled); break;
    case platform::kWindowPosChanging: result = OnWindowPosChanging(message, wparam, lparam, &handled); break;
    case platform::kNcCalcSize: result = OnNcCalcSize(message, wparam, lparam, &handled); break;
    case platform::kNcHitTest: result = OnNcHitTest(message, wparam, lparam, &handled); break;
    case platform::kNcPaint: result = OnNcPaint(message, wparam, lparam, &handled); break;
    case platform::kNcActivate: result = OnNcActivate(message, wparam, lparam, &handled); break;
    case platform::kNcLButtonDoubleClick: result = OnNcLButtonDblClk(message, wparam, lparam, &handled); break;
    case platform::kKeyDown: result = OnKeyDown(message, wparam, lparam, &handled); break;
    case platform::kChar: result = OnChar(message, wparam, lparam, &handled); break;
    case platform::kSysCommand: result = OnSysCommand(message, wparam, lparam, &handled); break;
    case platform::kMouseMove: result = OnMouseMove(message, wparam, lparam, &handled); break;
    case platform::kLButtonDown: result = OnLButtonDown(message, wparam, lparam, &handled); break;
    case platform::kLButtonUp: result = OnLButtonUp(message, wparam, lparam, &handled); break;
    case platform::kMouseWheel: result = OnMouseWheel(message, wparam, lparam, &handled); break;
    case platform::kMouseHover: result = OnMouseHover(message, wparam, lparam, &handled); break;
    case platform::kDpiChanged: result = OnDpiChanged(message, wparam, lparam, &handled); break;
    default: handled = false; break;
  }
  if (handled) return result;
  return Window::HandleMessage(message, wparam, lparam);
}

// ---------------------------------------------------------------------------
// Creation

LResult WindowImplBase::OnCreate() {
  // Init must run first: the resource path, the builder and FindControl below all work on the
  // window it sets up.
  Init(hwnd_);
  SetResourcePath(SkinFolder());
  const std::u16string path = GetResourcePath() + SkinFile();
  SkinBuilder builder;
  // The factory passed to the builder goes through ToWeakCallback, so the builder never holds a
  // plain pointer to this window; a derived class supplies controls through CreateCustomControl.
  auto custom = ToWeakCallback([this](std::u16string_view name) { return CreateCustomControl(name); });
  std::unique_ptr<Control> tree =
      builder.Build(path, [custom](std::u16string_view name) { return custom(name); }, this);
  // A skin that fails to build shows an error box naming the path and returns -1, which refuses
  // the creation.
  if (!tree) {
    platform::MessageBox(0, LoadFailureText(path), "Skinlet", platform::kMbIconError);
    return -1;
  }
  // The shadow has to wrap the tree before OnSkinLoaded, so derived code sees the final root.
  AttachShadow(std::move(tree));
  OnSkinLoaded();
  // An auto-sized root moves the window to its measured size at 0,0 and keeps it there. A zero or
  // negative dimension leaves the window as it was.
  if (root_ && root_->IsAutoSized()) {
    const UiSize size = EstimateRootSize();
    if (size.cx > 0 && size.cy > 0) platform::MoveWindow(hwnd_, {0, 0, size.cx, size.cy});
  }
  WireSystemButtons();
  // The system resizes a window only where its skin gives it a sizing border,
  // and maximises it only when its style or its skin offers a maximise box.
  constexpr uint32_t kMaximizeBoxStyle = 0x00010000;
  // Resizing is offered when any size_box_ edge is positive. Maximising is offered when the style
  // bit is set in style_ or the skin has a control named "maxbtn".
  const UiRect& s = size_box_;
  platform::SetWindowSizing(hwnd_, s.left > 0 || s.top > 0 || s.right > 0 || s.bottom > 0,
                            (style_ & kMaximizeBoxStyle) != 0 || FindControl(std::u16string_view(u"maxbtn")));
  return 0;
}

// Without an attached shadow the tree becomes the root as is. Otherwise the root is a ShadowBox
// whose padding equals the shadow margins and whose only child is the tree.
void WindowImplBase::AttachShadow(std::unique_ptr<Control> tree) {
  if (!shadow_.attached) {
    AttachRoot(std::move(tree));
    return;
  }
  auto box = std::make_unique<ShadowBox>();
  const UiRect m = shadow_.margins;
  box->GetLayout()->SetPadding(m, false);
  const int width = tree->GetFixedWidth();
  const int height = tree->GetFixedHeight();
  // Only a positive fixed size grows by the margins: a width of 400 with left and right margins of
  // 10 gives 420. Zero or negative sizes pass through unchanged.
  box->SetFixedWidth(width > 0 ? width + m.left + m.right : width, false);
  box->SetFixedHeight(height > 0 ? height + m.top + m.bottom : height, false);
  // The default shadow image also rounds the content's corners by 3 units, scaled for the current
  // DPI.
  if (shadow_.default_image) {
    const int round = Res().ScaleValue(3);
    tree->SetBorderRound({round, round});
  }
  box->AddChild(std::move(tree));
  box->SetBkImage(shadow_.image);
  // An auto-sized box asks its ancestors to lay out again, because its own size changes; a fixed
  // one only re-lays itself.
  if (box->IsAutoSized()) {
    box->RequestAncestorLayout();
  } else {
    box->RequestLayout();
  }
  // After AttachRoot the box lives in root_, so shadow_.box is read back from there.
  shadow_.box = box.get();
  AttachRoot(std::move(box));
  shadow_.box = static_cast<Box*>(root_.get());
}

void WindowImplBase::WireSystemButtons() {
  // Only controls of type ButtonTemplate<Control> are wired; any missing name is skipped. Each
  // click goes to OnSystemButtonClick through a weak callback.
  for (const char16_t* name : {u"closebtn", u"minbtn", u"maxbtn", u"restorebtn"}) {
    auto* button = dynamic_cast<ButtonTemplate<Control>*>(FindControl(std::u16string_view(name)));
    if (!button) continue;
    auto click = ToWeakCallback([this](EventArgs* event) { return OnSystemButtonClick(event); });
    button->AttachClick([click](EventArgs* event) { return click(event); });
  }
}

bool WindowImplBase::OnSystemButtonClick(EventArgs* event) {
  // With no sender the name is empty, matches no branch, and the click does nothing.
  const std::u16string name = event->sender ? event->sender->GetName() : std::u16string();
  Control* max_button = FindControl(std::u16string_view(u"maxbtn"));
  Control* restore_button = FindControl(std::u16string_view(u"restorebtn"));
  if (name == u"closebtn") {
    // Close(1) goes through the normal close path, so OnClose in a derived class can still refuse
    // it.
    Close(1);
  } else if (name == u"minbtn") {
    platform::SendMessage(hwnd_, platform::kSysCommand, platform::kScMinimize, 0);
  } else if (name == u"maxbtn") {
    // The maximise and restore buttons swap visibility only when the skin has both. The system
    // command is sent either way, and OnSize keeps the pair in step afterwards as well.
    if (max_button && restore_button) {
      max_button->SetFadeVisible(false);
      restore_button->SetFadeVisible(true);
    }
    platform::SendMessage(hwnd_, platform::kSysCommand, platform::kScMaximize, 0);
  } else if (name == u"restorebtn") {
    if (max_button && restore_button) {
      max_button->SetFadeVisible(true);
      restore_button->SetFadeVisible(false);
    }
    platform::SendMessage(hwnd_, platform::kSysCommand, platform::kScRestore, 0);
  }
  // Every click counts as handled, including one from an unknown button.
  return true;
}

// ---------------------------------------------------------------------------
// Operations

void WindowImplBase::ActivateWindow() {
  if (!platform::IsWindow(hwnd_)) return;
  // A minimised window is only restored; it is not brought to the foreground.
  if (platform::IsIconic(hwnd_)) {
    platform::ShowWindow(hwnd_, platform::kSwRestore);
    return;
  }
  if (!platform::IsWindowVisible(hwnd_)) platform::ShowWindow(hwnd_, platform::kSwShow);
  platform::SetForegroundWindow(hwnd_);
}

void WindowImplBase::SetTitle(std::u16string_view title) {
  // The native title is UTF-8, so the UTF-16 text is converted first.
  platform::SetWindowText(hwnd_, platform::Utf16ToUtf8(title));
}

// Edges are measured inside the shadow margins. With a 420x320 client, margins of 10 and a size
// box of 4, c is 10,10 to 410,310: the point (12,12) gives kHtTopLeft, while (5,5) lies in the
// shadow and gives kHtClient.
int WindowImplBase::HitTest(UiPoint pt) {
  const UiRect client = GetClientRect();
  const UiRect m = ShadowMargins();
  const UiRect c{client.left + m.left, client.top + m.top, client.right - m.right, client.bottom - m.bottom};
  const UiRect& s = size_box_;
  // A maximised window offers no sizing edges, so only the caption test applies.
  if (!platform::IsZoomed(hwnd_)) {
    const bool left_corner = pt.x < c.left + s.left && pt.x >= c.left;
    const bool right_corner = pt.x > c.right - s.right && pt.x <= c.right;
    if (pt.y < c.top + s.top) {
      if (pt.y < c.top) return platform::kHtClient;
      return left_corner ? platform::kHtTopLeft : right_corner ? platform::kHtTopRight : platform::kHtTop;
    }
    if (pt.y > c.bottom - s.bottom) {
      if (pt.y > c.bottom) return platform::kHtClient;
      return left_corner ? platform::kHtBottomLeft : right_corner ? platform::kHtBottomRight : platform::kHtBottom;
    }
    if (pt.x < c.left + s.left) return pt.x < c.left ? platform::kHtClient : platform::kHtLeft;
    if (pt.x > c.right - s.right) return pt.x > c.right ? platform::kHtClient : platform::kHtRight;
  }
  const UiRect& k = caption_;
  // Left, right and top of caption_ are insets from the content edges, but bottom is a height from
  // the top: with caption {0,0,0,30} the band spans y 10 to 40 in the example above.
  const bool in_caption = pt.x >= c.left + k.left && pt.x < c.right - k.right && pt.y >= c.top + k.top &&
                          pt.y < c.top + k.bottom;
  if (!in_caption) return platform::kHtClient;
  Control* control = FindControl(pt);
  // Buttons and rich edits under the point keep their clicks, as does any point with no control;
  // everything else in the band drags the window.
  if (!control || IsClickableInCaption(control)) return platform::kHtClient;
  return platform::kHtCaption;
}

// ---------------------------------------------------------------------------
// Message handlers

LResult WindowImplBase::OnClose(uint32_t, WParam, LParam, bool* handled) {
  *handled = false;
  return 0;
}

LResult WindowImplBase::OnDestroy(uint32_t, WParam, LParam, bool* handled) {
  *handled = false;
  return 0;
}

LResult WindowImplBase::OnNcActivate(uint32_t, WParam wparam, LParam, bool* handled) {
  // Outside the iconic state the message is consumed: deactivation (wparam 0) returns 1 and
  // activation returns 0. A minimised window leaves it to the dispatcher.
  if (platform::IsIconic(hwnd_)) *handled = false;
  return wparam == 0 ? 1 : 0;
}

// The handled flag stays true, so 0 is returned and the dispatcher never sees the message. The
// same holds for kNcPaint and kNcLButtonDoubleClick below.
LResult WindowImplBase::OnNcCalcSize(uint32_t, WParam, LParam, bool*) { return 0; }

LResult WindowImplBase::OnWindowPosChanging(uint32_t, WParam, LParam, bool* handled) {
  // The display layer already maximises a window onto the work area of the
  // monitor it is on.
  *handled = false;
  return 0;
}

LResult WindowImplBase::OnNcPaint(uint32_t, WParam, LParam, bool*) { return 0; }

LResult WindowImplBase::OnNcLButtonDblClk(uint32_t, WParam, LParam, bool*) { return 0; }

LResult WindowImplBase::OnNcHitTest(uint32_t, WParam, LParam lparam, bool*) {
  // The point arrives in screen coordinates and is converted to client coordinates for HitTest.
  platform::Point point{platform::PointParamX(lparam), platform::PointParamY(lparam)};
  platform::ScreenToClient(hwnd_, &point);
  return HitTest({point.x, point.y});
}

LResult WindowImplBase::OnGetMinMaxInfo(uint32_t, WParam, LParam lparam, bool* handled) {
  *handled = false;
  // A null pointer is ignored.
  auto* info = reinterpret_cast<platform::MinMaxInfo*>(lparam);
  if (!info) return 0;
  const platform::MonitorDescription monitor = platform::MonitorFromWindow(hwnd_);
  UiRect work = monitor.work;
  // The work area is shifted into monitor-relative coordinates: on a monitor at x 1920 with work
  // area 1920,0 to 3840,1040 it becomes 0,0 to 1920,1040. A non-empty maximized_rect_ is then
  // placed inside it.
  work.Offset(-monitor.monitor.left, -monitor.monitor.top);
  if (maximized_rect_.Width() > 0 && maximized_rect_.Height() > 0) {
    info->max_position = {work.left + maximized_rect_.left, work.top + maximized_rect_.top};
    info->max_size = {maximized_rect_.Width(), maximized_rect_.Height()};
  } else {
    info->max_position = {work.left, work.top};
    info->max_size = {work.Width(), work.Height()};
  }
  const UiRect m = ShadowMargins();
  const int margins_x = m.left + m.right;
  const int margins_y = m.top + m.bottom;
  // A limit is applied only when it is non-zero and differs from the total shadow margin on that
  // axis. With margins of 10 and 10, a limit of 20 is ignored.
  if (max_info_.cx != 0 && max_info_.cx != margins_x) info->max_track_size.cx = max_info_.cx;
  if (max_info_.cy != 0 && max_info_.cy != margins_y) info->max_track_size.cy = max_info_.cy;
  if (min_info_.cx != 0 && min_info_.cx != margins_x) info->min_track_size.cx = min_info_.cx;
  if (min_info_.cy != 0 && min_info_.cy != margins_y) info->min_track_size.cy = min_info_.cy;
  return 0;
}

LResult WindowImplBase::OnMouseWheel(uint32_t, WParam, LParam, bool* handled) {
  *handled = false;
  return 0;
}

LResult WindowImplBase::OnMouseHover(uint32_t, WParam, LParam, bool* handled) {
  *handled = false;
  return 0;
}

LResult WindowImplBase::OnDpiChanged(uint32_t, WParam wparam, LParam, bool* handled) {
  *handled = false;
  DpiScaler& dpi = Res().Dpi();
  if (!dpi.Aware()) return 0;
  // The low word of wparam is the new DPI, turned into a percentage: 144 gives 144 * 100 / 96 =
  // 150.
  dpi.SetScale(DpiScaler::MulDiv(static_cast<int>(wparam & 0xFFFF), 100, 96));
  // Both the live and the saved margins are rescaled from the unscaled values, so a later
  // CollapseShadow(false) restores margins for the new DPI.
  shadow_.margins = shadow_.saved = Res().ScaleRect(shadow_.unscaled);
  if (shadow_.box) {
    shadow_.box->GetLayout()->SetPadding(shadow_.margins, false);
    shadow_.box->RequestLayout();
  }
  return 0;
}

LResult WindowImplBase::OnSize(uint32_t, WParam wparam, LParam, bool* handled) {
  *handled = false;
  // Maximised or restored by the system as well as by the buttons: the
  // buttons show what the window is now.
  Control* max_button = FindControl(std::u16string_view(u"maxbtn"));
  Control* restore_button = FindControl(std::u16string_view(u"restorebtn"));
  // A minimise leaves the buttons as they are. Otherwise each button fades only when its
  // visibility is out of step with the maximised state.
  if (max_button && restore_button && wparam != platform::kSizeMinimized) {
    const bool maximized = wparam == platform::kSizeMaximized;
    if (max_button->IsVisible() == maximized) max_button->SetFadeVisible(!maximized);
    if (restore_button->IsVisible() != maximized) restore_button->SetFadeVisible(maximized);
  }
  // A window with no round corner, or a minimised one, keeps its region.
  if (platform::IsIconic(hwnd_) || (round_corner_.cx == 0 && round_corner_.cy == 0)) return 0;
  const UiRect window = GetWindowRect();
  // The region extends one pixel past the window on each axis: a 400x300 window gets 0,0 to
  // 401,301.
  platform::SetWindowRoundRegion(hwnd_, {0, 0, window.Width() + 1, window.Height() + 1}, round_corner_.cx,
                                 round_corner_.cy);
  return 0;
}

LResult WindowImplBase::OnChar(uint32_t, WParam, LParam, bool* handled) {
  *handled = false;
  return 0;
}

LResult WindowImplBase::OnSysCommand(uint32_t, WParam wparam, LParam, bool* handled) {
  // The low four bits of the command are masked off before the comparison. A close command is
  // turned into a close message so that it reaches OnClose, and handled stays true so the system's
  // own close is skipped.
  if ((wparam & 0xFFF0) == platform::kScClose) {
    platform::SendMessage(hwnd_, platform::kClose, 0, 0);
    return 0;
  }
  *handled = false;
  return 0;
}

LResult WindowImplBase::OnKeyDown(uint32_t, WParam, LParam, bool* handled) {
  *handled = false;
  return 0;
}

LResult WindowImplBase::OnKillFocus(uint32_t, WParam, LParam, bool* handled) {
  *handled = false;
  return 0;
}

LResult WindowImplBase::OnSetFocus(uint32_t, WParam, LParam, bool* handled) {
  *handled = false;
  return 0;
}

LResult WindowImplBase::OnLButtonDown(uint32_t, WParam, LParam, bool* handled) {
  *handled = false;
  return 0;
}

LResult WindowImplBase::OnLButtonUp(uint32_t, WParam, LParam, bool* handled) {
  *handled = false;
  return 0;
}

LResult WindowImplBase::OnMouseMove(uint32_t, WParam, LParam, bool* handled) {
  *handled = false;
  return 0;
}

}  // namespace ui
