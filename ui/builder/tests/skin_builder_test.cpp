/*
 * Tests for SkinBuilder, which turns skin markup, given inline or as a theme file name, into a
 * control tree. The cases cover the global style sheet that fills the resource tables, and class
 * expansion with the attribute order that lets later attributes win. They also cover includes with
 * repeat counts, unknown elements and custom factories, and hostile skins that must fail with a
 * readable message. The rest build into an existing box, apply event elements and window
 * properties, and load packaged skins. SkinFixture supplies WriteThemeFile, Res, BuildRoot,
 * Layout, Find and PosOf.
 */
#include "ui/builder/skin_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/builder/layout_dump.h"
#include "test_support/ui/skin_fixture.h"
#include "ui/controls/button.h"
#include "test_support/ui/test_zip.h"

namespace ui::testing {
namespace {

class SkinBuilderTest : public SkinFixture {};

TEST_F(SkinBuilderTest, GlobalStyleSheetFillsTheTablesDuringInitialize) {
  WriteThemeFile("global.xml",
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                 "<Global defaultfontcolor=\"dark\" disabledfontcolor=\"light\" other=\"x\">\r\n"
                 "  <Font name=\"\" size=\"10\"/>\r\n"
                 "  <Font name=\"system\" size=\"20\" bold=\"true\" size=\"32\"/>\r\n"
                 "  <TextColor name=\"dark\" value=\"#ff333333\"/>\r\n"
                 "  <TextColor name=\"nohash\" value=\"ff333333\"/>\r\n"
                 "  <TextColor name=\"short\" value=\"#\"/>\r\n"
                 "  <TextColor name=\"empty\" value=\"\"/>\r\n"
                 "  <Class name=\"caption\" value=\"height=&quot;34&quot; bkcolor=&quot;dark&quot;\"/>\r\n"
                 "  <Image name=\"ignored\"/>\r\n"
                 "</Global>\r\n");
  Res().SetDensitySource([] { return 144; });  // scale 150
  // The density source is set before Initialize, so font sizes read from global.xml come out
  // scaled: 32 * 1.5 = 48.
  Res().Initialize(Utf8ToUtf16(root_.string()), nullptr, u"theme", u"lang");
  EXPECT_EQ(Res().DefaultTextColorName(), u"dark");
  EXPECT_EQ(Res().DefaultDisabledTextColorName(), u"light");
  ASSERT_EQ(Res().FontCount(), 1u);  // the nameless font is not registered
  EXPECT_EQ(Res().FontInfo(0)->size, 48);  // the last "size" wins, scaled
  EXPECT_TRUE(Res().FontInfo(0)->bold);
  EXPECT_EQ(Res().LookupColor(u"dark"), 0xff333333u);
  EXPECT_EQ(Res().LookupColor(u"nohash"), 0x0f333333u);
  EXPECT_EQ(Res().LookupColor(u"short"), 0u);
  // The &quot; entities in the class value are unescaped when it is read, so the stored style
  // holds plain quotes.
  EXPECT_EQ(Res().LookupClassStyle(u"caption"), u"height=\"34\" bkcolor=\"dark\"");
}

TEST_F(SkinBuilderTest, AttributesWrittenAfterAClassOverrideIt) {
  Res().RegisterClassStyle(u"btn", u"normaltextcolor=\"white\" font=\"7\"");
  ASSERT_TRUE(BuildRoot(u"<Window><HBox><Button name=\"after\" class=\"btn\" normaltextcolor=\"darkcolor\"/>"
                        u"<Button name=\"before\" normaltextcolor=\"darkcolor\" class=\"btn\"/></HBox></Window>"));
  // Attributes apply in the order written, with class expanded where it stands. In "after" the
  // element's own colour comes later and wins. In "before" the class overwrites the colour and
  // also supplies font 7.
  EXPECT_EQ(static_cast<Button*>(Find("after"))->GetStateTextColor(ControlState::Normal), u"darkcolor");
  EXPECT_EQ(static_cast<Button*>(Find("before"))->GetStateTextColor(ControlState::Normal), u"white");
  EXPECT_EQ(static_cast<Button*>(Find("before"))->GetFont(), 7);
}

TEST_F(SkinBuilderTest, WindowClassesServeTheWindowsControls) {
  // A Class element inside Window registers a style that controls of the same document can name.
  ASSERT_TRUE(BuildRoot(u"<Window><Class name=\"local\" value=\"width=&quot;33&quot;\"/>"
                        u"<HBox><Control name=\"c\" class=\"local\"/></HBox></Window>"));
  EXPECT_EQ(Find("c")->GetFixedWidth(), 33);
}

TEST_F(SkinBuilderTest, IncludesUnknownElementsAndFactories) {
  WriteThemeFile("part.xml", "<Window><Control name=\"part\" width=\"5\"/></Window>");
  ControlFactory factory = [](std::u16string_view name) -> std::unique_ptr<Control> {
    if (name == u"Special") return std::make_unique<Control>();
    return nullptr;
  };
  SkinBuilder builder;
  // count 3 inserts part.xml three times and count 0 not at all, and an Include without a source
  // adds nothing. The unknown Mystery element is dropped with its children, so "lost" never
  // exists. Special comes from the factory, which returns nullptr for names it does not know.
  std::unique_ptr<Control> root = builder.Build(
      u"<Window><HBox><Include source=\"part.xml\" count=\"3\"/><Include count=\"0\" source=\"part.xml\"/>"
      u"<Include/><Mystery><Control name=\"lost\"/></Mystery><Special name=\"special\"/>"
      u"<Control name=\"after\"/></HBox></Window>",
      factory, window_.get());
  ASSERT_NE(root, nullptr);
  window_->AttachRoot(std::move(root));
  Box* row = static_cast<Box*>(window_->GetRoot());
  // Three included parts plus special and after make five children; index 2 is the last copy of
  // part.
  ASSERT_EQ(row->GetCount(), 5u);
  EXPECT_EQ(row->GetItemAt(2)->GetName(), u"part");
  EXPECT_EQ(Find("lost"), nullptr);
  EXPECT_EQ(row->GetItemAt(3), Find("special"));
  EXPECT_EQ(row->GetItemAt(4), Find("after"));
}

TEST_F(SkinBuilderTest, ControlsUnderANonContainerStopTheBuild) {
  SkinBuilder builder;
  // A Label is not a container, so a control nested in it fails the whole build rather than being
  // skipped.
  EXPECT_EQ(builder.Build(u"<Window><HBox><Label><Control/></Label></HBox></Window>", nullptr, window_.get()),
            nullptr);
  SkinBuilder broken;
  EXPECT_EQ(broken.Build(u"<Window><HBox></Box></Window>", nullptr, window_.get()), nullptr);
  EXPECT_EQ(broken.Document().LastErrorMessage(), u"Unmatched closing tag");
  SkinBuilder missing;
  // Text that is not markup is treated as a theme file name; no such file exists, so Build returns
  // nullptr.
  EXPECT_EQ(missing.Build(u"nothing.xml", nullptr, window_.get()), nullptr);
}

// Nested boxes, `depth` of them, around `inner`.
std::string NestedBoxes(int depth, const std::string& inner) {
  std::string text;
  for (int i = 0; i < depth; ++i) text += "<Box>";
  text += inner;
  for (int i = 0; i < depth; ++i) text += "</Box>";
  return text;
}

// Skins are input: a hostile one is a load failure that says why, never a
// crash or a hang.
TEST_F(SkinBuilderTest, HostileSkinsFailTheBuildWithTheirReason) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;  // theme files; the build starts at main.xml
    const char* message;
  };
  // mid.xml includes leaf.xml 40 times and main.xml includes mid.xml 40 times, 1600 includes in
  // all, which must be refused as too many.
  const std::string fan_in = "<Window><Include source=\"leaf.xml\" count=\"40\"/></Window>";
  const Case cases[] = {
      {"class names itself",
       {{"main.xml",
         "<Window><Class name=\"a\" value=\"width=&quot;5&quot; class=&quot;a&quot;\"/>"
         "<HBox><Control class=\"a\"/></HBox></Window>"}},
       "Class expands into itself or too far: a"},
      {"classes name each other",
       {{"main.xml",
         "<Window><Class name=\"a\" value=\"class=&quot;b&quot;\"/><Class name=\"b\" value=\"class=&quot;a&quot;\"/>"
         "<HBox><Control class=\"x a\"/></HBox></Window>"}},
       "Class expands into itself or too far: a"},
      {"classes fan out", {{"main.xml", [] {
         // Twelve classes each name the next one four times, so expanding c0 would take 4^12,
         // about 16.8 million, expansions. The expected message names c12.
         std::string text = "<Window>";
         for (int i = 0; i < 12; ++i) {
           std::string next = "c" + std::to_string(i + 1);
           text += "<Class name=\"c" + std::to_string(i) + "\" value=\"class=&quot;" + next + " " + next + " " +
                   next + " " + next + "&quot;\"/>";
         }
         return text + "<HBox><Control class=\"c0\"/></HBox></Window>";
       }()}},
       "Class expands into itself or too far: c12"},
      {"target box class names itself",
       {{"main.xml", "<Window><Class name=\"a\" value=\"class=&quot;a&quot;\"/><HBox class=\"a\"/></Window>"}},
       "Class expands into itself or too far: a"},
      {"include of its own file",
       {{"main.xml", "<Window><HBox><Include source=\"main.xml\"/></HBox></Window>"}},
       "Include of a file that is being built: main.xml"},
      {"includes through another file",
       {{"main.xml", "<Window><HBox><Include source=\"a.xml\"/></HBox></Window>"},
        {"a.xml", "<Window><VBox><Include source=\"b.xml\"/></VBox></Window>"},
        {"b.xml", "<Window><Include source=\"a.xml\"/></Window>"}},
       "Include of a file that is being built: a.xml"},
      {"thousands of nested boxes", {{"main.xml", "<Window>" + NestedBoxes(5000, "") + "</Window>"}},
       "Elements nested too deeply"},
      {"nesting deep through includes",
       {{"main.xml", "<Window>" + NestedBoxes(200, "<Include source=\"deep.xml\"/>") + "</Window>"},
        {"deep.xml", "<Window>" + NestedBoxes(100, "") + "</Window>"}},
       "Elements nested too deeply"},
      {"includes fan out",
       {{"main.xml", "<Window><HBox><Include source=\"mid.xml\" count=\"40\"/></HBox></Window>"},
        {"mid.xml", fan_in},
        {"leaf.xml", "<Window><Control/></Window>"}},
       "Too many includes"},
  };
  // Theme files written by one case stay in place for the next, and each case writes its own
  // main.xml.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& [file, text] : c.files) WriteThemeFile(file, text);
    // Every case runs through both Build and BuildIntoTarget, and both must fail with the same
    // message.
    for (const char* source : {"main.xml", "target"}) {
      SkinBuilder builder;
      if (std::string(source) == "target") {
        Box target;
        target.SetWindow(window_.get());
        EXPECT_EQ(builder.BuildIntoTarget(u"main.xml", nullptr, window_.get(), &target), nullptr);
      } else {
        EXPECT_EQ(builder.Build(u"main.xml", nullptr, window_.get()), nullptr);
      }
      EXPECT_EQ(Utf16ToUtf8(builder.ErrorMessage()), c.message);
    }
  }
}

// What the guards must not refuse: a class and a file used many times side by
// side, and nesting right up to the limit through an include.
TEST_F(SkinBuilderTest, RepeatedClassesAndIncludesAreNoCycle) {
  // "w w" names one class twice side by side, which the guards must accept as repetition, not
  // recursion.
  WriteThemeFile("leaf.xml", "<Window><Control class=\"w w\"/></Window>");
  WriteThemeFile("pair.xml", "<Window><Include source=\"leaf.xml\"/><Include source=\"leaf.xml\"/></Window>");
  WriteThemeFile("deep.xml", "<Window>" + NestedBoxes(100, "<Control name=\"bottom\"/>") + "</Window>");
  SkinBuilder builder;
  // The kMaxDepth - 104 nested boxes, the 100 inside deep.xml and the enclosing elements take the
  // tree to the depth limit, and the build is expected to succeed.
  std::unique_ptr<Control> root = builder.Build(
      Utf8ToUtf16("<Window><Class name=\"w\" value=\"width=&quot;3&quot;\"/><Class name=\"v\" value=\"class=&quot;w w&quot;\"/>"
                  "<HBox><Include source=\"pair.xml\" count=\"2\"/><Control name=\"v\" class=\"v v\"/>" +
                  NestedBoxes(MarkupDocument::kMaxDepth - 104, "<Include source=\"deep.xml\"/>") +
                  "</HBox></Window>"),
      nullptr, window_.get());
  ASSERT_NE(root, nullptr) << Utf16ToUtf8(builder.ErrorMessage());
  EXPECT_TRUE(builder.ErrorMessage().empty());
  window_->AttachRoot(std::move(root));
  Box* row = static_cast<Box*>(window_->GetRoot());
  EXPECT_EQ(row->GetCount(), 6u);  // four leaves, "v", the nested boxes
  // Width 3 comes from class w, reached directly in leaf.xml and through v in the main document.
  EXPECT_EQ(row->GetItemAt(0)->GetFixedWidth(), 3);
  EXPECT_EQ(Find("v")->GetFixedWidth(), 3);
  EXPECT_NE(Find("bottom"), nullptr);
  window_->Arrange({100, 100});  // a layout pass down the deepest tree allowed
  EXPECT_EQ(PosOf("bottom"), "15,0,100,100");  // after four leaves and "v", 3 wide each
}

TEST_F(SkinBuilderTest, BuildIntoATargetBoxTakesTheFirstElementsAttributes) {
  Box target;
  target.SetWindow(window_.get());
  SkinBuilder builder;
  // On success BuildIntoTarget returns the target itself. The Font element is not a control, so
  // VBox is the element whose width 70 goes onto the target, and its two children become the
  // target's.
  EXPECT_EQ(builder.BuildIntoTarget(u"<Window><Font name=\"a\"/><VBox width=\"70\"><Control/><Control/></VBox>"
                                    u"</Window>",
                                    nullptr, window_.get(), &target),
            &target);
  EXPECT_EQ(target.GetFixedWidth(), 70);
  EXPECT_EQ(target.GetCount(), 2u);
}

TEST_F(SkinBuilderTest, EventElementsApplyAttributesToTheirReceivers) {
  // The Event element reacts to buttondown on its own box: "./inside" is resolved relative to the
  // box and "far" in the whole window. The BubbledEvent reacts when select is sent to a child and
  // bubbles up, and the unknown name in its type list does not stop select working.
  ASSERT_TRUE(Layout(u"<Window><HBox name=\"root\"><Box name=\"panel\" width=\"50\">"
                     u"<Event type=\"buttondown\" receiver=\"./inside far\" applyattribute=\"visible=&quot;false&quot;\"/>"
                     u"<BubbledEvent type=\"select unknownname\" receiver=\"./inside\" applyattribute=\"width=&quot;9&quot;\"/>"
                     u"<Control name=\"inside\"/></Box><Control name=\"far\"/></HBox></Window>",
                     {100, 10}));
  window_->SendNotify(Find("panel"), EventType::kMouseButtonDown);
  EXPECT_FALSE(Find("inside")->IsOwnVisible());
  EXPECT_FALSE(Find("far")->IsOwnVisible());  // looked up in the whole window
  window_->SendNotify(Find("inside"), EventType::kSelect);  // bubbles through the panel
  EXPECT_EQ(Find("inside")->GetFixedWidth(), 9);
}

// Records the window element's properties as a window with a native window would take them.
class RecordingWindow : public HeadlessWindow {
 public:
  // Reports a native window so the window element's properties reach these overrides. Each
  // override appends one text line to calls, keeping only the fields the test compares.
  bool HasNativeWindow() const override { return true; }
  void SetInitSize(int cx, int cy) override { calls.push_back("size " + std::to_string(cx) + "," + std::to_string(cy)); }
  void SetShadowAttached(bool on) override { calls.push_back(std::string("shadow ") + (on ? "on" : "off")); }
  void SetCaptionRect(const UiRect& r) override {
    calls.push_back("caption " + std::to_string(r.left) + "," + std::to_string(r.bottom));
  }
  void SetMinInfo(int cx, int cy) override { calls.push_back("min " + std::to_string(cx) + "," + std::to_string(cy)); }
  void SetSizeBox(const UiRect& r) override { calls.push_back("sizebox " + std::to_string(r.left)); }
  // The factor is multiplied by 10 and truncated, so 0.8 is recorded as "percent 8".
  void SetHeightPercent(double f) override { calls.push_back("percent " + std::to_string(static_cast<int>(f * 10))); }
  std::vector<std::string> calls;
};

TEST_F(SkinBuilderTest, WindowAttributesApplyInDocumentOrderAndScale) {
  SetScale(150);
  RecordingWindow window;
  SkinBuilder builder;
  std::unique_ptr<Control> root = builder.Build(
      u"<Window shadowattached=\"false\" size=\"600,400\" caption=\"0,0,0,34\" mininfo=\"0,300\" sizebox=\"4,4,4,4\" "
      u"heightpercent=\"0.8\"><Box/></Window>",
      nullptr, &window);
  ASSERT_NE(root, nullptr);
  // Calls follow attribute order in the markup. Sizes grow by half: 600,400 becomes 900,600, the
  // caption bottom 34 becomes 51 and mininfo 300 becomes 450. The size box is recorded as 4.
  EXPECT_EQ(window.calls, (std::vector<std::string>{"shadow off", "size 900,600", "caption 0,51", "min 0,450",
                                                    "sizebox 4", "percent 8"}));
}

TEST_F(SkinBuilderTest, PackagedSkinsAndTheirPictures) {
  const std::string bytes = WriteZip(root_ / "skin.zip",
                                     {{"res/theme/basic/main.xml",
                                       "\xEF\xBB\xBF<Window><HBox><Control name=\"pic\" width=\"auto\" height=\"auto\" "
                                       "bkimage=\"../public/Pic.bmp\"/></HBox></Window>"},
                                      {"res/theme/public/pic.bmp", SolidBmp(7, 5, 0x123456)}});
  ASSERT_TRUE(Res().OpenPackage(bytes.data(), bytes.size()));
  // The resource folder plus the window's resource path place main.xml under res/theme/basic. From
  // there ../public/Pic.bmp points at res/theme/public/pic.bmp, which is expected to resolve
  // despite the different letter case.
  Res().SetResourceFolder(u"res/theme");
  window_->SetResourcePath(u"basic");
  // A byte-order mark in a packaged file is skipped, as it is on disk.
  ASSERT_TRUE(BuildRoot(u"basic/main.xml"));
  window_->Arrange({100, 100});
  EXPECT_EQ(PosOf("pic"), "0,0,7,5");
}

TEST_F(SkinBuilderTest, DumpListsEveryControlInTreeOrder) {
  ASSERT_TRUE(Layout(u"<Window><VBox name=\"v\"><Control name=\"a\" height=\"10\"/><HBox visible=\"false\">"
                     u"<Control/></HBox></VBox></Window>",
                     {20, 30}));
  // Each line holds depth, type, the name or "-" when unnamed, the rectangle, and "hidden" for
  // controls not visible. The hidden HBox and its child keep empty rectangles.
  EXPECT_EQ(DumpLayout(*window_->GetRoot()),
            "0 VBox v 0,0,20,30\n"
            "1 Control a 0,0,20,10\n"
            "1 HBox - 0,0,0,0 hidden\n"
            "2 Control - 0,0,0,0 hidden\n");
}

}  // namespace
}  // namespace ui::testing
