/*
 * Tests drive a TextEditor through typed characters, key presses and mouse calls, then check its
 * text, caret, anchor, scroll and clipboard. The table test builds a fresh editor and an in-memory
 * clipboard for each case and replays its steps. The other tests check revision counting, mouse
 * selection, wrapping and scrolling, password display, and the selection offered to other
 * programs. Two tests set one TextLayout twice, once before and once after an edit, and compare it
 * with a layout set only once.
 */
#include "ui/controls/edit/text_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/controls/edit/text_clipboard.h"
#include "ui/markup/utf.h"
#include "ui/render/font.h"
#include "ui/render/text_layout.h"

namespace ui {
namespace {

// Both the clipboard text and the selection text are public fields, so a case can seed the
// clipboard before its steps and read both afterwards.
class MemoryClipboard : public TextClipboard {
 public:
  void SetText(std::u16string_view text) override { text_.assign(text); }
  std::u16string GetText() override { return text_; }
  void SetSelectionText(std::u16string_view text) override { selection_.assign(text); }
  std::u16string text_;
  std::u16string selection_;
};

// One step of a case: typed text (each UTF-16 unit as one character, the way
// keys and input-method commits arrive), or a key with modifiers.
struct Step {
  std::u16string typed;
  uint32_t key = 0;
  KeyModifiers mod;
};
// A key of 0 marks a typed step; the replay loop relies on this to tell the two kinds apart.
Step Type(std::u16string text) { return {std::move(text), 0, {}}; }
// The modifiers are built positionally, so their order must match KeyModifiers: shift first,
// control second.
Step Key(uint32_t key, bool shift = false, bool control = false) { return {{}, key, {shift, control}}; }
Step Ctrl(uint32_t key, bool shift = false) { return Key(key, shift, true); }

// Cases build these positionally, for example {false, false, true} for digits only, so the field
// order matters.
struct Flags {
  bool multi_line = false;
  bool password = false;
  bool digits = false;
  bool read_only = false;
};

// The expected anchor differs from the caret only when a case ends with a selection; all positions
// are UTF-16 indexes.
struct EditCase {
  const char* name;
  Flags flags;
  std::u16string initial;
  std::u16string clipboard;
  std::vector<Step> steps;
  std::u16string text;
  size_t caret;
  size_t anchor;
  std::u16string clipboard_after;
};

constexpr Flags kSingle{};
// Only the first field, multi_line, is set.
constexpr Flags kMulti{true};

class TextEditorTest : public ::testing::Test {
 protected:
  TextEditorTest() : font_(Font::Create(kSystemUiFontFace, 16)) {}
  std::unique_ptr<Font> font_;
};

TEST_F(TextEditorTest, EditTable) {
  // Three right-to-left letters, used to check that arrows move visually rather than by index.
  const std::u16string kHebrew = u"\u05D0\u05D1\u05D2";
  // Positions count UTF-16 units. For example, "a\U0001F600b" is 4 units long, so two Lefts from
  // the end go 4, then 3, then 1 and skip the pair. "中文输入" ends at 4; Left gives 3, and Back
  // removes index 2, leaving "中文入" with the caret at 2.
  const std::vector<EditCase> cases = {
      {"typing", kSingle, u"", u"", {Type(u"abc")}, u"abc", 3, 3, u""},
      {"input method commit of CJK text", kSingle, u"", u"", {Type(u"中文输入"), Key(vk::kLeft), Key(vk::kBack)},
       u"中文入", 2, 2, u""},
      {"combining mark is one caret step", kSingle, u"ae\u0301", u"", {Key(vk::kLeft)}, u"ae\u0301", 1, 1, u""},
      {"backspace removes base and mark", kSingle, u"ae\u0301", u"", {Key(vk::kBack)}, u"a", 1, 1, u""},
      {"surrogate pair typed and stepped over", kSingle, u"", u"",
       {Type(u"a\U0001F600b"), Key(vk::kLeft), Key(vk::kLeft)}, u"a\U0001F600b", 1, 1, u""},
      {"delete takes a whole pair", kSingle, u"a\U0001F600b", u"", {Key(vk::kHome), Key(vk::kRight), Key(vk::kDelete)},
       u"ab", 1, 1, u""},
      {"control arrows move by word", kSingle, u"hello big world", u"",
       {Key(vk::kHome), Ctrl(vk::kRight), Ctrl(vk::kRight)}, u"hello big world", 9, 9, u""},
      {"control left to word start", kSingle, u"hello big world", u"", {Ctrl(vk::kLeft), Ctrl(vk::kLeft)},
       u"hello big world", 6, 6, u""},
      {"control backspace removes a word", kSingle, u"hello world", u"", {Ctrl(vk::kBack)}, u"hello ", 6, 6, u""},
      {"shift arrows select, typing replaces", kSingle, u"abcd", u"",
       {Key(vk::kLeft, true), Key(vk::kLeft, true), Type(u"X")}, u"abX", 3, 3, u""},
      {"arrow collapses a selection to its side", kSingle, u"abcd", u"", {Ctrl('A'), Key(vk::kLeft)}, u"abcd", 0, 0,
       u""},
      {"shift home selects to line start", kSingle, u"abcd", u"", {Key(vk::kHome, true)}, u"abcd", 0, 4, u""},
      {"undo a typing run at once, then redo", kSingle, u"x", u"", {Type(u"abc"), Ctrl('Z')}, u"x", 1, 1, u""},
      {"redo after undo", kSingle, u"x", u"", {Type(u"abc"), Ctrl('Z'), Ctrl('Y')}, u"xabc", 4, 4, u""},
      {"control shift z redoes", kSingle, u"", u"", {Type(u"ab"), Ctrl('Z'), Ctrl('Z', true)}, u"ab", 2, 2, u""},
      {"undo a backspace run", kSingle, u"abcd", u"", {Key(vk::kBack), Key(vk::kBack), Ctrl('Z')}, u"abcd", 4, 4,
       u""},
      {"undo restores the replaced selection", kSingle, u"abcd", u"", {Ctrl('A'), Type(u"z"), Ctrl('Z')}, u"abcd",
       4, 0, u""},
      {"a new edit drops the redo", kSingle, u"", u"", {Type(u"ab"), Ctrl('Z'), Type(u"c"), Ctrl('Y')}, u"c", 1, 1,
       u""},
      {"copy and paste", kSingle, u"abc", u"", {Ctrl('A'), Ctrl('C'), Key(vk::kEnd), Ctrl('V')}, u"abcabc", 6, 6,
       u"abc"},
      {"cut", kSingle, u"abc", u"", {Key(vk::kLeft, true), Ctrl('X')}, u"ab", 2, 2, u"c"},
      {"single line keeps what precedes a pasted break", kSingle, u"", u"one\r\ntwo", {Ctrl('V')}, u"one", 3, 3,
       u"one\r\ntwo"},
      {"single line ignores return", kSingle, u"ab", u"", {Type(u"\r")}, u"ab", 2, 2, u""},
      {"control characters are not typed", kSingle, u"", u"", {Type(u"a\x01\x1b\x7f")}, u"a", 1, 1, u""},
      {"digits only drops other characters", {false, false, true}, u"", u"x3y", {Type(u"a1b2"), Ctrl('V')}, u"123",
       3, 3, u"x3y"},
      {"password refuses copy and cut", {false, true}, u"secret", u"keep", {Ctrl('A'), Ctrl('C'), Ctrl('X')},
       u"secret", 6, 0, u"keep"},
      {"password takes paste", {false, true}, u"", u"pw", {Ctrl('V')}, u"pw", 2, 2, u"pw"},
      {"read-only refuses edits but copies", {false, false, false, true}, u"fixed", u"",
       {Type(u"x"), Key(vk::kBack), Ctrl('V'), Ctrl('A'), Ctrl('C')}, u"fixed", 5, 0, u"fixed"},
      {"multi-line return inserts a line", kMulti, u"ab", u"", {Key(vk::kLeft), Type(u"\r")}, u"a\nb", 2, 2, u""},
      {"multi-line keeps pasted breaks", kMulti, u"", u"1\r\n2\r3", {Ctrl('V')}, u"1\n2\n3", 5, 5, u"1\r\n2\r3"},
      {"up and down keep the column", kMulti, u"abcd\nx\nabcd", u"",
       {Key(vk::kUp), Key(vk::kUp), Key(vk::kDown, true)}, u"abcd\nx\nabcd", 6, 4, u""},
      {"home and end of a line", kMulti, u"ab\ncd\nef", u"", {Key(vk::kUp), Key(vk::kHome), Key(vk::kEnd, true)},
       u"ab\ncd\nef", 5, 3, u""},
      {"control home and end", kMulti, u"ab\ncd", u"", {Ctrl(vk::kHome), Ctrl(vk::kEnd, true)}, u"ab\ncd", 5, 0,
       u""},
      {"left at a line's start goes to the line above", kMulti, u"ab\ncd", u"", {Key(vk::kHome), Key(vk::kLeft)},
       u"ab\ncd", 2, 2, u""},
      {"right at a line's end goes below", kMulti, u"ab\ncd", u"", {Ctrl(vk::kHome), Key(vk::kEnd), Key(vk::kRight)},
       u"ab\ncd", 3, 3, u""},
      {"word moves cross lines", kMulti, u"one\ntwo", u"", {Key(vk::kHome), Ctrl(vk::kLeft)}, u"one\ntwo", 0, 0, u""},
      {"backspace joins lines", kMulti, u"ab\ncd", u"", {Key(vk::kHome), Key(vk::kBack)}, u"abcd", 2, 2, u""},
      {"a selection across lines is removed whole", kMulti, u"ab\ncd", u"",
       {Key(vk::kLeft), Key(vk::kLeft, true), Key(vk::kLeft, true), Key(vk::kLeft, true), Key(vk::kBack)}, u"ad", 1,
       1, u""},
      {"right-to-left text: right arrow steps back", kSingle, kHebrew, u"", {Key(vk::kRight)}, kHebrew, 2, 2, u""},
  };
  // Each case gets its own editor and clipboard, so no history, selection or pending surrogate
  // carries over between cases.
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryClipboard clipboard;
    clipboard.text_ = c.clipboard;
    TextEditor editor;
    editor.SetFont(font_.get());
    // The flags are set before SetText because SetText filters a single-line field's text through
    // the multi-line and digits rules.
    editor.SetMultiLine(c.flags.multi_line);
    editor.SetPassword(c.flags.password);
    editor.SetDigitsOnly(c.flags.digits);
    editor.SetClipboard(&clipboard);
    editor.SetViewSize({300, 100});
    editor.SetText(c.initial);
    // Read-only is set after SetText.
    editor.SetReadOnly(c.flags.read_only);
    for (const Step& step : c.steps) {
      if (step.key) {
        editor.HandleKey(step.key, step.mod);
      } else {
        // Each UTF-16 unit is sent on its own, so a surrogate pair goes through the editor's
        // pending-high-surrogate path.
        for (char16_t unit : step.typed) editor.HandleChar(unit);
      }
    }
    EXPECT_EQ(Utf16ToUtf8(editor.text()), Utf16ToUtf8(c.text));
    EXPECT_EQ(editor.caret(), c.caret);
    EXPECT_EQ(editor.anchor(), c.anchor);
    EXPECT_EQ(Utf16ToUtf8(clipboard.text_), Utf16ToUtf8(c.clipboard_after));
  }
}

// Moving the caret and a refused control character leave the revision alone; typing 'a' and
// removing it count one each.
TEST_F(TextEditorTest, RevisionCountsChangesOnly) {
  TextEditor editor;
  editor.SetViewSize({200, 40});
  const uint64_t start = editor.revision();
  editor.HandleKey(vk::kLeft, {});
  editor.HandleChar(u'\x01');
  EXPECT_EQ(editor.revision(), start);
  editor.HandleChar(u'a');
  editor.HandleKey(vk::kBack, {});
  EXPECT_EQ(editor.revision(), start + 2);
  // Backspace at index 0 returns before Replace, so no revision is added.
  editor.HandleKey(vk::kBack, {});  // nothing left to remove
  EXPECT_EQ(editor.revision(), start + 2);
}

// In "alpha beta gamma", "beta" spans 6 to 10 and the whole text is 16 units long.
TEST_F(TextEditorTest, MouseClickDragAndWord) {
  TextEditor editor;
  editor.SetFont(font_.get());
  editor.SetViewSize({400, 40});
  editor.SetText(u"alpha beta gamma");
  const TextLayout& layout = editor.Layout();
  // y is the middle of the first line, so every hit test falls on that line.
  const int y = layout.LineHeight() / 2;
  // Halfway between the caret slots for 7 and 8 lies inside "beta".
  const int beta_mid = (layout.CaretRect(7).left + layout.CaretRect(8).left) / 2;
  editor.SelectWordAt({beta_mid, y});
  EXPECT_EQ(editor.SelectedText(), u"beta");
  editor.Press({0, y}, false);
  EXPECT_EQ(editor.caret(), 0u);
  // The anchor stays at 0 from the press, so dragging to the slot for index 5 selects 0 to 5,
  // which is "alpha".
  editor.DragTo({layout.CaretRect(5).left, y});
  EXPECT_EQ(editor.SelectedText(), u"alpha");
  editor.Press({1000, y}, true);  // shift+click past the end extends to the end
  EXPECT_EQ(editor.SelectionStart(), 0u);
  EXPECT_EQ(editor.SelectionEnd(), 16u);
}

// Forty copies of "word " make 200 units; at a width of 120 they wrap to many lines.
TEST_F(TextEditorTest, MultiLineWrapsAtViewWidthAndScrollsToCaret) {
  TextEditor editor;
  editor.SetFont(font_.get());
  editor.SetMultiLine(true);
  editor.SetViewSize({120, 40});
  std::u16string text;
  for (int i = 0; i < 40; ++i) text += u"word ";
  editor.SetText(text);
  const TextLayout& layout = editor.Layout();
  EXPECT_GT(layout.LineCount(), 5);
  EXPECT_LE(layout.NaturalSize().cx, 120);
  // The caret at the end is inside the view, so the view scrolled down.
  EXPECT_GT(editor.scroll().y, 0);
  const UiRect caret = editor.CaretRectInView();
  EXPECT_GE(caret.top, 0);
  EXPECT_LE(caret.bottom, 40);
  // {false, true} means control without shift, so this is Ctrl+Home, which moves to index 0.
  editor.HandleKey(vk::kHome, {false, true});
  EXPECT_EQ(editor.scroll().y, 0);
  // Natural size without wrapping is one long line.
  const UiSize one_line = editor.NaturalSize(0);
  EXPECT_EQ(one_line.cy, layout.LineHeight());
  EXPECT_GT(one_line.cx, 120);
}

TEST_F(TextEditorTest, EditedParagraphsLayOutLikeAFreshLayout) {
  // Typing lays out only the paragraph that changed; every position must
  // still be where a layout made from scratch puts it.
  TextLayoutOptions options;
  options.font = font_.get();
  options.multi_line = true;
  options.wrap_width = 150;
  // The first paragraph ends at index 41.
  std::u16string text = u"first paragraph with enough words to wrap\nsecond\n\nlast one 中文 too";
  TextLayout edited;
  edited.Set(text, options);
  // Index 45 falls inside "second", so this insertion changes the second paragraph.
  text.insert(45, u"MORE WORDS HERE ");
  // Removing units 3 to 6 turns "first paragraph" into "firaragraph", so the first paragraph
  // changes as well.
  text.erase(3, 4);
  edited.Set(text, options);
  TextLayout fresh;
  fresh.Set(text, options);
  EXPECT_EQ(edited.LineCount(), fresh.LineCount());
  EXPECT_EQ(edited.NaturalSize().cx, fresh.NaturalSize().cx);
  EXPECT_EQ(edited.NaturalSize().cy, fresh.NaturalSize().cy);
  // The loop runs up to and including text.size(), so the end position is checked too.
  for (size_t i = 0; i <= text.size(); ++i) {
    SCOPED_TRACE(i);
    const UiRect a = edited.CaretRect(i);
    const UiRect b = fresh.CaretRect(i);
    EXPECT_EQ(a.left, b.left);
    EXPECT_EQ(a.top, b.top);
    // A point 2 pixels below each caret's top must hit the same index in both layouts.
    EXPECT_EQ(edited.HitTest({a.left, a.top + 2}), fresh.HitTest({a.left, a.top + 2}));
  }
}

TEST_F(TextEditorTest, LongTextsRemakeTheParagraphLayoutsTheyDropped) {
  TextLayoutOptions options;
  options.font = font_.get();
  options.multi_line = true;
  options.wrap_width = 400;
  std::u16string text;
  std::vector<size_t> starts;
  for (int i = 0; i < 300; ++i) {
    starts.push_back(text.size());
    text += u"line " + Utf8ToUtf16(std::to_string(i)) + u"\n";
  }
  TextLayout layout;
  layout.Set(text, options);
  text.insert(starts[150] + 1, u"x");  // one edit in the middle
  layout.Set(text, options);
  const int line = layout.LineHeight();
  // 300 lines plus the empty line after the final break gives 301.
  EXPECT_EQ(layout.LineCount(), 301);
  for (size_t i = 0; i < starts.size(); ++i) {
    SCOPED_TRACE(i);
    // Lines after 150 start one unit later because of the inserted "x".
    const size_t start = starts[i] + (i > 150 ? 1 : 0);
    EXPECT_EQ(layout.CaretRect(start).top, static_cast<int>(i) * line);
    EXPECT_EQ(layout.HitTest({0, static_cast<int>(i) * line + 2}), start);
    EXPECT_EQ(layout.LineEnd(start), start + (i == 150 ? 9u : 8u) - (i < 10 ? 2u : i < 100 ? 1u : 0u));
  }
}

// SetText leaves the caret at the end, so a 50-pixel view must scroll sideways to show it.
TEST_F(TextEditorTest, SingleLineScrollsSideways) {
  TextEditor editor;
  editor.SetFont(font_.get());
  editor.SetViewSize({50, 20});
  editor.SetText(u"a rather long line of text");
  EXPECT_GT(editor.scroll().x, 0);
  EXPECT_LE(editor.CaretRectInView().left, 50);
  editor.HandleKey(vk::kHome, {});
  EXPECT_EQ(editor.scroll().x, 0);
}

// The masked text "a\U0001F600c" must be as wide as three bullets: one bullet per character, not
// per UTF-16 unit.
TEST_F(TextEditorTest, PasswordShowsOneBulletPerCharacter) {
  TextEditor plain;
  TextEditor hidden;
  for (TextEditor* e : {&plain, &hidden}) {
    e->SetFont(font_.get());
    e->SetViewSize({300, 30});
  }
  hidden.SetPassword(true);
  plain.SetText(u"\u2022\u2022\u2022");
  hidden.SetText(u"a\U0001F600c");  // three characters, four units
  EXPECT_EQ(hidden.Layout().NaturalSize().cx, plain.Layout().NaturalSize().cx);
  // From index 4, Left goes to 3, and the next Left skips both units of the pair to reach 1.
  hidden.HandleKey(vk::kLeft, {});
  hidden.HandleKey(vk::kLeft, {});
  EXPECT_EQ(hidden.caret(), 1u);
}

// Ctrl+Shift+Left from the end selects "me" (indexes 5 to 7). The selection is offered as
// selection text, while the clipboard text stays untouched.
TEST_F(TextEditorTest, SelectionOffersPrimaryText) {
  MemoryClipboard clipboard;
  TextEditor editor;
  editor.SetClipboard(&clipboard);
  editor.SetViewSize({300, 30});
  editor.SetText(u"pick me");
  editor.HandleKey(vk::kLeft, {true, true});
  EXPECT_EQ(clipboard.selection_, u"me");
  EXPECT_TRUE(clipboard.text_.empty());
}

}  // namespace
}  // namespace ui
