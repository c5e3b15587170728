/*
 * Exercises XmlNode on documents the fixture parses: the hexadecimal and decimal integer reader,
 * child lists with comments and selections, XPath queries, the text readers and their defaults,
 * and a node outliving the document object it came from.
 */
#include "timeline/XmlNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "timeline/testing/XmlFixture.h"

namespace {

using xml_testing::XmlFixture;

class XmlNodeTest : public XmlFixture {};

TEST_F(XmlNodeTest, IntValueReadsHexadecimalAfterAHashAndDecimalOtherwise) {
  struct Case {
    const char* text;
    LONG want;
  };
  // "#-1" wraps through unsigned negation, "# 1F" skips white space after the '#', and the
  // eleven-digit decimal is expected at the LONG maximum.
  const Case cases[] = {
      {"#FF8000", 16744448}, {"#", 0},        {"12abc", 12},     {"-7", -7},      {"#ff", 255},
      {" 42", 42},           {"#-1", -1},     {"#0x10", 16},     {"#zz", 0},      {"abc", 0},
      {"", 0},               {"# 1F", 31},    {"99999999999", 2147483647},
  };
  std::string text = "<r>";
  for (const Case& c : cases) text += std::string("<c v=\"") + c.text + "\"/>";
  XmlNode root = Parse(text + "</r>");
  // One child per case, since nothing lies between the elements.
  ASSERT_EQ(root.Count(), static_cast<LONG>(std::size(cases)));
  for (LONG i = 0; i < root.Count(); ++i)
    EXPECT_EQ(root.Item(i).Child(u"@v").IntValue(-99), cases[i].want) << cases[i].text;
  EXPECT_EQ(root.Child(u"@missing").IntValue(-99), -99);
}

TEST_F(XmlNodeTest, ChildrenCountItemsAndComments) {
  XmlNode root = Parse("<r>\n  <a>1</a>\n  <!-- note -->\n  <b/>\n  <a>2</a>\n</r>");
  // Four children: both a elements, the comment and b; the white space between them is not
  // counted.
  ASSERT_EQ(root.Count(), 4);
  EXPECT_EQ(root.Item(0).Name(), u"a");
  EXPECT_FALSE(root.Item(0).IsComment());
  EXPECT_TRUE(root.Item(1).IsComment());
  EXPECT_EQ(root.Item(1).Name(), u"#comment");
  // Indices past the end or below zero give no node rather than failing.
  EXPECT_FALSE(root.Item(4).IsValid());
  EXPECT_FALSE(root.Item(-1).IsValid());
  EXPECT_EQ(root.Item(2).Count(), 0);

  // The selection replaces the child list until LoadChildren brings the four children back.
  root.SelectNodes(u"a");
  ASSERT_EQ(root.Count(), 2);
  EXPECT_EQ(root.Item(1).Text(), u"2");
  root.LoadChildren();
  EXPECT_EQ(root.Count(), 4);

  // A default XmlNode behaves as not found everywhere, and SelectNodes on it does nothing.
  XmlNode none;
  EXPECT_FALSE(none.IsValid());
  EXPECT_TRUE(none.IsComment());
  EXPECT_EQ(none.Count(), 0);
  EXPECT_FALSE(none.Item(0).IsValid());
  EXPECT_FALSE(none.Child(u"a").IsValid());
  none.SelectNodes(u"a");
  EXPECT_EQ(none.Count(), 0);
}

TEST_F(XmlNodeTest, QueriesFindTheFirstMatchOrNothing) {
  XmlNode root = Parse("<r x=\"1\"><a n=\"first\"/><a n=\"second\"/></r>");
  EXPECT_EQ(root.Child(u"a").Child(u"@n").Text(), u"first");
  EXPECT_EQ(root.Child("a/@n").Text(), u"first") << "a narrow query";
  EXPECT_EQ(root.Child(u"/r/@x").Text(), u"1");
  EXPECT_FALSE(root.Child(u"b").IsValid());
  // A malformed query selects nothing rather than failing.
  EXPECT_FALSE(root.Child(u"a[").IsValid()) << "no XPath";
}

TEST_F(XmlNodeTest, TextReadersAndTheirDefaults) {
  XmlNode root = Parse("<r><t>  caf\xC3\xA9 <!-- x --><![CDATA[\xE6\x97\xA5]]> </t><n v=\"1e999\"/><h v=\"0.1\"/></r>");
  XmlNode text = root.Child(u"t");
  // Surrounding white space is trimmed, the comment is left out and the CDATA text is kept.
  EXPECT_EQ(text.Text(), u"caf\u00E9 \u65E5");
  EXPECT_EQ(text.TextA(), "caf\xE9 ?") << "one byte per character";
  EXPECT_EQ(text.TextA(u"unused"), "caf\xE9 ?");
  // A value beyond the float range is expected as infinity.
  EXPECT_EQ(root.Child(u"n/@v").FloatValue(0), INFINITY);
  EXPECT_EQ(root.Child(u"h/@v").FloatValue(0), 0.1f);
  EXPECT_EQ(root.Child(u"h/@v").DoubleValue(0), 0.1);

  XmlNode none;
  EXPECT_EQ(none.Text(), u"");
  EXPECT_EQ(none.Text(u"default"), u"default");
  EXPECT_EQ(none.TextA(), "");
  EXPECT_EQ(none.TextA("narrow"), "narrow");
  // The cast picks the wide overload, whose null default gives an empty text.
  EXPECT_EQ(none.TextA(static_cast<const WCHAR*>(nullptr)), "");
  EXPECT_EQ(none.TextA(u"\u00E9\u65E5"), "\xE9?");
  EXPECT_EQ(none.TextA(std::u16string(300, u'w').c_str()), std::string(255, 'w'));
  EXPECT_EQ(none.DoubleValue(2.5), 2.5);
  EXPECT_EQ(none.FloatValue(1.5f), 1.5f);
}

TEST_F(XmlNodeTest, NodesKeepTheirTreeAndCopiesShareIt) {
  XmlNode kept;
  {
    XmlDocument document(WriteFile("d.xml", "<?xml version=\"1.0\"?><r><a>text</a></r>"), u"/r");
    // The document object ends with this scope, while the node's own reference keeps its tree
    // usable.
    kept = document.Root().Child(u"a");
  }
  XmlNode copy = kept;
  // The copy shares the node, so resetting the original leaves the copy readable.
  kept = XmlNode();
  EXPECT_EQ(copy.Text(), u"text");
  EXPECT_EQ(copy.Type(), NODE_ELEMENT);
  EXPECT_EQ(XmlNode().Type(), DOMNodeType{});
}

}  // namespace
