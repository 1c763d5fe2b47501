/*
 * Checks MarkupDocument loading from text and from files against expected element trees, error
 * messages and error locations. Dump flattens a loaded tree into one line, and most cases compare
 * that line with a table entry. Other tests probe single limits: error locations are cut to a
 * fixed length, only 64 attributes are kept, the element table grows in fixed steps, nesting has a
 * depth limit, and files have a byte limit. A document is reused across loads in several tests, so
 * each load must fully replace the result of the one before, whether that was a success or a
 * failure.
 */
#include "ui/markup/markup_document.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <fstream>
#include <set>
#include <string>

#include "ui/markup/utf.h"

namespace ui {
namespace {

// Element tree as text: Name[attr=value,...]{value}(child,child).
std::string Dump(MarkupNode node) {
  // Walks the siblings from node, joining them with commas. It recurses only into children, so the
  // recursion is as deep as the tree. An element's value is written only when it is not empty.
  std::string out;
  for (; node.IsValid(); node = node.NextSibling()) {
    if (!out.empty()) out += ",";
    out += Utf16ToUtf8(node.Name());
    if (node.AttributeCount() > 0) {
      out += "[";
      for (size_t i = 0; i < node.AttributeCount(); ++i) {
        if (i > 0) out += ",";
        out += Utf16ToUtf8(node.AttributeName(i)) + "=" + Utf16ToUtf8(node.AttributeValue(i));
      }
      out += "]";
    }
    if (!node.Value().empty()) out += "{" + Utf16ToUtf8(node.Value()) + "}";
    if (node.HasChildren()) out += "(" + Dump(node.FirstChild()) + ")";
  }
  return out;
}

// Every message the reader can report. TruncatedPrefixesFailCleanly requires each failure to give
// exactly one of these.
const std::set<std::string> kMessages = {
    "Error opening file",          "File is empty",
    "File too large",              "Could not read file",
    "Expected start tag",          "Error parsing element name",
    "Error while parsing attributes", "Expected attribute value",
    "Error while parsing attribute string", "Expected start-tag closing",
    "Expected end-tag start",      "Unmatched closing tag",
    "Elements nested too deeply",
};

struct Case {
  const char* text;
  // Null in every failing case. Dump of an invalid root is "", so documents with no element expect
  // "".
  const char* tree;      // expected tree when the load succeeds
  const char* error;     // expected message when it fails (null: succeeds)
  // The text left from the point where reading stopped, cut as LastErrorLocation cuts it.
  const char* location;  // expected location when it fails
};

// Missing end tags are accepted for the root and its direct children ("<Window><Box>"), but not
// one level deeper ("<Window><Box><Control>"). Text is kept only before an element's first child;
// text after a child fails with "Expected start tag". A comment ends at the first "->", so "<!-- a
// -> b -->" fails at "b -->".
const Case kCases[] = {
    // Empty elements, with and without a blank before "/>".
    {"<Box />", "Box", nullptr, nullptr},
    {"<Box/>", "Box", nullptr, nullptr},
    {"<Box></Box>", "Box", nullptr, nullptr},
    {"<Font name=\"a\" size=\"10\"/>", "Font[name=a,size=10]", nullptr, nullptr},
    {"< A  x = \"1\" ></ A >", "A[x=1]", nullptr, nullptr},
    {"<A x=\"1\"y=\"2\"/>", "A[x=1,y=2]", nullptr, nullptr},
    {"<A x=\"\" y=\"2\"/>", "A[x=,y=2]", nullptr, nullptr},
    {"<A x=\"1\" x=\"2\"/>", "A[x=1,x=2]", nullptr, nullptr},
    {"<A x=\"1\" >", "A[x=1]", nullptr, nullptr},
    {"<A x=\"a > b / c\"/>", "A[x=a > b / c]", nullptr, nullptr},
    // Entities: the five, runs, unknown ones kept, values stay walkable.
    {"<A value=\"font=&quot;2&quot;\"/>", "A[value=font=\"2\"]", nullptr, nullptr},
    {"<A v=\"&copy;\"/>", "A[v=&copy;]", nullptr, nullptr},
    {"<A x=\"&amp;&amp;\" y=\"2\"/>", "A[x=&&,y=2]", nullptr, nullptr},
    {"<A x=\"&lt;&gt;&apos;&\" y=\"&\"/>", "A[x=<>'&,y=&]", nullptr, nullptr},
    {"<A>a&amp;b&lt;&gt;&apos;&quot;</A>", "A{a&b<>'\"}", nullptr, nullptr},
    {"<A> a &amp; b <B/></A>", "A{ a & b }(B)", nullptr, nullptr},
    // Structure: children in order, siblings at the top, missing end tags
    // of the root and its children, comments, declarations, instructions.
    {"<A><B/><C><D/></C></A>", "A(B,C(D))", nullptr, nullptr},
    {"<A/><B/>", "A,B", nullptr, nullptr},
    {"<Window><Box></Box>", "Window(Box)", nullptr, nullptr},
    {"<Window><Box>", "Window(Box)", nullptr, nullptr},
    {"<Window><Box/>", "Window(Box)", nullptr, nullptr},
    {"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<A/>", "A", nullptr, nullptr},
    {"<!-- c --><A><!-- inner --><B/></A>", "A(B)", nullptr, nullptr},
    {"<A>text</A>", "A{text}", nullptr, nullptr},
    {"<A>\n  <B/>\n</A>", "A{\n  }(B)", nullptr, nullptr},
    {"<名字 属性=\"值\"/>", "名字[属性=值]", nullptr, nullptr},
    {"<a:b_c1/>", "a:b_c1", nullptr, nullptr},
    // No element at all: loads, with an invalid root.
    {"", "", nullptr, nullptr},
    {"  \n\t ", "", nullptr, nullptr},
    {"<!-- only a comment -->", "", nullptr, nullptr},
    {"<!DOCTYPE x><A/>", "", nullptr, nullptr},  // a declaration runs to the first "->"
    {"</A>", "", nullptr, nullptr},
    // Failures, with the text where they happened.
    {"hello", nullptr, "Expected start tag", "hello"},
    {"<A> text <B/> more </A>", nullptr, "Expected start tag", "more </A>"},
    {"<A><!-- a -> b --></A>", nullptr, "Expected start tag", "b --></A>"},
    {"<A><B><C/>", nullptr, "Expected start tag", ""},
    {"<A", nullptr, "Error parsing element name", ""},
    {"<my-box/>", nullptr, "Error while parsing attributes", "/>"},
    {"<A x/>", nullptr, "Error while parsing attributes", "/>"},
    {"<A x='1'/>", nullptr, "Expected attribute value", "1'/>"},
    {"<A x=1/>", nullptr, "Expected attribute value", "/>"},
    {"<A x=", nullptr, "Expected attribute value", ""},
    {"<A x=\"1", nullptr, "Error while parsing attribute string", ""},
    {"<A x=\"1\"", nullptr, "Expected start-tag closing", ""},
    {"<A x=\"1\" ?>", nullptr, "Error while parsing attributes", "?>"},
    {"<A x=\"1\"/ >", nullptr, "Expected start-tag closing", "/ >"},
    {"<Window><Box><Control>", nullptr, "Expected end-tag start", ""},
    {"<A/><B><C>", nullptr, "Expected end-tag start", ""},
    {"<HBox></Box>", nullptr, "Unmatched closing tag", "Box>"},
    {"<A></A x>", nullptr, "Unmatched closing tag", ">"},
    {"<A></A", nullptr, "Unmatched closing tag", ""},
    {"<A><B></A></B>", nullptr, "Unmatched closing tag", "A></B>"},
};

// Each case loads into a fresh document. A success must also leave the error message empty, and a
// failure must leave no root.
TEST(MarkupDocumentTest, CasesTable) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    MarkupDocument doc;
    bool loaded = doc.LoadFromText(Utf8ToUtf16(c.text));
    if (c.error == nullptr) {
      ASSERT_TRUE(loaded) << Utf16ToUtf8(doc.LastErrorMessage());
      EXPECT_EQ(Dump(doc.GetRoot()), c.tree);
      EXPECT_EQ(doc.LastErrorMessage(), u"");
    } else {
      EXPECT_FALSE(loaded);
      EXPECT_FALSE(doc.GetRoot().IsValid());
      EXPECT_EQ(Utf16ToUtf8(doc.LastErrorMessage()), c.error);
      EXPECT_EQ(Utf16ToUtf8(doc.LastErrorLocation()), c.location);
    }
  }
}

// Every prefix of a valid document either loads or stops with one of the
// reader's messages, and a failure always leaves the document empty.
TEST(MarkupDocumentTest, TruncatedPrefixesFailCleanly) {
  // Covers a declaration, a comment, entities, non-ASCII text, an empty-element tag and an
  // explicit end tag, so the prefixes cut each construct at every character.
  const std::u16string full = Utf8ToUtf16(
      "<?xml version=\"1.0\"?>\n<Window size=\"600,400\" caption=\"0,0,0,36\">\n"
      "  <!-- body -->\n  <VBox bkcolor=\"white\">\n"
      "    <Label name=\"title\" text=\"a &amp; b &lt;c&gt; 中文\"/>\n"
      "    <Button class=\"btn\" text=\"&quot;OK&quot;\"></Button>\n"
      "  </VBox>\n</Window>\n");
  MarkupDocument doc;
  ASSERT_TRUE(doc.LoadFromText(full));
  EXPECT_EQ(Dump(doc.GetRoot()),
            "Window[size=600,400,caption=0,0,0,36]{\n  }(VBox[bkcolor=white]{\n    }("
            "Label[name=title,text=a & b <c> 中文],Button[class=btn,text=\"OK\"]))");
  size_t loaded = 0;
  // Lengths stop one short of the full text. Because the same document is reused, a failing prefix
  // right after a loading one checks that the old tree is discarded.
  for (size_t length = 0; length < full.size(); ++length) {
    SCOPED_TRACE(length);
    bool ok = doc.LoadFromText(full.substr(0, length));
    if (ok) {
      ++loaded;
    } else {
      EXPECT_FALSE(doc.GetRoot().IsValid());
      EXPECT_EQ(kMessages.count(Utf16ToUtf8(doc.LastErrorMessage())), 1u) << Utf16ToUtf8(doc.LastErrorMessage());
      EXPECT_LE(doc.LastErrorLocation().size(), MarkupDocument::kMaxErrorLocation);
    }
  }
  // At least length 0 loads, since empty text gives a document with no element.
  EXPECT_GT(loaded, 0u);
}

TEST(MarkupDocumentTest, LocationIsCutAt49Characters) {
  MarkupDocument doc;
  // The 100 letters follow the child B, which is where text is no longer allowed, so the location
  // starts at the first letter and is cut to 49 of them.
  std::u16string text = u"<A><B/>" + std::u16string(100, u'y') + u"</A>";
  EXPECT_FALSE(doc.LoadFromText(text));
  EXPECT_EQ(doc.LastErrorMessage(), u"Expected start tag");
  EXPECT_EQ(doc.LastErrorLocation(), std::u16string(49, u'y'));
}

TEST(MarkupDocumentTest, SixtyFourAttributesAreSeen) {
  std::string text = "<A";
  // Writes 70 attributes a0 to a69. Only a0 to a63 are expected to be kept.
  for (int i = 0; i < 70; ++i) text += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
  text += "/>";
  MarkupDocument doc;
  ASSERT_TRUE(doc.LoadFromText(Utf8ToUtf16(text)));
  MarkupNode root = doc.GetRoot();
  EXPECT_EQ(root.AttributeCount(), 64u);
  EXPECT_EQ(root.AttributeValue(63), u"63");
  EXPECT_EQ(root.FindAttribute(u"a63"), u"63");
  EXPECT_FALSE(root.FindAttribute(u"a64").has_value());
  // Index 64 is past the kept attributes and gives an empty name rather than failing.
  EXPECT_EQ(root.AttributeName(64), u"");
}

TEST(MarkupDocumentTest, AttributeQueries) {
  MarkupDocument doc;
  // Lookups are case-sensitive and return the first match, so "name" finds "x" and never "y".
  ASSERT_TRUE(doc.LoadFromText(u"<A Name=\"first\" name=\"x\" name=\"y\" long=\"0123456789\"/>"));
  MarkupNode root = doc.GetRoot();
  EXPECT_EQ(root.FindAttribute(u"name"), u"x");   // first of duplicates, exact case
  EXPECT_EQ(root.FindAttribute(u"Name"), u"first");
  EXPECT_FALSE(root.FindAttribute(u"NAME").has_value());
  std::u16string value = u"stale";
  // This overload copies at most the given number of characters (4 of "0123456789"), and on a miss
  // it clears the output instead of leaving "stale".
  EXPECT_TRUE(root.FindAttribute(u"long", value, 4));
  EXPECT_EQ(value, u"0123");
  EXPECT_FALSE(root.FindAttribute(u"none", value, 4));
  EXPECT_EQ(value, u"");
}

TEST(MarkupDocumentTest, InvalidNodesAnswerNothing) {
  // A default-constructed node is invalid. Every navigation call on it returns another invalid
  // node, and every query returns empty, zero or false.
  MarkupNode none;
  EXPECT_FALSE(none.IsValid());
  EXPECT_FALSE(none.FirstChild().IsValid());
  EXPECT_FALSE(none.NextSibling().IsValid());
  EXPECT_FALSE(none.Parent().IsValid());
  EXPECT_FALSE(none.HasChildren());
  EXPECT_EQ(none.Name(), u"");
  EXPECT_EQ(none.AttributeCount(), 0u);
  EXPECT_EQ(none.AttributeValue(0), u"");
  EXPECT_FALSE(none.FindAttribute(u"x").has_value());

  MarkupDocument doc;
  ASSERT_TRUE(doc.LoadFromText(u"<A><B/></A>"));
  MarkupNode b = doc.GetRoot().FirstChild();
  EXPECT_EQ(b.Parent().Name(), u"A");
  // The root has no parent, and a leaf's first child is invalid.
  EXPECT_FALSE(doc.GetRoot().Parent().IsValid());
  EXPECT_FALSE(b.FirstChild().IsValid());
}

// The table grows by capacity/2 + 500 from 0: 500, 1250, 2375 records.
TEST(MarkupDocumentTest, ElementTableGrowth) {
  // Builds R with elements-1 empty children, so the text has exactly `elements` elements. One more
  // record is reserved, so there are elements+1 records.
  auto load = [](MarkupDocument& doc, int elements) {
    std::u16string text = u"<R>";
    for (int i = 1; i < elements; ++i) text += u"<e/>";
    text += u"</R>";
    return doc.LoadFromText(text);
  };
  MarkupDocument doc;
  // 499 elements need 500 records, which exactly fill the first step of 0 + 0/2 + 500 = 500.
  ASSERT_TRUE(load(doc, 499));  // 500 records with the reserved one
  EXPECT_EQ(doc.ElementCapacity(), 500u);
  // 500 elements need 501 records, more than 500, so the capacity becomes 500 + 250 + 500 = 1250.
  ASSERT_TRUE(load(doc, 500));
  EXPECT_EQ(doc.Elements().size(), 501u);
  EXPECT_EQ(doc.ElementCapacity(), 1250u);
  // 1250 elements need 1251 records, so the capacity becomes 1250 + 625 + 500 = 2375.
  ASSERT_TRUE(load(doc, 1250));
  EXPECT_EQ(doc.ElementCapacity(), 2375u);
}

// Nesting is bounded by a depth limit, never by the call stack: the deepest
// text allowed loads, one level more fails at the element that goes too deep.
TEST(MarkupDocumentTest, NestingDepthLimit) {
  // depth opening tags, then as many closing ones.
  auto nested = [](size_t depth) {
    std::u16string text;
    for (size_t i = 0; i < depth; ++i) text += u"<a>";
    for (size_t i = 0; i < depth; ++i) text += u"</a>";
    return text;
  };
  MarkupDocument doc;
  ASSERT_TRUE(doc.LoadFromText(nested(MarkupDocument::kMaxDepth)));
  // kMaxDepth elements plus the reserved record.
  EXPECT_EQ(doc.Elements().size(), MarkupDocument::kMaxDepth + 1);
  // kMaxDepth+1 is the first depth that fails. 200000 checks that a very deep text still fails by
  // the limit and does not exhaust the stack.
  for (size_t depth : {MarkupDocument::kMaxDepth + 1, size_t{200000}}) {
    SCOPED_TRACE(depth);
    EXPECT_FALSE(doc.LoadFromText(nested(depth)));
    EXPECT_EQ(doc.LastErrorMessage(), u"Elements nested too deeply");
    // The location starts at the name of the first element that goes too deep, just after its "<".
    // At kMaxDepth+1 that is the innermost tag, so only closing tags follow. At 200000, more
    // opening tags follow.
    const std::u16string_view after = depth == MarkupDocument::kMaxDepth + 1 ? u"a></a></a>" : u"a><a><a>";
    EXPECT_EQ(doc.LastErrorLocation().substr(0, after.size()), after);
    EXPECT_FALSE(doc.GetRoot().IsValid());
  }
}

class MarkupFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A random suffix keeps runs that share the temporary directory apart. TearDown removes the
    // directory and everything in it.
    dir_ = std::filesystem::temp_directory_path() / ("markup_test_" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::u16string Write(const std::string& name, const std::string& bytes) {
    // Writes the bytes unchanged in binary mode and returns the path as UTF-16, the form
    // LoadFromFile takes.
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
    return Utf8ToUtf16((dir_ / name).string());
  }
  std::filesystem::path dir_;
};

TEST_F(MarkupFileTest, ByteOrderMarkMakesNoDifference) {
  const std::string text = "<Window text=\"中文 &amp; more\"><Label/></Window>";
  MarkupDocument plain, marked;
  ASSERT_TRUE(plain.LoadFromFile(Write("plain.xml", text)));
  // The same text with a leading UTF-8 byte order mark must give the same tree.
  ASSERT_TRUE(marked.LoadFromFile(Write("bom.xml", "\xEF\xBB\xBF" + text)));
  EXPECT_EQ(Dump(plain.GetRoot()), Dump(marked.GetRoot()));
  EXPECT_EQ(Dump(plain.GetRoot()), "Window[text=中文 & more](Label)");
}

TEST_F(MarkupFileTest, SizeLimitsAndOpenErrors) {
  // Exactly 4 MiB loads; one byte more is refused.
  std::string big = "<A>";
  // Fills the middle so the text is exactly kMaxFileBytes long, with 4 bytes left for "</A>".
  big += std::string(MarkupDocument::kMaxFileBytes - big.size() - 4, 'x');
  big += "</A>";
  ASSERT_EQ(big.size(), MarkupDocument::kMaxFileBytes);
  MarkupDocument doc;
  EXPECT_TRUE(doc.LoadFromFile(Write("exact.xml", big)));
  // The value is everything except "<A>" and "</A>", which are 7 characters together.
  EXPECT_EQ(doc.GetRoot().Value().size(), MarkupDocument::kMaxFileBytes - 7);
  // One byte over the limit fails before any parsing, so the location is empty and no root is left
  // from the previous load.
  EXPECT_FALSE(doc.LoadFromFile(Write("over.xml", big + " ")));
  EXPECT_EQ(doc.LastErrorMessage(), u"File too large");
  EXPECT_EQ(doc.LastErrorLocation(), u"");
  EXPECT_FALSE(doc.GetRoot().IsValid());
  EXPECT_FALSE(doc.LoadFromFile(Write("empty.xml", "")));
  EXPECT_EQ(doc.LastErrorMessage(), u"File is empty");
  EXPECT_FALSE(doc.LoadFromFile(Utf8ToUtf16((dir_ / "missing.xml").string())));
  EXPECT_EQ(doc.LastErrorMessage(), u"Error opening file");
  // A directory path fails the same way as a missing file.
  EXPECT_FALSE(doc.LoadFromFile(Utf8ToUtf16(dir_.string())));
  EXPECT_EQ(doc.LastErrorMessage(), u"Error opening file");
}

}  // namespace
}  // namespace ui
