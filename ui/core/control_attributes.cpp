/*
 * Maps every markup attribute a plain Control understands to a setter that parses the text value
 * and applies it, in one table built on the first call to Attributes(). Each setter returns a bool
 * computed from the value's form (IsIntText, IsBoolText, IsSizeText and the like) or from a word
 * match, and several apply the value even when that check fails. SetAttribute looks a name up in
 * the table and reports an unknown-name issue when Apply returns false. ApplyAttributeText feeds a
 * whole attribute list through SetAttribute one pair at a time, which is also how the class
 * attribute expands named styles. Sizes, border sizes, round corners and render offsets pass
 * through the global resources' scaling before they reach the control.
 */
#include "ui/core/attribute_table.h"
#include "ui/core/attribute_value.h"
#include "ui/core/control.h"
#include "ui/core/window_host.h"
#include "ui/resources/global_resources.h"

// Control's markup attributes: one table from name to setter.
namespace ui {
namespace {

// Shorthand for the process-wide resources, used here for scaling and class style lookup.
GlobalResources& Res() { return GlobalResources::Instance(); }

// Accepts the two keywords besides a plain integer; any other text goes to ParseInt as it stands.
int ParseSizeKeyword(std::u16string_view value) {
  if (value == u"stretch") return kSizeStretch;
  if (value == u"auto") return kSizeAuto;
  return ParseInt(value);
}

// "width" and "height": a size below "auto" changes nothing.
bool SetFixedSize(Control& c, std::u16string_view value, bool width) {
  int size = ParseSizeKeyword(value);
  if (size < kSizeAuto) return false;
  // Only positive sizes are scaled, so zero and anything not above zero reach the control
  // unscaled. The size is set even when the text isn't a well-formed size; the returned bool only
  // reports that form.
  if (size > 0) size = Res().ScaleValue(size);
  width ? c.SetFixedWidth(size) : c.SetFixedHeight(size);
  return IsSizeText(value);
}

// Reads all four current border sizes, replaces only the side the member pointer names, and writes
// the four back, so "leftbordersize" leaves top, right and bottom as they were.
bool SetOneBorderSize(Control& c, int UiRect::*side, std::u16string_view value) {
  UiRect sizes = c.GetBorderSizes();
  sizes.*side = Res().ScaleValue(ParseInt(value));
  c.SetBorderSizes(sizes);
  return IsIntText(value);
}

// One of a few words; anything else changes nothing.
template <typename T, size_t N>
bool PickWord(std::u16string_view value, const std::pair<std::u16string_view, T> (&words)[N], T* out) {
  // Linear, exact and case-sensitive; on no match *out is left untouched, so callers must not read
  // it after a false return.
  for (const auto& [word, result] : words) {
    if (value == word) {
      *out = result;
      return true;
    }
  }
  return false;
}

}  // namespace

// The table is a function-local static, built once on the first call and shared by every Control.
const AttributeTable<Control>& Control::Attributes() {
  using C = Control;
  using V = std::u16string_view;
  // "<state>color", "<state>image" and "fore<state>image" for the four states.
#define LUMORA_STATE_ATTRIBUTES(state, State)                                                         \
  {u"" state "color", [](C& c, V v) { return c.SetStateColor(ControlState::State, v), true; }},     \
  {u"" state "image", [](C& c, V v) { return c.SetStateImage(ControlState::State, v), true; }},     \
  {u"fore" state "image", [](C& c, V v) { return c.SetForeStateImage(ControlState::State, v), true; }}
  // In the comma form (call, true), the setter's own result is discarded and the lambda always
  // yields true.
  static const AttributeTable<Control> table{
      LUMORA_STATE_ATTRIBUTES("normal", Normal),
      LUMORA_STATE_ATTRIBUTES("hot", Hot),
      LUMORA_STATE_ATTRIBUTES("pushed", Pushed),
      LUMORA_STATE_ATTRIBUTES("disabled", Disabled),
      {u"class",
       [](C& c, V v) {
         // Classes apply in the order written, so a later class's attributes overwrite an earlier
         // one's.
         for (std::u16string_view class_name : SplitWords(v)) {
           // ApplyAttributeText can lead back into this setter when a class's own list names
           // classes; each class's scope is checked before expanding, and a class whose scope
           // isn't entered is skipped.
           ClassExpansion::Scope scope(c.class_expansion_, class_name);
           if (!scope.entered()) continue;
           std::u16string list = Res().LookupClassStyle(class_name);
           // Global class styles win; the window's own classes are asked only when no global style
           // exists and the control has a window.
           if (list.empty() && c.window_) list = c.window_->GetClassAttributes(class_name);
           if (!list.empty()) c.ApplyAttributeText(list);
         }
         // Unknown and skipped class names still count as accepted.
         return true;
       }},
      {u"halign",
       [](C& c, V v) {
         static constexpr std::pair<std::u16string_view, HorAlign> kWords[] = {
             {u"left", HorAlign::kLeft}, {u"center", HorAlign::kCenter}, {u"right", HorAlign::kRight}};
         HorAlign align;
         // Anything but left, center or right returns false and keeps the current alignment.
         if (!PickWord(v, kWords, &align)) return false;
         c.SetHorAlign(align);
         return true;
       }},
      {u"valign",
       [](C& c, V v) {
         static constexpr std::pair<std::u16string_view, VerAlign> kWords[] = {
             {u"top", VerAlign::kTop}, {u"center", VerAlign::kCenter}, {u"bottom", VerAlign::kBottom}};
         VerAlign align;
         if (!PickWord(v, kWords, &align)) return false;
         c.SetVerAlign(align);
         return true;
       }},
      {u"margin", [](C& c, V v) { return c.SetMargin(ParseFrame(v), true), IsIntListText(v, 4); }},
      {u"bkcolor", [](C& c, V v) { return c.SetBkColor(SkipBlanks(v)), true; }},
      {u"bkcolor1", [](C& c, V v) { return c.SetBkColor(SkipBlanks(v)), true; }},
      {u"bordersize",
       [](C& c, V v) {
         // A comma selects the four-side form: "1,2,3,4" sets each side separately, while "2" sets
         // the single uniform size PaintBorder uses when no side is positive.
         if (v.find(u',') != std::u16string_view::npos) {
           c.SetBorderSizes(Res().ScaleRect(ParseFrame(v)));
           return IsIntListText(v, 4);
         }
         c.SetBorderSize(Res().ScaleValue(ParseInt(v)));
         return IsIntText(v);
       }},
      {u"borderround",
       [](C& c, V v) {
         // Two values, horizontal then vertical radius, each scaled on its own.
         const UiSize round = ParsePair(v);
         c.SetBorderRound({Res().ScaleValue(round.cx), Res().ScaleValue(round.cy)});
         return IsIntListText(v, 2);
       }},
      {u"width", [](C& c, V v) { return SetFixedSize(c, v, true); }},
      {u"height", [](C& c, V v) { return SetFixedSize(c, v, false); }},
      {u"minwidth",
       [](C& c, V v) {
         // Scaled first, so a negative value is rejected after scaling and the old minimum stays.
         const int size = Res().ScaleValue(ParseInt(v));
         if (size < 0) return false;
         c.SetMinWidth(size);
         return IsIntText(v);
       }},
      {u"minheight",
       [](C& c, V v) {
         const int size = Res().ScaleValue(ParseInt(v));
         if (size < 0) return false;
         c.SetMinHeight(size);
         return IsIntText(v);
       }},
      {u"maxwidth", [](C& c, V v) { return c.SetMaxWidth(Res().ScaleValue(ParseSizeKeyword(v))), IsSizeText(v); }},
      {u"maxheight", [](C& c, V v) { return c.SetMaxHeight(Res().ScaleValue(ParseSizeKeyword(v))), IsSizeText(v); }},
      {u"state",
       [](C& c, V v) {
         static constexpr std::pair<std::u16string_view, ControlState> kWords[] = {
             {u"normal", ControlState::Normal},
             {u"hot", ControlState::Hot},
             {u"pushed", ControlState::Pushed},
             {u"disabled", ControlState::Disabled}};
         ControlState state;
         if (!PickWord(v, kWords, &state)) return false;
         c.SetState(state);
         return true;
       }},
      {u"cursortype",
       [](C& c, V v) {
         static constexpr std::pair<std::u16string_view, CursorType> kWords[] = {
             {u"arrow", CursorType::kArrow}, {u"hand", CursorType::kHand}, {u"ibeam", CursorType::kIBeam}};
         // Writes straight into cursor_ only on a match; HandleEvent later turns hand into arrow
         // for a disabled control.
         return PickWord(v, kWords, &c.cursor_);
       }},
      {u"renderoffset",
       [](C& c, V v) {
         const UiSize offset = ParsePair(v);
         c.SetRenderOffset({Res().ScaleValue(offset.cx), Res().ScaleValue(offset.cy)});
         return IsIntListText(v, 2);
       }},
      {u"bordercolor", [](C& c, V v) { return c.SetBorderColor(v), true; }},
      {u"leftbordersize", [](C& c, V v) { return SetOneBorderSize(c, &UiRect::left, v); }},
      {u"topbordersize", [](C& c, V v) { return SetOneBorderSize(c, &UiRect::top, v); }},
      {u"rightbordersize", [](C& c, V v) { return SetOneBorderSize(c, &UiRect::right, v); }},
      {u"bottombordersize", [](C& c, V v) { return SetOneBorderSize(c, &UiRect::bottom, v); }},
      {u"bkimage", [](C& c, V v) { return c.SetBkImage(v), true; }},
      {u"name", [](C& c, V v) { return c.SetName(v), true; }},
      {u"tooltiptext", [](C& c, V v) { return c.SetToolTipText(v), true; }},
      {u"tooltiptextid", [](C& c, V v) { return c.SetToolTipTextId(v), true; }},
      {u"dataid", [](C& c, V v) { return c.SetDataId(v), true; }},
      {u"enabled", [](C& c, V v) { c.SetEnabled(ParseBool(v)); return IsBoolText(v); }},
      {u"mouse", [](C& c, V v) { c.SetMouseEnabled(ParseBool(v)); return IsBoolText(v); }},
      {u"keyboard", [](C& c, V v) { c.SetKeyboardEnabled(ParseBool(v)); return IsBoolText(v); }},
      {u"visible", [](C& c, V v) { c.SetVisible(ParseBool(v)); return IsBoolText(v); }},
      {u"fadevisible", [](C& c, V v) { c.SetFadeVisible(ParseBool(v)); return IsBoolText(v); }},
      {u"float", [](C& c, V v) { c.SetFloat(ParseBool(v)); return IsBoolText(v); }},
      {u"menu", [](C& c, V v) { c.SetContextMenuUsed(ParseBool(v)); return IsBoolText(v); }},
      {u"cache",
       [](C& c, V v) {
         c.cache_ = ParseBool(v);
         // Marking the cache dirty makes the next PaintWithAlpha repaint the offscreen target
         // instead of reusing it.
         c.cache_dirty_ = true;
         return IsBoolText(v);
       }},
      // Present means on, whatever the value says.
      {u"nofocus", [](C& c, V) { return c.no_focus_ = true; }},
      {u"alpha", [](C& c, V v) { return c.SetAlpha(ParseInt(v)), IsIntText(v); }},
      {u"fadealpha", [](C& c, V v) { c.SetAlphaFade(ParseBool(v)); return IsBoolText(v); }},
      {u"fadehot", [](C& c, V v) { c.SetHotFade(ParseBool(v)); return IsBoolText(v); }},
      {u"fadewidth", [](C& c, V v) { c.fade_width_ = ParseBool(v); return IsBoolText(v); }},
      {u"fadeheight", [](C& c, V v) { c.fade_height_ = ParseBool(v); return IsBoolText(v); }},
      {u"fadeinoutxfromleft", [](C& c, V v) { c.fade_in_out_[0] = ParseBool(v); return IsBoolText(v); }},
      {u"fadeinoutxfromright", [](C& c, V v) { c.fade_in_out_[1] = ParseBool(v); return IsBoolText(v); }},
      {u"fadeinoutyfromtop", [](C& c, V v) { c.fade_in_out_[2] = ParseBool(v); return IsBoolText(v); }},
      {u"fadeinoutyfrombottom", [](C& c, V v) { c.fade_in_out_[3] = ParseBool(v); return IsBoolText(v); }},
      {u"receivepointer", [](C& c, V v) { c.receive_pointer_ = ParseBool(v); return IsBoolText(v); }},
  };
#undef LUMORA_STATE_ATTRIBUTES
  return table;
}

void Control::ApplyAttributeText(std::u16string_view list) {
  // Each name/value pair goes through SetAttribute in list order, so a repeated name ends with its
  // last value.
  ForEachAttribute(list, [this](std::u16string_view name, std::u16string_view value) { SetAttribute(name, value); });
}

void Control::SetAttribute(std::u16string_view name, std::u16string_view value) {
  // The end of every class's chain: a name nobody took is unknown.
  if (!Attributes().Apply(*this, name, value)) {
    ReportAttributeIssue(AttributeIssue::Kind::kUnknownName, name, value);
  }
}

void Control::AppendAttributeNames(std::vector<std::u16string_view>* names) const { Attributes().AppendNames(names); }

}  // namespace ui
