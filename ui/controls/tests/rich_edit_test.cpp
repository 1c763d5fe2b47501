/*
 * Tests that lay out small window markup through SkinFixture's Layout, look controls up by name,
 * and check RichEdit's geometry, style bits, prompt painting, scroll bar and text-change event,
 * plus ScrollBar's thumb arithmetic on its own. SetUp must run first: markup here refers to font 0
 * and the "prompt_green" colour, and both are registered there. Expected heights come from OneLine
 * rather than fixed pixel counts, so the tests follow the metrics of the registered font.
 */
#include "ui/controls/rich_edit.h"

#include <gtest/gtest.h>

#include <string>

#include "test_support/ui/skin_fixture.h"
#include "ui/controls/tests/green_pixels.h"
#include "ui/render/render_context.h"

namespace ui::testing {
namespace {

constexpr uint32_t kPromptRgb = 0x00FF00;  // see GreenPixels

class RichEditTest : public SkinFixture {
 protected:
  void SetUp() override {
    SkinFixture::SetUp();
    ASSERT_TRUE(Res().RegisterFont(u"system", 14, false, false, false));
    // The high byte is ORed in so the registered colour is fully opaque, and PromptPixels can then
    // look for kPromptRgb in the painted field.
    Res().RegisterColor(u"prompt_green", 0xFF000000 | kPromptRgb);
  }

  // Gives null when no control has that name or it is not a RichEdit, so tests that go on to use
  // the pointer assert it first.
  RichEdit* Edit(const char* name = "edit") { return dynamic_cast<RichEdit*>(Find(name)); }

  // Lays out one character with font 0, the font the skin registered, giving the height one text
  // line takes.
  int OneLine() {
    TextLayout layout;
    TextLayoutOptions options;
    options.font = Res().FontHandle(0);
    layout.Set(u"x", options);
    return layout.LineHeight();
  }

  // Pixels of (nearly) the prompt colour inside the field after a paint.
  int PromptPixels(RichEdit* edit) {
    // A fresh 400x300 canvas is made on each call, so counts from an earlier paint never carry
    // over.
    auto canvas = Res().RenderFactory()->CreateRenderContext();
    canvas->Resize(400, 300);
    window_->Paint(canvas.get(), {0, 0, 400, 300});
    // Only pixels inside the field's own rectangle are counted, so the other edit's prompt does
    // not add to the result.
    return GreenPixels(*canvas, edit->Pos());
  }
};

TEST_F(RichEditTest, FolderFieldIsOneLineHighPlusItsPadding) {
  ASSERT_TRUE(Layout(u"<Window><VBox><HBox height=\"auto\"><RichEdit name=\"edit\" width=\"stretch\" height=\"auto\" "
                     u"padding=\"6,6,6,6\" font=\"0\" multiline=\"false\" readonly=\"true\" wantreturnmsg=\"false\" rich=\"false\" "
                     u"text=\"/opt/lumora/a folder with a rather long name that does not fit\"/></HBox></VBox></Window>",
                     {300, 200}));
  RichEdit* edit = Edit();
  ASSERT_NE(edit, nullptr);
  // Padding "6,6,6,6" adds 6 above and 6 below, so 12. The long text does not add lines because
  // multiline is false.
  EXPECT_EQ(edit->Pos().Height(), OneLine() + 12);
  EXPECT_EQ(edit->TextRect().Height(), OneLine());
  EXPECT_EQ(edit->TextRect().left, edit->Pos().left + 6);
  EXPECT_TRUE(edit->IsReadOnly());
  // Masking with both bits shows read-only set and multi-line clear at the same time.
  EXPECT_EQ(edit->GetStyle() & (RichEdit::kStyleReadOnly | RichEdit::kStyleMultiLine), RichEdit::kStyleReadOnly);
}

TEST_F(RichEditTest, AutoSizesAreTheNaturalSizePlusPadding) {
  ASSERT_TRUE(Layout(u"<Window><VBox><RichEdit name=\"w\" width=\"auto\" height=\"auto\" padding=\"3,4,5,6\" "
                     u"text=\"Hello\"/><RichEdit name=\"h\" width=\"100\" height=\"auto\" multiline=\"true\" "
                     u"padding=\"2,2,2,2\" text=\"one two three four five six seven eight nine ten\"/></VBox></Window>",
                     {300, 300}));
  RichEdit* w = Edit("w");
  const UiSize natural = w->GetNaturalSize(0);
  // Padding is read as left, top, right, bottom, so the width gains 3 + 5 = 8 and the height gains
  // 4 + 6 = 10.
  EXPECT_EQ(w->Pos().Width(), natural.cx + 8);
  EXPECT_EQ(w->Pos().Height(), natural.cy + 10);
  RichEdit* h = Edit("h");
  EXPECT_EQ(h->Pos().Width(), 100);
  EXPECT_GT(h->Pos().Height(), 3 * OneLine());  // wrapped at 96 pixels
  // Text wraps in 100 minus 2 + 2 = 96 pixels, and the vertical padding adds 2 + 2 = 4 to the
  // height.
  EXPECT_EQ(h->Pos().Height(), h->GetNaturalSize(96).cy + 4);
}

TEST_F(RichEditTest, AttributesSetTheirOwnRulesAndTheSystemStyle) {
  using R = RichEdit;
  struct Case {
    const char16_t* attributes;
    uint32_t style;       // after the default automatic scrolling bits
    const char16_t* takes;  // the text after "a1" is inserted
  };
  // Every case starts from these automatic scrolling bits. Only autovscroll="false" clears one of
  // them.
  const uint32_t kAuto = R::kStyleAutoVScroll | R::kStyleAutoHScroll;
  const uint32_t kVBar = R::kStyleVScroll | R::kStyleDisableNoScroll;
  // A scroll bar and digits-only share one system bit; each keeps its own rule.
  const Case cases[] = {
      {u"multiline=\"true\"", kAuto | R::kStyleMultiLine, u"a1"},
      {u"password=\"true\"", kAuto | R::kStylePassword, u"a1"},
      {u"readonly=\"true\"", kAuto | R::kStyleReadOnly, u""},
      {u"number=\"true\"", kAuto | R::kStyleNumber, u"1"},
      {u"vscrollbar=\"true\"", kAuto | kVBar, u"a1"},
      {u"hscrollbar=\"true\"", kAuto | R::kStyleHScroll | R::kStyleDisableNoScroll, u"a1"},
      {u"vscrollbar=\"true\" hscrollbar=\"false\"", kAuto | kVBar, u"a1"},
      {u"number=\"true\" vscrollbar=\"false\"", kAuto | R::kStyleNumber, u"1"},
      {u"vscrollbar=\"true\" number=\"false\"", kAuto | kVBar, u"a1"},
      {u"number=\"true\" vscrollbar=\"true\"", kAuto | R::kStyleNumber | kVBar, u"1"},
      {u"autovscroll=\"false\"", R::kStyleAutoHScroll, u"a1"},
      {u"autovscroll=\"no\"", kAuto, u"a1"},  // other values are ignored
      {u"align=\"hcenter\"", kAuto | R::kStyleCenter, u"a1"},
      {u"align=\"right vcenter\"", kAuto | R::kStyleRight, u"a1"},
      {u"align=\"right left\"", kAuto, u"a1"},  // later words win
  };
  // Each case uses a fresh RichEdit with no window. The whole style word is compared, then "a1" is
  // inserted to see which characters the field accepts: nothing when read-only, only the digit
  // when number is on.
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.attributes));
    RichEdit edit;
    edit.ApplyAttributeText(c.attributes);
    EXPECT_EQ(edit.GetStyle(), c.style);
    edit.Editor().InsertText(u"a1", false);
    EXPECT_EQ(edit.GetText(), c.takes);
  }
  RichEdit edit;
  edit.ApplyAttributeText(u"align=\"vcenter\" wanttab=\"true\" wantreturnmsg=\"true\" returnmsgwantctrl=\"true\" "
                          u"promptmode=\"true\" rich=\"false\" normaltextcolor=\"  blue\"");
  EXPECT_EQ(edit.GetVAlign(), RichEdit::VAlign::kCenter);
  EXPECT_TRUE(edit.IsWantTab() && edit.IsWantReturnMsg() && edit.IsReturnMsgWantCtrl() && edit.IsPromptMode());
  EXPECT_FALSE(edit.IsRich());
  EXPECT_EQ(edit.GetNormalTextColor(), u"blue");
}

TEST_F(RichEditTest, PromptShowsWhileEmptyUnlessReadOnly) {
  ASSERT_TRUE(Layout(u"<Window><VBox><RichEdit name=\"edit\" height=\"40\" prompttext=\"type here\" "
                     u"promptcolor=\"prompt_green\"/><RichEdit name=\"ro\" height=\"40\" readonly=\"true\" "
                     u"prompttext=\"type here\" promptcolor=\"prompt_green\"/></VBox></Window>",
                     {300, 200}));
  // The threshold of 10 leaves room for edge pixels that only approach the prompt colour. The
  // read-only field never shows its prompt, and clearing the text brings the prompt back.
  EXPECT_GT(PromptPixels(Edit()), 10);
  EXPECT_EQ(PromptPixels(Edit("ro")), 0);
  Edit()->SetText(u"a");
  EXPECT_EQ(PromptPixels(Edit()), 0);
  Edit()->SetText(u"");
  EXPECT_GT(PromptPixels(Edit()), 10);
}

TEST_F(RichEditTest, ScrollBarShowsOnlyWhileTheTextIsTallerThanTheField) {
  ASSERT_TRUE(Layout(u"<Window><VBox><RichEdit name=\"edit\" width=\"200\" height=\"60\" multiline=\"true\" "
                     u"vscrollbar=\"true\" padding=\"5,5,5,5\" text=\"short\"/></VBox></Window>",
                     {300, 200}));
  RichEdit* edit = Edit();
  EXPECT_FALSE(edit->IsVScrollBarShown());
  // 200 pixels wide less 5 + 5 padding gives 190.
  EXPECT_EQ(edit->TextRect().Width(), 190);
  std::u16string tall;
  for (int i = 0; i < 20; ++i) tall += u"line\n";
  edit->SetText(tall);
  // Arrange is called again after SetText so the bar's visibility and the text rectangle are
  // recomputed before they are checked.
  window_->Arrange({300, 200});
  EXPECT_TRUE(edit->IsVScrollBarShown());
  EXPECT_EQ(edit->TextRect().Width(), 190 - ScrollBar::kWidth);
  // The caret went to the end, so the view follows it down.
  EXPECT_GT(edit->Editor().scroll().y, 0);
}

TEST_F(RichEditTest, SetTextRaisesTextChangeOnceTheFieldLives) {
  ASSERT_TRUE(Layout(u"<Window><VBox><RichEdit name=\"edit\" text=\"start\"/></VBox></Window>", {300, 100}));
  RichEdit* edit = Edit();
  int changes = 0;
  edit->AttachEvent(EventType::kTextChange, [&](EventArgs*) {
    ++changes;
    return true;
  });
  EXPECT_EQ(edit->GetText(), u"start");
  // Setting the same text raises no event, and a different text raises exactly one.
  edit->SetText(u"start");
  EXPECT_EQ(changes, 0);
  edit->SetText(u"next");
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(edit->GetTextUtf8(), "next");
}

TEST_F(RichEditTest, ScrollBarThumbFollowsDragAndTrackClicks) {
  ScrollBar bar;
  bar.SetRect({0, 0, 10, 100});
  bar.SetRange(400, 100);
  // SetRange(400, 100) gives a thumb a quarter of the 100-pixel track, 25 pixels. The largest
  // position, 300, is the one the clamped drag below reaches.
  EXPECT_EQ(bar.ThumbRect().Height(), 25);
  EXPECT_TRUE(bar.Press({5, 90}));  // below the thumb: one page down
  EXPECT_EQ(bar.scroll_pos(), 100);
  // Pressing just inside the thumb starts a drag. After Release, Drag reports false, and so does a
  // press outside the 10-pixel-wide rectangle.
  EXPECT_TRUE(bar.Press({5, bar.ThumbRect().top + 2}));
  EXPECT_TRUE(bar.Drag({5, 200}));  // past the end: clamped
  EXPECT_EQ(bar.scroll_pos(), 300);
  EXPECT_TRUE(bar.Release());
  EXPECT_FALSE(bar.Drag({5, 0}));
  EXPECT_FALSE(bar.Press({20, 5}));
  bar.SetRange(50, 100);  // everything fits
  // When everything fits, the position resets to 0.
  EXPECT_EQ(bar.scroll_pos(), 0);
}

}  // namespace
}  // namespace ui::testing
