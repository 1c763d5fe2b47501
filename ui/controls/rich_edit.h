#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "tasks/weak_callback_flag.h"
#include "ui/controls/edit/text_editor.h"
#include "ui/controls/scroll_bar.h"
#include "ui/core/box.h"

namespace ui {

// The framework's text field ("RichEdit" in skins): a box whose text area
// (its place minus the padding and a shown scroll bar) holds an editing
// engine. Plain text in one font; "rich" is kept as a flag only.
class RichEdit : public Box {
 public:
  // Style bits, in the desktop system's edit-style values. kStyleNumber and
  // kStyleDisableNoScroll share 0x2000 there as here, so GetStyle() alone cannot
  // tell digits-only from a scroll bar: each behaviour is kept by what sets it
  // (the rules by the editing engine, the scroll bars and alignment in the
  // style), and GetStyle() only reports them in the system's form.
  static constexpr uint32_t kStyleCenter = 0x1;
  static constexpr uint32_t kStyleRight = 0x2;
  static constexpr uint32_t kStyleMultiLine = 0x4;
  static constexpr uint32_t kStylePassword = 0x20;
  static constexpr uint32_t kStyleAutoVScroll = 0x40;
  static constexpr uint32_t kStyleAutoHScroll = 0x80;
  static constexpr uint32_t kStyleReadOnly = 0x800;
  static constexpr uint32_t kStyleNumber = 0x2000;
  static constexpr uint32_t kStyleVScroll = 0x200000;
  static constexpr uint32_t kStyleHScroll = 0x100000;
  static constexpr uint32_t kStyleDisableNoScroll = 0x2000;

  enum class VAlign { kTop, kCenter, kBottom };

  // Caret blinking period.
  static constexpr uint32_t kCaretBlinkMs = 530;

  RichEdit();
  ~RichEdit() override;

  // Control / Box.
  void DoInit() override;
  UiSize Measure(UiSize available) override;
  void SetPos(UiRect rect) override;
  void SetEnabled(bool enabled) override;
  void SetAttribute(std::u16string_view name, std::u16string_view value) override;
  void AppendAttributeNames(std::vector<std::u16string_view>* names) const override;
  void HandleEvent(EventArgs& event) override;
  CursorType GetCursorType() const override { return CursorType::kIBeam; }
  void PaintStateImages(IRenderContext* render) override;
  void PaintText(IRenderContext* render) override;
  void PaintChildren(IRenderContext* render, const UiRect& paint_rect) override;

  std::u16string GetText() const { return editor_.text(); }
  std::string GetTextUtf8() const;
  void SetText(std::u16string_view text);
  void SetTextUtf8(std::string_view text) { SetText(Utf8ToUtf16Text(text)); }
  // The text's natural size when laid out `width` pixels wide (0: one line per
  // paragraph), without padding.
  UiSize GetNaturalSize(int width);

  uint32_t GetStyle() const;
  bool IsMultiLine() const { return editor_.multi_line(); }
  bool IsReadOnly() const { return editor_.read_only(); }
  bool IsPassword() const { return editor_.password(); }
  bool IsNumberOnly() const { return editor_.digits_only(); }
  bool IsRich() const { return rich_; }
  bool IsWantTab() const { return want_tab_; }
  bool IsWantReturnMsg() const { return want_return_msg_; }
  bool IsReturnMsgWantCtrl() const { return return_msg_want_ctrl_; }
  void SetMultiLine(bool on);
  void SetReadOnly(bool on);
  void SetPassword(bool on);
  void SetNumberOnly(bool on);
  void SetWantTab(bool on) { want_tab_ = on; }
  void SetWantReturnMsg(bool on) { want_return_msg_ = on; }
  void SetReturnMsgWantCtrl(bool on) { return_msg_want_ctrl_ = on; }
  void SetRich(bool on) { rich_ = on; }
  void SetFont(int index);
  int GetFont() const { return font_; }
  VAlign GetVAlign() const { return valign_; }

  const std::u16string& GetNormalTextColor() const { return normal_text_color_; }
  void SetNormalTextColor(std::u16string_view name);
  void SetDisabledTextColor(std::u16string_view name);
  void SetCaretColor(std::u16string_view name) { caret_color_.assign(name); }
  void SetPromptColor(std::u16string_view name) { prompt_color_.assign(name); }
  void SetPromptText(std::u16string_view text);
  void SetPromptTextId(std::u16string_view id);
  std::u16string GetPromptText() const;
  bool IsPromptMode() const { return prompt_mode_; }
  void SetFocusedImage(std::u16string_view text);

  // The text area in window pixels, and whether the scroll bar shows.
  const UiRect& TextRect() const { return text_rect_; }
  bool IsVScrollBarShown() const { return vbar_shown_; }
  bool IsCaretShown() const { return caret_on_; }
  // An input method is composing into the field (between its composition's
  // start and end); the field shows the composition at its caret.
  bool IsComposing() const { return composing_; }
  TextEditor& Editor() { return editor_; }

 private:
  static const AttributeTable<RichEdit>& RichEditAttributes();

  static std::u16string Utf8ToUtf16Text(std::string_view text);
  // Runs an engine action and raises the text-changed event when the text changed.
  template <typename F>
  void Edit(F&& action);
  void OnKeyDown(EventArgs& event);
  void OnChar(EventArgs& event);
  bool OnMouse(EventArgs& event);
  void SetStyleBit(uint32_t bit, bool on);
  void ApplyAlign(std::u16string_view value);
  void ApplyFont();
  void LayoutText();
  void StartCaret();
  void StopCaret();
  UiPoint ToView(UiPoint window_point) const;
  KeyModifiers Modifiers() const;
  uint32_t TextColor() const;
  // The input method's composition over the text at the caret, underlined,
  // with its own caret.
  void PaintComposition(IRenderContext* render, const UiRect& caret);

  TextEditor editor_;
  // Alignment, automatic scrolling and the scroll bars only.
  uint32_t style_ = kStyleAutoVScroll | kStyleAutoHScroll;
  VAlign valign_ = VAlign::kTop;
  bool want_tab_ = false;
  bool want_return_msg_ = false;
  bool return_msg_want_ctrl_ = false;
  bool rich_ = true;
  std::u16string normal_text_color_;
  std::u16string disabled_text_color_;
  std::u16string caret_color_;
  std::u16string prompt_color_;
  std::u16string prompt_text_;
  std::u16string prompt_text_id_;
  bool prompt_mode_ = false;
  ControlImage focused_image_;
  int font_ = -1;
  std::u16string initial_text_;
  bool engine_ready_ = false;

  UiRect text_rect_;
  ScrollBar vbar_;
  bool vbar_shown_ = false;
  bool selecting_ = false;
  bool shift_down_ = false;
  bool control_down_ = false;
  bool caret_on_ = false;
  bool composing_ = false;
  nbase::WeakCallbackFlag caret_timer_;
};

}  // namespace ui
