/*
 * Tests the attribute tables of the built-in elements and the attribute check. It checks that each
 * listed name is understood and listed only once, and that unknown names and unreadable values
 * raise exactly one issue while such values still apply leniently. It also checks that
 * CheckControlAttributes reports only control elements, in document order. Each issue is caught by
 * an AttributeIssueCollector that is alive while SetAttribute runs.
 */
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ui/builder/attribute_check.h"
#include "ui/builder/skin_builder.h"
#include "ui/core/attribute_issues.h"
#include "ui/core/control.h"
#include "ui/markup/utf.h"

namespace ui {
namespace {

using Kind = AttributeIssue::Kind;

// The fifteen names of the builder's element table; an element registered later is not covered
// unless it is added here.
constexpr std::u16string_view kElements[] = {u"Control", u"Box",      u"HBox",     u"VBox",        u"TileBox",
                                             u"Label",   u"LabelBox", u"Button",   u"ButtonBox",   u"CheckBox",
                                             u"CheckBoxBox", u"Option", u"OptionBox", u"Progress",
                                             u"RichEdit"};

// Every listed name of every element is taken by the element's own chain of
// tables, and no name is listed twice along a chain (a derived table would hide
// its base's setter).
TEST(AttributeTableTest, EveryListedNameIsUnderstoodByItsElement) {
  for (std::u16string_view element : kElements) {
    SCOPED_TRACE(Utf16ToUtf8(element));
    std::unique_ptr<Control> control = SkinBuilder::CreateBuiltIn(element);
    ASSERT_TRUE(control);
    std::vector<std::u16string_view> names;
    control->AppendAttributeNames(&names);
    EXPECT_GE(names.size(), 58u);  // Control's own
    // Equal sizes mean that no name appears twice.
    EXPECT_EQ(std::set<std::u16string_view>(names.begin(), names.end()).size(), names.size());
    for (std::u16string_view name : names) {
      AttributeIssueCollector collector;
      // An empty value may be reported as unreadable; only an unknown name fails the test.
      control->SetAttribute(name, u"");
      for (const AttributeIssue& issue : collector.issues()) {
        EXPECT_NE(issue.kind, Kind::kUnknownName) << Utf16ToUtf8(name);
      }
    }
  }
}

struct IssueCase {
  std::u16string_view element;
  std::u16string_view name;
  std::u16string_view value;
  // Empty means no issue at all; otherwise exactly one issue of this kind.
  std::optional<Kind> expected;
};

TEST(AttributeTableTest, UnknownNamesAndUnreadableValuesAreReported) {
  const IssueCase cases[] = {
      {u"Control", u"widht", u"10", Kind::kUnknownName},
      {u"HBox", u"columns", u"3", Kind::kUnknownName},  // a tile layout's attribute
      {u"Control", u"width", u"10", std::nullopt},
      {u"Control", u"width", u"auto", std::nullopt},
      {u"Control", u"width", u"stretch", std::nullopt},
      {u"Control", u"width", u"wide", Kind::kBadValue},
      {u"Control", u"width", u"-7", Kind::kBadValue},
      {u"Control", u"minwidth", u"-1", Kind::kBadValue},
      {u"Control", u"visible", u"false", std::nullopt},
      {u"Control", u"visible", u"yes", Kind::kBadValue},
      {u"Control", u"halign", u"middle", Kind::kBadValue},
      {u"Control", u"cursortype", u"hand", std::nullopt},
      {u"Control", u"margin", u"1,2,3,4", std::nullopt},
      {u"Control", u"margin", u" 1, 2, 3, 4 ", std::nullopt},
      {u"Control", u"margin", u"1,2,3", Kind::kBadValue},
      {u"Control", u"bordersize", u"1,1,1,1", std::nullopt},
      {u"Control", u"bordersize", u"2", std::nullopt},
      {u"Control", u"nofocus", u"anything", std::nullopt},
      {u"Control", u"class", u"a b", std::nullopt},
      {u"TileBox", u"columns", u"3", std::nullopt},
      {u"TileBox", u"itemsize", u"40", Kind::kBadValue},
      {u"VBox", u"childmargin", u"x", Kind::kBadValue},
      {u"Box", u"mousechild", u"true", std::nullopt},
      {u"Label", u"font", u"1", std::nullopt},
      {u"Label", u"textpadding", u"2,2", Kind::kBadValue},
      {u"ButtonBox", u"text", u"OK", std::nullopt},
      {u"CheckBox", u"selectedhotimage", u"file='a.png'", std::nullopt},
      {u"CheckBoxBox", u"selected", u"1", Kind::kBadValue},
      {u"Option", u"group", u"g", std::nullopt},
      {u"Progress", u"value", u"50%", Kind::kBadValue},
      {u"Progress", u"hor", u"false", std::nullopt},
      {u"RichEdit", u"password", u"on", Kind::kBadValue},
      {u"RichEdit", u"prompttext", u"name", std::nullopt},
      {u"RichEdit", u"padding", u"1,1,1,1", std::nullopt},  // its box's layout
  };
  for (const IssueCase& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.element) + " " + Utf16ToUtf8(c.name) + "=" + Utf16ToUtf8(c.value));
    // A fresh control for each case, so an issue from one case cannot show up in another.
    std::unique_ptr<Control> control = SkinBuilder::CreateBuiltIn(c.element);
    ASSERT_TRUE(control);
    AttributeIssueCollector collector;
    control->SetAttribute(c.name, c.value);
    // Cases such as width "auto", a margin with blanks or bordersize "2" must raise nothing.
    if (!c.expected) {
      EXPECT_TRUE(collector.issues().empty());
      continue;
    }
    // Exactly one issue, carrying the name of the attribute that caused it.
    ASSERT_EQ(collector.issues().size(), 1u);
    EXPECT_EQ(collector.issues()[0].kind, *c.expected);
    EXPECT_EQ(collector.issues()[0].name, c.name);
  }
}

// A value that is reported still applies as leniently as it always did.
TEST(AttributeTableTest, ReportedValuesApplyAsBefore) {
  Control control;
  AttributeIssueCollector collector;
  // Reported as unreadable, yet applied as 12, the leading number.
  control.SetAttribute(u"width", u"12px");
  // Reported and ignored, so the height keeps its default of kSizeStretch.
  control.SetAttribute(u"height", u"-7");
  EXPECT_EQ(control.GetFixedWidth(), 12);
  EXPECT_EQ(control.GetFixedHeight(), kSizeStretch);  // unchanged
  EXPECT_EQ(collector.issues().size(), 2u);
}

TEST(AttributeTableTest, CheckWalksControlElementsOnly) {
  MarkupDocument document;
  // Only VBox and Label are in the element table. The Window root's "nonsense", the Font's size,
  // the Event and the unknown Mine are not checked, and the Label's text is fine. That leaves two
  // warnings, in document order.
  ASSERT_TRUE(document.LoadFromText(
      u"<Window size=\"1,1\" nonsense=\"1\"><Font name=\"x\" size=\"big\"/>"
      u"<VBox paddng=\"1\"><Label text=\"a\" font=\"one\"/><Event type=\"click\"/><Mine odd=\"1\"/></VBox></Window>"));
  std::vector<std::string> described;
  for (const AttributeWarning& warning : CheckControlAttributes(document)) {
    described.push_back(DescribeAttributeWarning(warning));
  }
  EXPECT_EQ(described, (std::vector<std::string>{"unknown attribute \"paddng\" on <VBox>",
                                                 "attribute font=\"one\" on <Label>: value not understood"}));
}

}  // namespace
}  // namespace ui
