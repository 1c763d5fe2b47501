/*
 * Runs a text field on top of a TextEditor held in editor_, which owns the text, caret, selection,
 * scroll and layout; this class turns input events into editor calls and paints what the editor
 * lays out. Every edit goes through Edit, which detects changes by the editor's revision, relays
 * out and sends kTextChange. LayoutText decides the text area and whether the vertical scroll bar
 * shows, and ToView maps control points into that area after alignment. Text set before DoInit
 * goes straight to the editor; DoInit applies the font once and sets the text again. Painting
 * draws the prompt, the laid-out text with selection, then the caret or an input-method
 * composition.
 */
#include "ui/controls/rich_edit.h"

#include <algorithm>

#include "platform/display/key_state.h"
#include "tasks/timer_manager.h"
#include "ui/controls/edit/display_clipboard.h"
#include "ui/core/attribute_table.h"
#include "ui/core/attribute_value.h"
#include "ui/markup/utf.h"
#include "ui/render/font.h"
#include "ui/render/render_context.h"
#include "ui/resources/global_resources.h"

namespace ui {
namespace {

GlobalResources& Res() { return GlobalResources::Instance(); }

constexpr uint32_t kDefaultTextArgb = 0xFF000000;
constexpr uint32_t kSelectionArgb = 0xFF3399FF;
constexpr uint32_t kSelectedTextArgb = 0xFFFFFFFF;
constexpr uint32_t kTrackArgb = 0x20000000;
constexpr uint32_t kThumbArgb = 0x80000000;
// Lines scrolled per 120 units of wheel delta.
constexpr int kWheelLines = 3;

}  // namespace

RichEdit::RichEdit() {
  normal_text_color_ = Res().DefaultTextColorName();
  disabled_text_color_ = Res().DefaultDisabledTextColorName();
  editor_.SetClipboard(DisplayClipboard::Get());
}

RichEdit::~RichEdit() = default;

std::u16string RichEdit::Utf8ToUtf16Text(std::string_view text) { return Utf8ToUtf16(text); }

std::string RichEdit::GetTextUtf8() const { return Utf16ToUtf8(editor_.text()); }

// Runs once. The font reaches the editor before the text is set again, so the text is laid out
// with it; initial_text_ holds the last value given to SetText.
void RichEdit::DoInit() {
  if (engine_ready_) return;
  engine_ready_ = true;
  ApplyFont();
  editor_.SetText(initial_text_);
}

template <typename F>
void RichEdit::Edit(F&& action) {
  // A changed revision is how an action is known to have changed the text.
  const uint64_t before = editor_.revision();
  action();
  caret_on_ = true;  // the caret shows at once after any key
  // Changed text can alter the natural size: auto-sized fields ask their ancestors for layout,
  // others redo their own text area. Otherwise only the scroll bar follows the editor's scroll.
  if (editor_.revision() != before) {
    if (IsAutoSized()) {
      RequestAncestorLayout();
    } else {
      LayoutText();
    }
  } else {
    vbar_.SetScrollPos(editor_.scroll().y);
  }
  Repaint();
  // Sent after the repaint request, and only when the revision moved.
  if (editor_.revision() != before && window_) window_->SendNotify(this, EventType::kTextChange);
}

void RichEdit::SetText(std::u16string_view text) {
  initial_text_.assign(text);
  // Before initialisation the editor is filled directly, with no layout and no kTextChange.
  if (!engine_ready_) {
    editor_.SetText(text);
    return;
  }
  if (editor_.text() == text) return;
  Edit([&] { editor_.SetText(text); });
}

// Negative widths are passed as 0.
UiSize RichEdit::GetNaturalSize(int width) { return editor_.NaturalSize(std::max(width, 0)); }

UiSize RichEdit::Measure(UiSize available) {
  if (fixed_width_ != kSizeAuto && fixed_height_ != kSizeAuto) return {fixed_width_, fixed_height_};
  const UiRect pad = GetLayout()->GetPadding();
  UiSize size{fixed_width_, fixed_height_};
  // An automatic width uses the natural size at width 0 and, when the height is automatic too, its
  // height; padding is added on both axes.
  if (fixed_width_ == kSizeAuto) {
    const UiSize natural = GetNaturalSize(0);
    size.cx = natural.cx + pad.left + pad.right;
    if (fixed_height_ == kSizeAuto) size.cy = natural.cy + pad.top + pad.bottom;
    return size;
  }
  // A stretching field wraps at the room it is offered.
  const int width = fixed_width_ > 0 ? fixed_width_ : available.cx;
  size.cy = GetNaturalSize(std::max(0, width - pad.left - pad.right)).cy + pad.top + pad.bottom;
  return size;
}

void RichEdit::SetPos(UiRect rect) {
  // The text area depends on the new rect, so it is laid out again each time.
  Box::SetPos(rect);
  LayoutText();
}

void RichEdit::LayoutText() {
  UiRect area = GetPaddingPos();
  // Padding larger than the rect gives an empty area, not a negative one.
  area.right = std::max(area.right, area.left);
  area.bottom = std::max(area.bottom, area.top);
  vbar_shown_ = false;
  if (style_ & kStyleVScroll) {
    const int bar = Res().ScaleValue(ScrollBar::kWidth);
    // The bar shows only with kStyleVScroll, when the text at full width is taller than the area
    // and the area is wider than the bar. Example: a 300x100 area, a 10-wide bar and text 250 high
    // leave a 290-wide text area.
    if (editor_.NaturalSize(area.Width()).cy > area.Height() && area.Width() > bar) {
      vbar_shown_ = true;
      area.right -= bar;
      vbar_.SetRect({area.right, area.top, area.right + bar, area.bottom});
    }
  }
  text_rect_ = area;
  editor_.SetViewSize({area.Width(), area.Height()});
  // The range is the laid-out height against the visible height.
  vbar_.SetRange(editor_.Layout().NaturalSize().cy, area.Height());
  vbar_.SetScrollPos(editor_.scroll().y);
}

void RichEdit::SetEnabled(bool enabled) {
  if (enabled == IsEnabled()) return;
  Box::SetEnabled(enabled);
  // A disabled field stops blinking and ends any drag selection.
  if (!enabled) {
    StopCaret();
    selecting_ = false;
  }
  Repaint();
}

void RichEdit::SetStyleBit(uint32_t bit, bool on) { style_ = on ? (style_ | bit) : (style_ & ~bit); }

uint32_t RichEdit::GetStyle() const {
  uint32_t style = style_;
  // Switches held by the editor are merged into the bits kept in style_.
  if (IsMultiLine()) style |= kStyleMultiLine;
  if (IsReadOnly()) style |= kStyleReadOnly;
  if (IsPassword()) style |= kStylePassword;
  if (IsNumberOnly()) style |= kStyleNumber;
  // A field with a scroll bar keeps it shown, disabled, when nothing scrolls.
  if (style_ & (kStyleVScroll | kStyleHScroll)) style |= kStyleDisableNoScroll;
  return style;
}

void RichEdit::SetMultiLine(bool on) {
  editor_.SetMultiLine(on);
  // Switching between one and many lines can change the height, so ancestors lay out again.
  RequestAncestorLayout();
}

void RichEdit::SetReadOnly(bool on) {
  editor_.SetReadOnly(on);
  Repaint();
}

void RichEdit::SetPassword(bool on) {
  editor_.SetPassword(on);
  Repaint();
}

// Digits are also filtered in OnChar, before the editor sees the character.
void RichEdit::SetNumberOnly(bool on) { editor_.SetDigitsOnly(on); }

void RichEdit::SetFont(int index) {
  font_ = index;
  // Before initialisation only the index is kept; DoInit applies it.
  if (engine_ready_) ApplyFont();
}

void RichEdit::ApplyFont() {
  editor_.SetFont(Res().FontHandle(font_));
  RequestAncestorLayout();
}

void RichEdit::SetNormalTextColor(std::u16string_view name) {
  normal_text_color_.assign(SkipBlanks(name));
  // Repaints only when the colour being changed is the one in use.
  if (IsEnabled()) Repaint();
}

void RichEdit::SetDisabledTextColor(std::u16string_view name) {
  disabled_text_color_.assign(SkipBlanks(name));
  if (!IsEnabled()) Repaint();
}

void RichEdit::SetPromptText(std::u16string_view text) {
  prompt_text_.assign(text);
  Repaint();
}

void RichEdit::SetPromptTextId(std::u16string_view id) {
  prompt_text_id_.assign(id);
  Repaint();
}

std::u16string RichEdit::GetPromptText() const {
  // Set text wins over the id; the id is looked up at each call.
  if (prompt_text_.empty() && !prompt_text_id_.empty()) return Res().LookupString(prompt_text_id_);
  return prompt_text_;
}

void RichEdit::SetFocusedImage(std::u16string_view text) {
  focused_image_.SetImageString(text);
  Repaint();
}

// Example: "left hcenter" finds left at 0 and hcenter at 5, so centring wins. Plain "center" is
// not a horizontal word here, and "vcenter" does not contain "hcenter". Without any horizontal
// word the horizontal bits stay as they are.
void RichEdit::ApplyAlign(std::u16string_view value) {
  // Substring search, later words win.
  auto last = [value](std::u16string_view word) {
    const size_t at = value.rfind(word);
    return at == std::u16string_view::npos ? -1 : static_cast<int>(at);
  };
  const int left = last(u"left");
  const int center = last(u"hcenter");
  const int right = last(u"right");
  if (left >= 0 || center >= 0 || right >= 0) {
    style_ &= ~(kStyleCenter | kStyleRight);
    const int best = std::max({left, center, right});
    if (best == center) style_ |= kStyleCenter;
    if (best == right) style_ |= kStyleRight;
    // The editor gets 0, 1 or 2 for left, centre or right.
    editor_.SetAlign(best == center ? 1 : best == right ? 2 : 0);
  }
  const int top = last(u"top");
  const int vcenter = last(u"vcenter");
  const int bottom = last(u"bottom");
  const int best = std::max({top, vcenter, bottom});
  if (best >= 0) valign_ = best == vcenter ? VAlign::kCenter : best == bottom ? VAlign::kBottom : VAlign::kTop;
  Repaint();
}

// textid is looked up once here and set as plain text, unlike prompttextid, which is kept as an
// id.
const AttributeTable<RichEdit>& RichEdit::RichEditAttributes() {
  using R = RichEdit;
  using V = std::u16string_view;
  // Most switches change only for "true" or "false"; the scroll bars read any
  // other text as false.
  static const AttributeTable<RichEdit> table{
      {u"vscrollbar",
       [](R& r, V v) {
         r.SetStyleBit(kStyleVScroll, ParseBool(v));
         // A scroll bar change alters the text area, so layout is requested.
         r.RequestAncestorLayout();
         return IsBoolText(v);
       }},
      {u"autovscroll", [](R& r, V v) { return IsBoolText(v) && (r.SetStyleBit(kStyleAutoVScroll, ParseBool(v)), true); }},
      {u"hscrollbar",
       [](R& r, V v) { return r.SetStyleBit(kStyleHScroll, ParseBool(v)), IsBoolText(v); }},
      {u"autohscroll", [](R& r, V v) { return IsBoolText(v) && (r.SetStyleBit(kStyleAutoHScroll, ParseBool(v)), true); }},
      {u"multiline", [](R& r, V v) { return IsBoolText(v) && (r.SetMultiLine(ParseBool(v)), true); }},
      {u"readonly", [](R& r, V v) { return IsBoolText(v) && (r.SetReadOnly(ParseBool(v)), true); }},
      {u"password", [](R& r, V v) { return IsBoolText(v) && (r.SetPassword(ParseBool(v)), true); }},
      {u"number", [](R& r, V v) { return IsBoolText(v) && (r.SetNumberOnly(ParseBool(v)), true); }},
      {u"align", [](R& r, V v) { return r.ApplyAlign(v), true; }},
      {u"normaltextcolor", [](R& r, V v) { return r.SetNormalTextColor(v), true; }},
      {u"disabledtextcolor", [](R& r, V v) { return r.SetDisabledTextColor(v), true; }},
      {u"caretcolor", [](R& r, V v) { return r.SetCaretColor(SkipBlanks(v)), true; }},
      // Only ever switched on.
      {u"promptmode",
       [](R& r, V v) {
         if (v == u"true") r.prompt_mode_ = true;
         return IsBoolText(v);
       }},
      {u"promptcolor", [](R& r, V v) { return r.SetPromptColor(SkipBlanks(v)), true; }},
      {u"prompttext", [](R& r, V v) { return r.SetPromptText(v), true; }},
      {u"prompttextid", [](R& r, V v) { return r.SetPromptTextId(v), true; }},
      {u"focusedimage", [](R& r, V v) { return r.SetFocusedImage(v), true; }},
      {u"font", [](R& r, V v) { return r.SetFont(ParseInt(v)), IsIntText(v); }},
      {u"text", [](R& r, V v) { return r.SetText(v), true; }},
      {u"textid", [](R& r, V v) { return r.SetText(Res().LookupString(v)), true; }},
      {u"wanttab", [](R& r, V v) { return r.SetWantTab(ParseBool(v)), IsBoolText(v); }},
      {u"wantreturnmsg", [](R& r, V v) { return r.SetWantReturnMsg(ParseBool(v)), IsBoolText(v); }},
      {u"returnmsgwantctrl", [](R& r, V v) { return r.SetReturnMsgWantCtrl(ParseBool(v)), IsBoolText(v); }},
      {u"rich", [](R& r, V v) { return r.SetRich(ParseBool(v)), IsBoolText(v); }},
  };
  return table;
}

void RichEdit::SetAttribute(std::u16string_view name, std::u16string_view value) {
  if (!RichEditAttributes().Apply(*this, name, value)) Box::SetAttribute(name, value);
}

void RichEdit::AppendAttributeNames(std::vector<std::u16string_view>* names) const {
  RichEditAttributes().AppendNames(names);
  Box::AppendAttributeNames(names);
}

KeyModifiers RichEdit::Modifiers() const {
  // Reads the keys' current state, not anything carried by the event.
  return {platform::IsKeyHeld(vk::kShift), platform::IsKeyHeld(vk::kControl)};
}

UiPoint RichEdit::ToView(UiPoint p) const {
  UiPoint origin{text_rect_.left, text_rect_.top};
  // Short text sits where the vertical alignment puts it.
  const int natural = const_cast<TextEditor&>(editor_).Layout().NaturalSize().cy;
  const int room = text_rect_.Height() - natural;
  // Example: a 100-high area showing 40 of text, centred vertically, moves the origin 30 down; a
  // point 50 below the area's top maps to y 20.
  if (room > 0 && valign_ == VAlign::kCenter) origin.y += room / 2;
  if (room > 0 && valign_ == VAlign::kBottom) origin.y += room;
  if (!IsMultiLine()) {
    const int free = text_rect_.Width() - const_cast<TextEditor&>(editor_).Layout().NaturalSize().cx;
    if (free > 0 && (style_ & kStyleCenter)) origin.x += free / 2;
    // Horizontal offsets apply only to single-line text; with both bits set, centring wins.
    if (free > 0 && (style_ & kStyleRight) && !(style_ & kStyleCenter)) origin.x += free;
  }
  return {p.x - origin.x, p.y - origin.y};
}

void RichEdit::HandleEvent(EventArgs& event) {
  if (!IsEnabled()) {
    // A disabled field shows the arrow cursor and passes every other event to the box.
    if (event.type == EventType::kSetCursor && window_) return window_->SetCursor(CursorType::kArrow);
    return Box::HandleEvent(event);
  }
  switch (event.type) {
    case EventType::kKeyDown:
      return OnKeyDown(event);
    case EventType::kChar:
      return OnChar(event);
    case EventType::kKeyUp:
      // Key releases are consumed.
      return;
    case EventType::kImeStartComposition:
    case EventType::kImeEndComposition:
      // A composition shows only while one is running in an editable field.
      composing_ = event.type == EventType::kImeStartComposition && !IsReadOnly();
      Repaint();
      return;
    case EventType::kSetCursor:
      if (window_) {
        // The arrow shows over a visible scroll bar, the text cursor elsewhere.
        window_->SetCursor(vbar_shown_ && vbar_.rect().Contains(event.mouse_point) ? CursorType::kArrow
                                                                                  : CursorType::kIBeam);
      }
      return;
    case EventType::kInternalSetFocus:
      // The box takes focus before the caret starts; on losing focus the caret stops before the
      // box is told.
      Box::HandleEvent(event);
      StartCaret();
      return;
    case EventType::kInternalKillFocus:
      StopCaret();
      selecting_ = false;
      Box::HandleEvent(event);
      return;
    case EventType::kMouseWheel: {
      // Ctrl with the wheel is consumed without scrolling.
      if (platform::IsKeyHeld(vk::kControl)) return;
      if (!IsMultiLine() || editor_.MaxScrollY() <= 0) return Box::HandleEvent(event);
      // Example: a delta of 120 gives -3 lines, scrolling up three line heights; -240 scrolls down
      // six.
      const int lines = -event.WheelDelta() * kWheelLines / 120;
      editor_.ScrollTo(editor_.scroll().y + lines * editor_.Layout().LineHeight());
      vbar_.SetScrollPos(editor_.scroll().y);
      Repaint();
      return;
    }
    default:
      if (OnMouse(event)) return;
      Box::HandleEvent(event);
  }
}

bool RichEdit::OnMouse(EventArgs& event) {
  switch (event.type) {
    case EventType::kMouseButtonDown:
      // A press on the visible bar scrolls; elsewhere it focuses, places the caret and starts a
      // drag selection, with shift extending the selection.
      if (vbar_shown_ && vbar_.Press(event.mouse_point)) {
        editor_.ScrollTo(vbar_.scroll_pos());
      } else {
        SetFocus();
        editor_.Press(ToView(event.mouse_point), Modifiers().shift);
        selecting_ = true;
        caret_on_ = true;
      }
      Repaint();
      return true;
    case EventType::kMouseMove:
      // A bar drag takes priority over selection; a plain move returns false so the box gets it.
      if (vbar_.Drag(event.mouse_point)) {
        editor_.ScrollTo(vbar_.scroll_pos());
      } else if (selecting_) {
        editor_.DragTo(ToView(event.mouse_point));
        vbar_.SetScrollPos(editor_.scroll().y);
      } else {
        return false;
      }
      Repaint();
      return true;
    case EventType::kMouseButtonUp:
      // Releasing always ends a selection drag and is consumed.
      selecting_ = false;
      if (vbar_.Release()) Repaint();
      return true;
    case EventType::kInternalDoubleClick:
    case EventType::kMouseDoubleClick:
      // Read-only fields select everything on a double click, editable ones the word under the
      // pointer.
      if (IsReadOnly()) {
        editor_.SelectAll();
      } else {
        editor_.SelectWordAt(ToView(event.mouse_point));
      }
      selecting_ = false;
      Repaint();
      return true;
    default:
      return false;
  }
}

void RichEdit::OnKeyDown(EventArgs& event) {
  const uint32_t key = event.key_char;
  const KeyModifiers mod = Modifiers();
  if (key == vk::kReturn) {
    // Return is reported instead of typed when wanted, shift is up, and ctrl matches
    // return_msg_want_ctrl_. Example: with that flag off, plain Return notifies while Ctrl+Return
    // goes to the editor as '\r'; Shift+Return always goes to the editor.
    if (!mod.shift && want_return_msg_ && (return_msg_want_ctrl_ ? mod.control : !mod.control)) {
      if (window_) window_->SendNotify(this, EventType::kReturn);
      return;
    }
    Edit([&] { editor_.HandleChar(u'\r'); });
    return;
  }
  Edit([&] { editor_.HandleKey(key, mod); });
}

void RichEdit::OnChar(EventArgs& event) {
  const char16_t ch = event.key_char;
  if (ch == u'\r' || ch == u'\n') return;  // return is handled with its key
  if (ch == u'\t') {
    // Without want_tab_ a tab is reported as kTab and not inserted.
    if (!want_tab_) {
      if (window_) window_->SendNotify(this, EventType::kTab);
      return;
    }
    Edit([&] { editor_.InsertText(u"\t", true); });
    return;
  }
  // Number-only fields drop any character outside 0 to 9.
  if (IsNumberOnly() && (ch < u'0' || ch > u'9')) return;
  Edit([&] { editor_.HandleChar(ch); });
}

void RichEdit::StartCaret() {
  caret_on_ = true;
  // Any running blink timer is cancelled first, so only one exists. Read-only fields get no timer
  // and keep caret_on_ true.
  caret_timer_.Cancel();
  if (IsReadOnly()) return;
  nbase::TimerManager::GetInstance()->AddTimer(
      caret_timer_.GetWeakFlag(),
      [this] {
        caret_on_ = !caret_on_;
        Repaint();
      },
      kCaretBlinkMs, -1);
}

void RichEdit::StopCaret() {
  caret_timer_.Cancel();
  caret_on_ = false;
}

uint32_t RichEdit::TextColor() const {
  const std::u16string& name = IsEnabled() ? normal_text_color_ : disabled_text_color_;
  const uint32_t argb = name.empty() ? 0 : Res().LookupColor(name);
  // An empty name or a lookup of 0 falls back to kDefaultTextArgb.
  return argb ? argb : kDefaultTextArgb;
}

void RichEdit::PaintStateImages(IRenderContext* render) {
  // Read-only fields draw no state images; a focused field with a focused image draws only that
  // image.
  if (IsReadOnly()) return;
  if (IsFocused() && focused_image_.HasFile()) {
    DrawImage(render, focused_image_);
    return;
  }
  Box::PaintStateImages(render);
}

void RichEdit::PaintText(IRenderContext* render) {
  if (text_rect_.IsEmpty()) return;
  if (editor_.text().empty()) {
    const std::u16string prompt = GetPromptText();
    // The prompt is drawn only for empty editable text with a prompt colour, and before the clip
    // is set, so it is not clipped to the text area.
    if (!IsReadOnly() && !prompt.empty() && !prompt_color_.empty()) {
      const uint32_t format = kTextNoClip | (IsMultiLine() ? 0 : kTextSingleLine);
      render->DrawText(text_rect_, prompt, Res().LookupColor(prompt_color_), font_, format);
    }
  }
  AutoClip clip(render, text_rect_);
  const UiPoint view = ToView({0, 0});
  // Layout coordinates are shifted by the alignment offset from ToView and by the scroll.
  const UiPoint origin{-view.x - editor_.scroll().x, -view.y - editor_.scroll().y};
  // Selection shows only while focused or dragging; otherwise a 0 to 0 range hides it.
  const bool show_selection = IsFocused() || selecting_;
  const TextLayout& layout = editor_.Layout();
  if (!editor_.text().empty()) {
    layout.Draw(render, origin, TextColor(), show_selection ? editor_.SelectionStart() : 0,
                show_selection ? editor_.SelectionEnd() : 0, kSelectionArgb, kSelectedTextArgb);
  }
  if (IsFocused() && !IsReadOnly()) {
    UiRect caret = layout.CaretRect(editor_.caret());
    caret.Offset(origin.x, origin.y);
    // An input method composes at the caret: its candidates follow it.
    if (window_) window_->SetInputCaret(caret);
    if (composing_) {
      PaintComposition(render, caret);
    } else if (caret_on_) {
      // The caret is at least one pixel wide and uses caret_color_ when that resolves, else the
      // text colour.
      caret.right = caret.left + std::max(1, Res().ScaleValue(1));
      const uint32_t argb = caret_color_.empty() ? 0 : Res().LookupColor(caret_color_);
      render->FillRect(caret, argb ? argb : TextColor());
    }
  }
}

void RichEdit::PaintComposition(IRenderContext* render, const UiRect& caret) {
  // at receives the cursor position inside the composition.
  size_t at = 0;
  const std::u16string composition = window_ ? window_->GetInputComposition(&at) : std::u16string();
  if (composition.empty()) return;
  const uint32_t format = kTextSingleLine | kTextNoClip;
  const int width = render->MeasureText(composition, font_, format).Width();
  const UiRect area{caret.left, caret.top, caret.left + width, caret.bottom};
  // The text behind it is covered, as the composition sits where it will be typed.
  const uint32_t back = GetBkColor().empty() ? 0xFFFFFFFF : Res().LookupColor(GetBkColor());
  // A lookup of 0 also falls back to the same constant.
  render->FillRect(area, back ? back : 0xFFFFFFFF);
  const uint32_t color = TextColor();
  render->DrawText(area, composition, color, font_, format);
  const int line = std::max(1, Res().ScaleValue(1));
  // The composition is underlined along the bottom of its area.
  render->FillRect({area.left, area.bottom - line, area.right, area.bottom}, color);
  // Example: at 2 puts the cursor bar after the measured width of the first two characters; at 0
  // puts it at the caret.
  const int x = area.left + (at ? render->MeasureText(composition.substr(0, at), font_, format).Width() : 0);
  render->FillRect({x, area.top, x + line, area.bottom}, color);
}

void RichEdit::PaintChildren(IRenderContext* render, const UiRect& paint_rect) {
  Box::PaintChildren(render, paint_rect);
  // The scroll bar is painted after the children, so it lies over them.
  if (vbar_shown_) vbar_.Paint(render, kTrackArgb, kThumbArgb);
}

}  // namespace ui
