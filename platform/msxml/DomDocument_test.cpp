/*
 * Tests of the XML document layer, driven through its COM interfaces and the testing helpers that
 * create a document, load a path, select nodes and read their names, types, texts and children.
 * Each fixture test starts COM, creates a fresh document, writes XML into its own temporary folder
 * and loads it by path, so every load takes the same route as a real caller. A few tests go below
 * the layer to libxml2 itself, to compare attribute texts with libxml2's own copies, check that no
 * parser error is left behind, and check the external entity loader. The cases cover white-space
 * handling, node kinds, query shortcuts against their evaluated long forms, failed loads, entity
 * limits, node lifetime, accepted settings and fault injection.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include "platform/base/fault.h"
#include "platform/msxml/XmlNodes.h"
#include "platform/msxml/XmlTree.h"
#include "platform/msxml/testing/DomAccess.h"
#include "platform/win32/files.h"
#include "tests/support/TempDir.h"

namespace platform::msxml {
namespace {

using namespace testing;

// A well-formed style file with indentation between the elements, a comment and an element holding
// only spaces. It also serves as the known-good load that comes before each failing case, so that
// each failure has a full document to clear.
constexpr std::string_view kTextStyle = R"(<?xml version="1.0" encoding="utf-8"?>
<textstyle>
    <durations total="4.5" dissolve="1.0"/>
    <!-- the look of the title -->
    <background type="color" red="10" green="20" blue="30"/>
    <text>
        <anim type="fadein" duration="0.5"/>
        <anim type="typewriter"/>
        <font value="-29,0,0,0,400,0,0,0,0,3,2,1,34,Arial"/>
        <empty>   </empty>
    </text>
</textstyle>
)";

// Each test gets its own folder and document. TearDown releases the document before
// CoUninitialize, so the release happens while COM is still initialised.
class XmlDocument : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    document = NewDocument();
    ASSERT_TRUE(document);
  }
  void TearDown() override {
    document.reset();
    CoUninitialize();
  }

  // Writes `xml` into the test's folder and loads it.
  HRESULT LoadText(std::string_view xml, const std::string& name = "doc.xml") {
    return LoadPath(dir.Write(name, std::string(xml)).string());
  }
  HRESULT LoadPath(const std::string& path) {
    // Starts at 7, which is neither VARIANT_TRUE nor VARIANT_FALSE, so the check below proves that
    // load wrote the flag on every path.
    VARIANT_BOOL success = 7;
    HRESULT hr = Load(document.get(), path, &success);
    // S_OK must come with VARIANT_TRUE, and any other result (S_FALSE or an error) with
    // VARIANT_FALSE.
    EXPECT_EQ(success, hr == S_OK ? VARIANT_TRUE : VARIANT_FALSE);
    return hr;
  }
  IXMLDOMNode* root() { return document.get(); }

  void ExpectEmpty() {
    EXPECT_TRUE(ChildrenOf(root()).empty());
    NodePtr none;
    EXPECT_EQ(document->selectSingleNode(ATL::CComBSTR(u"/*"), none.put()), S_FALSE);
    EXPECT_EQ(NameOf(root()), "#document");
    EXPECT_EQ(TextOf(root()), "");
  }

  testing_support::TempDir dir;
  ComPtr<IXMLDOMDocument> document;
};

std::vector<std::string> NamesOf(const std::vector<NodePtr>& nodes) {
  std::vector<std::string> names;
  for (const auto& node : nodes) names.push_back(NameOf(node.get()));
  return names;
}

// Indentation between elements gives no text nodes, while the comment stays as a child; the
// document's only child is the root element.
TEST_F(XmlDocument, IndentationLeavesNoTextNodes) {
  ASSERT_EQ(LoadText(kTextStyle), S_OK);
  auto style = SelectOne(root(), u"/textstyle");
  ASSERT_TRUE(style);
  EXPECT_EQ(NamesOf(ChildrenOf(style.get())),
            (std::vector<std::string>{"durations", "#comment", "background", "text"}));
  auto text = SelectOne(style.get(), u"text");
  ASSERT_TRUE(text);
  EXPECT_EQ(NamesOf(ChildrenOf(text.get())), (std::vector<std::string>{"anim", "anim", "font", "empty"}));
  // An element that holds nothing but white space has no children either.
  EXPECT_TRUE(ChildrenOf(SelectOne(text.get(), u"empty").get()).empty());
  EXPECT_EQ(NamesOf(ChildrenOf(root())), (std::vector<std::string>{"textstyle"}));
}

TEST_F(XmlDocument, NodesTellTheirKindAndName) {
  // The root holds one child of each kind the layer reports; the attribute a is reachable by "@a"
  // but is not among the children.
  ASSERT_EQ(LoadText("<?xml version='1.0'?><r a='1'>text<!--note--><![CDATA[<raw>]]><?target data?><e/></r>"), S_OK);
  auto r = SelectOne(root(), u"/r");
  ASSERT_TRUE(r);
  struct Case {
    std::string name;
    DOMNodeType type;
    std::string text;
  };
  // A comment's text is its content, a CDATA section's text is kept raw ("<raw>" is not parsed),
  // and a processing instruction is named by its target, with its data as its text.
  const Case expected[] = {{"#text", NODE_TEXT, "text"},
                           {"#comment", NODE_COMMENT, "note"},
                           {"#cdata-section", NODE_CDATA_SECTION, "<raw>"},
                           {"target", NODE_PROCESSING_INSTRUCTION, "data"},
                           {"e", NODE_ELEMENT, ""}};
  auto children = ChildrenOf(r.get());
  ASSERT_EQ(children.size(), std::size(expected));
  for (std::size_t i = 0; i < children.size(); ++i) {
    EXPECT_EQ(NameOf(children[i].get()), expected[i].name) << i;
    EXPECT_EQ(TypeOf(children[i].get()), expected[i].type) << i;
    EXPECT_EQ(TextOf(children[i].get()), expected[i].text) << i;
  }
  EXPECT_EQ(TypeOf(root()), NODE_DOCUMENT);
  EXPECT_EQ(TypeOf(SelectOne(r.get(), u"@a").get()), NODE_ATTRIBUTE);

  // The document is its own document node.
  NodePtr asNode;
  // DomDocument::QueryInterface answers IXMLDOMNode itself, and the result names itself as the
  // document node.
  ASSERT_EQ(document->QueryInterface(IID_PPV_ARGS(asNode.put())), S_OK);
  EXPECT_EQ(NameOf(asNode.get()), "#document");
  // An absolute "/" from an element selects the document node, not the element.
  auto top = SelectOne(r.get(), u"/");
  ASSERT_TRUE(top);
  EXPECT_EQ(TypeOf(top.get()), NODE_DOCUMENT);
}

TEST_F(XmlDocument, TextJoinsTextAndCdataBelowTheNodeTrimmed) {
  // The text nodes are "\n  x ", " y ", " z " inside b, the CDATA " w ", and "\n". Joined in
  // document order without the comment and the PI, they give "\n  x  y  z  w \n". Only the two
  // ends are trimmed, so the double spaces inside stay, as the expectation shows.
  ASSERT_EQ(LoadText("<a>\n  x <!-- not this --> y <b> z <?pi not this?></b><![CDATA[ w ]]>\n</a>"), S_OK);
  auto a = SelectOne(root(), u"/a");
  ASSERT_TRUE(a);
  EXPECT_EQ(TextOf(a.get()), "x  y  z  w");
  EXPECT_EQ(TextOf(SelectOne(a.get(), u"b").get()), "z");
  EXPECT_EQ(TextOf(root()), "x  y  z  w");
}

// An attribute's text is read in place when its value is one text node;
// xmlNodeGetContent, which copies it out, is the reference for parsed values
// (entities, character references, white space, none at all) and for values
// built of several nodes or none.
TEST(XmlNodes, AttributeTextIsTheAttributeContent) {
  // Attributes a to f cover a plain value, an empty one, entity and character references with
  // spaces, an internal entity, and tab and newline references; g and h on s cover a non-ASCII
  // reference and quotes.
  auto tree = XmlTree::Parse(R"(<!DOCTYPE r [<!ENTITY e "in &#x263A; e">]>)"
                             R"(<r a="plain" b="" c=" x&amp;y &lt; &#65;&#x20AC; " d="&e;" f="t&#x9;u&#10;v">)"
                             R"(<s g="caf&#233;" h='"q"'/></r>)");
  ASSERT_TRUE(tree);
  // Reaches the libxml2 document beneath the tree, so attributes without a single text child can
  // be added directly.
  xmlNode* r = xmlDocGetRootElement(reinterpret_cast<xmlDoc*>(tree->document()));
  ASSERT_TRUE(r);
  // "empty" has no child nodes at all, while "built" gets a text node followed by an entity
  // reference, so it is made of several nodes.
  xmlNewProp(r, reinterpret_cast<const xmlChar*>("empty"), nullptr);
  xmlAttr* built = xmlNewDocProp(r->doc, reinterpret_cast<const xmlChar*>("built"), nullptr);
  xmlAddChild(reinterpret_cast<xmlNode*>(built), xmlNewDocText(r->doc, reinterpret_cast<const xmlChar*>("one ")));
  xmlAddChild(reinterpret_cast<xmlNode*>(built), xmlNewReference(r->doc, reinterpret_cast<const xmlChar*>("&e;")));
  xmlAddChild(r, reinterpret_cast<xmlNode*>(built));
  int checked = 0;
  for (xmlNode* element : {r, xmlFirstElementChild(r)}) {
    for (xmlAttr* attribute = element->properties; attribute; attribute = attribute->next) {
      auto* node = reinterpret_cast<xmlNode*>(attribute);
      // xmlNodeGetContent returns a copy that the unique_ptr frees through xmlFree.
      std::unique_ptr<xmlChar, decltype(xmlFree)> expected(xmlNodeGetContent(node), xmlFree);
      ASSERT_TRUE(expected);
      EXPECT_EQ(NodeTextOf(node), reinterpret_cast<const char*>(expected.get())) << attribute->name;
      ++checked;
    }
  }
  // Nine in all: five parsed on r, the two built above, and g and h on s.
  EXPECT_EQ(checked, 9);
}

TEST_F(XmlDocument, AttributesAnswerQueries) {
  // The " 0.5 " value checks that attribute texts escape the trimming that node texts get.
  ASSERT_EQ(LoadText(R"(<r><anim type="fadein" duration=" 0.5 "/><anim type="zoomin"/></r>)"), S_OK);
  auto anims = SelectAll(root(), u"/r/anim");
  ASSERT_EQ(anims.size(), 2u);
  auto type = SelectOne(anims[1].get(), u"@type");
  ASSERT_TRUE(type);
  EXPECT_EQ(NameOf(type.get()), "type");
  EXPECT_EQ(TextOf(type.get()), "zoomin");
  // An attribute's value keeps its white space; attributes are no children.
  EXPECT_EQ(TextOf(SelectOne(anims[0].get(), u"@duration").get()), " 0.5 ");
  EXPECT_TRUE(ChildrenOf(anims[0].get()).empty());
  // "@*" lists attributes in document order: type before duration.
  EXPECT_EQ(NamesOf(SelectAll(anims[0].get(), u"@*")), (std::vector<std::string>{"type", "duration"}));
  EXPECT_FALSE(SelectOne(anims[1].get(), u"@duration"));
}

// "@name" is answered from the element's attributes without evaluating it;
// "attribute::name" is the same query, evaluated, and must agree on every kind
// of context node, for names in and out of namespaces, for namespace
// declarations, and for queries just outside the shortcut's form.
TEST_F(XmlDocument, AttributeQueriesAgreeWithTheirEvaluatedLongForm) {
  // The root is in the default namespace urn:d and declares prefix p. Its names differ only in
  // case or prefix, and its children add a comment, an element, a prefixed element and a PI, so
  // every kind of context node is met.
  ASSERT_EQ(LoadText(R"(<?pi name="p"?><r xmlns="urn:d" xmlns:p="urn:p" name="r" p:name="pr" Name="c" n_1="u" )"
                     R"(xml:lang="en" a-b="h" lang="l"><!--c--><name name="e" p:value="x" value="y">t<![CDATA[z]]></name>)"
                     R"(<p:e p:name="q" name="s"/><?q x?></r>)"),
            S_OK);
  auto r = SelectOne(root(), u"/*");
  ASSERT_TRUE(r);
  // The contexts are the document, the root, and everything this union selects: children,
  // attributes, grandchildren and the top-level PI. The ASSERT_GE below checks that enough were
  // found.
  const auto held = SelectAll(r.get(), u"node() | @* | */@* | */node() | /processing-instruction()");
  std::vector<IXMLDOMNode*> contexts = {root(), r.get()};
  for (const auto& node : held) contexts.push_back(node.get());
  ASSERT_GE(contexts.size(), 15u);
  // The names mix case variants, a namespace declaration's name, a bare prefix, a prefixed name, a
  // wildcard, and names that match nothing.
  const std::u16string_view names[] = {u"name", u"Name", u"NAME", u"n_1",  u"value", u"lang", u"xmlns",
                                       u"p",    u"a",    u"_",    u"x",    u"a-b",   u"p:name", u"*"};
  for (IXMLDOMNode* context : contexts) {
    for (std::u16string_view name : names) {
      const std::u16string shortForm = u"@" + std::u16string(name);
      const std::u16string longForm = u"attribute::" + std::u16string(name);
      std::vector<std::string> got, expected;
      const auto describe = [](IXMLDOMNode* node) { return NameOf(node) + "=" + TextOf(node); };
      for (const auto& node : SelectAll(context, shortForm)) got.push_back(describe(node.get()));
      for (const auto& node : SelectAll(context, longForm)) expected.push_back(describe(node.get()));
      EXPECT_EQ(got, expected) << NameOf(context) << " " << WideToUtf8(shortForm);
      const auto one = SelectOne(context, shortForm);
      // A single-node query must give the first node of the evaluated list, or nothing when that
      // list is empty.
      EXPECT_EQ(one ? describe(one.get()) : "", expected.empty() ? "" : expected.front());
    }
  }
  EXPECT_EQ(TextOf(SelectOne(r.get(), u"@name").get()), "r");
  EXPECT_EQ(TextOf(SelectOne(r.get(), u"@n_1").get()), "u");
  // Namespace declarations are not attributes to a query, so "@xmlns" finds nothing.
  EXPECT_FALSE(SelectOne(r.get(), u"@xmlns"));
}

// A plain path of child and attribute steps is answered by walking the tree;
// its long form ("child::a/attribute::n") is evaluated and must agree on every
// kind of context node: nested and repeated names, names in a default or
// prefixed namespace, XPath's operator and node-type words as names, and
// queries just outside the walk's form.
TEST_F(XmlDocument, PlainPathsAgreeWithTheirEvaluatedLongForm) {
  // Each element carries a distinct n from 0 to 14, so a mismatch shows which node a query
  // reached. An element named a also sits inside c's default namespace, and XPath words such as
  // text, div, and and node are used as element names.
  ASSERT_EQ(LoadText(R"(<?pi a?><!--top--><r n="0"><a n="1"><a n="2"><b n="3"/></a><b n="4"/>t</a><b n="5"/>)"
                     R"(<a n="6"><text n="7"/><div n="8"/><c xmlns="urn:d" n="9"><a n="10"/></c></a>)"
                     R"(<p:a xmlns:p="urn:p" n="11" p:n="12"/><and n="13"><node n="14"/></and><!--c-->)"
                     R"(<![CDATA[x]]><?q y?></r>)"),
            S_OK);
  auto r = SelectOne(root(), u"/r");
  ASSERT_TRUE(r);
  std::vector<NodePtr> held = SelectAll(root(), u"//node() | //@*");
  std::vector<IXMLDOMNode*> contexts = {root()};
  for (const auto& node : held) contexts.push_back(node.get());
  ASSERT_GE(contexts.size(), 30u);
  // The last row and entries such as "a//b", "//a", "/", "@n/a" and "p:a" fall outside a plain
  // path of child and attribute steps, so they test that the walk declines them and evaluation
  // agrees.
  const std::u16string_view queries[] = {
      u"a",      u"a/a",        u"a/a/b",   u"*",       u"*/*",     u"a/*/@n",  u"*/b/@n", u"/r",
      u"/*",     u"/r/a",       u"/r/*/*",  u"/a",      u"/r/@n",   u"/@n",     u"r",      u"b/@n",
      u"text",   u"div",        u"a/div",   u"and",     u"and/node", u"node",   u"comment", u"c",
      u"*/c/a",  u"a/c/a",      u"_",       u"a1",      u"@n",      u"*/@n",    u"p:a",    u"a//b",
      u"a/",     u"//a",        u"/",       u"@n/a",    u"a/@*",    u"a[1]",    u"1a",     u"a/./b",
  };
  // The long form rewrites each step between slashes. For example, "/r/@n" becomes
  // "/child::r/attribute::n", and "a//b" becomes "child::a//child::b", because its empty middle
  // step adds only a slash.
  const auto longForm = [](std::u16string_view query) {
    std::u16string result;
    // The comma makes both the assignment and remove_prefix part of the if, so a leading slash is
    // carried over once and then removed from the query.
    if (!query.empty() && query[0] == u'/') result = u"/", query.remove_prefix(1);
    for (bool first = true;; first = false) {
      const std::size_t slash = query.find(u'/');
      const std::u16string_view step = query.substr(0, slash);
      if (!first) result += u"/";
      // Empty steps, "." and steps with predicates are copied unchanged, so both forms go to
      // evaluation alike.
      if (step.empty() || step == u"." || step.find(u'[') != std::u16string_view::npos)
        result += step;
      else if (step[0] == u'@')
        result += u"attribute::" + std::u16string(step.substr(1));
      else
        result += u"child::" + std::u16string(step);
      if (slash == std::u16string_view::npos) return result;
      query.remove_prefix(slash + 1);
    }
  };
  const auto describe = [](IXMLDOMNode* node) { return NameOf(node) + "=" + TextOf(node); };
  for (std::u16string_view query : queries) {
    const std::u16string evaluated = longForm(query);
    for (IXMLDOMNode* context : contexts) {
      std::vector<std::string> got, expected;
      for (const auto& node : SelectAll(context, query)) got.push_back(describe(node.get()));
      for (const auto& node : SelectAll(context, evaluated)) expected.push_back(describe(node.get()));
      EXPECT_EQ(got, expected) << describe(context) << " " << WideToUtf8(query) << " / " << WideToUtf8(evaluated);
      const auto one = SelectOne(context, query);
      EXPECT_EQ(one ? describe(one.get()) : "", expected.empty() ? "" : expected.front());
    }
  }
  // The walk finds what the document holds, in document order.
  std::vector<std::string> numbers;
  // The grandchildren of r with n are a2 and b4 under a1; text7, div8 and c9 under a6; and node14
  // under and. The wildcard matches c9 although c9 is in the default namespace.
  for (const auto& a : SelectAll(r.get(), u"*/*/@n")) numbers.push_back(TextOf(a.get()));
  EXPECT_EQ(numbers, (std::vector<std::string>{"2", "4", "7", "8", "9", "14"}));
  // Only b n=3 lies on that path: a6 has no child named a, so the walk stops at a2.
  EXPECT_EQ(SelectAll(root(), u"/r/a/a/b").size(), 1u);
}

TEST_F(XmlDocument, QueriesRunFromTheNodeAndListInDocumentOrder) {
  ASSERT_EQ(LoadText("<r><a n='1'><a n='2'/></a><b/><a n='3'/></r>"), S_OK);
  auto r = SelectOne(root(), u"/r");
  std::vector<std::string> numbers;
  // The union comes back in document order: a1, a2, b and a3. b has no n attribute, so it
  // contributes an empty text.
  for (const auto& a : SelectAll(r.get(), u"//a | b")) numbers.push_back(TextOf(SelectOne(a.get(), u"@n").get()));
  EXPECT_EQ(numbers, (std::vector<std::string>{"1", "2", "", "3"}));
  EXPECT_EQ(SelectAll(r.get(), u"a").size(), 2u);
  auto inner = SelectOne(r.get(), u"a/a");
  ASSERT_TRUE(inner);
  // An absolute query from a nested node still starts at the document, while the relative "r"
  // looks among inner's children and finds none.
  EXPECT_TRUE(SelectOne(inner.get(), u"/r"));
  EXPECT_FALSE(SelectOne(inner.get(), u"r"));
}

TEST_F(XmlDocument, NothingFoundIsSFalseAndNull) {
  ASSERT_EQ(LoadText("<r><a/></r>"), S_OK);
  auto r = SelectOne(root(), u"/r");
  ASSERT_TRUE(r);
  IXMLDOMNode* node = r.get();
  // node is preset to a live pointer so the test proves that the call clears it.
  EXPECT_EQ(r->selectSingleNode(ATL::CComBSTR(u"missing"), &node), S_FALSE);
  EXPECT_EQ(node, nullptr);
  ComPtr<IXMLDOMNodeList> list;
  // A node-list query with no match still succeeds, with S_OK and an empty list, unlike
  // selectSingleNode, which answers S_FALSE.
  ASSERT_EQ(r->selectNodes(ATL::CComBSTR(u"missing"), list.put()), S_OK);
  LONG length = -1;
  EXPECT_EQ(list->get_length(&length), S_OK);
  EXPECT_EQ(length, 0);

  ASSERT_EQ(r->get_childNodes(list.put()), S_OK);
  // The child list holds one item, so 1 is just past its end; 2 and -1 are out of range as well.
  for (LONG index : {1, 2, -1}) {
    node = r.get();
    EXPECT_EQ(list->get_item(index, &node), S_FALSE) << index;
    EXPECT_EQ(node, nullptr) << index;
  }

  // A query that is no XPath, or gives no nodes, fails.
  for (std::u16string_view query : {u"a[", u"count(a)", u"", u"x:a"}) {
    node = r.get();
    EXPECT_EQ(r->selectSingleNode(ATL::CComBSTR(query), &node), E_FAIL) << WideToUtf8(query);
    EXPECT_EQ(node, nullptr);
    EXPECT_EQ(r->selectNodes(ATL::CComBSTR(query), list.put()), E_FAIL) << WideToUtf8(query);
    // Each failed query must leave no error recorded in libxml2's last error.
    EXPECT_EQ(xmlGetLastError(), nullptr) << WideToUtf8(query);
  }
}

// A document keeps the evaluation context of its last query for the next one:
// a query that failed half-way (unparsable, past the nesting limit, no node
// set) or stopped inside a predicate leaves nothing behind, and queries on
// several threads at once answer as one at a time.
TEST_F(XmlDocument, QueriesAnswerAlikeAfterFailedOnesAndOnManyThreads) {
  ASSERT_EQ(LoadText("<r><a n='1'><a n='2'/></a><b/><a n='3'/></r>"), S_OK);
  auto r = SelectOne(root(), u"/r");
  ASSERT_TRUE(r);
  // These queries use last(), position(), following-sibling and "..", so any left-over position,
  // size or context node would change their answers.
  const std::u16string_view queries[] = {u"a[last()]/@n", u"a[position()=1]/a/@n", u"//a[2]/@n", u"node()", u"..",
                                         u"b/following-sibling::*[1]/@n"};
  auto answers = [&] {
    std::vector<std::string> texts;
    for (auto query : queries) {
      const auto nodes = SelectAll(r.get(), query);
      std::string text = nodes.empty() ? "-" : "";
      for (const auto& node : nodes) text += NameOf(node.get()) + "=" + TextOf(node.get());
      texts.push_back(text);
    }
    return texts;
  };
  // "node()" gives a, b, a, each with an empty text. ".." from r is the document, whose text is
  // empty because the file holds no text.
  const std::vector<std::string> expected{"n=3", "n=2", "n=3", "a=b=a=", "#document=", "n=3"};
  EXPECT_EQ(answers(), expected);

  // Six thousand nested parentheses go past the parser's nesting limit.
  std::u16string tooDeep(6000, u'(');
  tooDeep += u"a";
  tooDeep.append(6000, u')');
  // The last two fail only during evaluation: an undefined variable, and an undeclared prefix
  // inside a predicate after position() = last().
  const std::u16string_view failures[] = {u"a[", u"count(a)", tooDeep, u"a[n = $undefined]",
                                          u"a[position() = last() and x:y]"};
  for (std::u16string_view failing : failures) {
    ComPtr<IXMLDOMNodeList> list;
    EXPECT_EQ(r->selectNodes(ATL::CComBSTR(failing), list.put()), E_FAIL) << WideToUtf8(failing).substr(0, 20);
    // After each failure the six reference queries must answer exactly as before.
    EXPECT_EQ(answers(), expected) << WideToUtf8(failing).substr(0, 20);
  }

  // Four threads run the reference queries 50 times each. Each thread counts its mismatches in its
  // own slot, so no two threads write the same counter.
  std::vector<std::thread> threads;
  std::vector<int> mismatches(4, 0);
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 50; ++i)
        if (answers() != expected) ++mismatches[t];
    });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}

TEST_F(XmlDocument, WhatDoesNotLoadLeavesAnEmptyDocument) {
  struct Case {
    const char* what;
    std::string content;
  };
  const Case cases[] = {{"malformed", "<r><a></r>"},
                        {"empty file", ""},
                        {"no root", "<?xml version='1.0'?>"},
                        {"two roots", "<a/><b/>"},
                        {"binary", std::string("\x01\xff\xfe\x00<", 5)},
                        {"undeclared entity", "<r>&nothing;</r>"}};
  for (const auto& c : cases) {
    // A good load comes first each time, so ExpectEmpty shows that the failed load cleared a full
    // tree, not just a fresh one.
    ASSERT_EQ(LoadText(kTextStyle), S_OK);
    EXPECT_EQ(LoadText(c.content), S_FALSE) << c.what;
    // No copy of the parse error stays allocated in libxml2's last error.
    EXPECT_EQ(xmlGetLastError(), nullptr) << c.what;
    ExpectEmpty();
  }
  // A missing file and a folder both give S_FALSE with an empty document, not an error code.
  EXPECT_EQ(LoadPath((dir.path() / "missing.xml").string()), S_FALSE);
  ExpectEmpty();
  EXPECT_EQ(LoadPath(dir.str()), S_FALSE);  // a folder
  ExpectEmpty();
  // A new document that has never loaded is empty too.
  auto fresh = NewDocument();
  EXPECT_TRUE(ChildrenOf(fresh.get()).empty());
}

// libxml2 keeps the last error of a thread until the next one; a load keeps
// none of it, so a failed load holds no memory once it returns.
TEST_F(XmlDocument, AFailedLoadLeavesNoParserErrorBehind) {
  // A duplicate attribute and an undeclared entity are well-formedness errors, just as the
  // unclosed element is.
  for (const char* malformed : {"<r><a></r>", "<r a='1' a='2'/>", "<r>&nothing;</r>"}) {
    EXPECT_EQ(LoadText(malformed), S_FALSE) << malformed;
    EXPECT_EQ(xmlGetLastError(), nullptr) << malformed;
    ExpectEmpty();
  }
}

TEST_F(XmlDocument, ReadsWindowsPathsThroughTheFileCalls) {
  // Written into a subfolder; turning the slashes into backslashes gives the Windows path form
  // that load must accept.
  auto path = dir.Write("style/Title.xml", "<textstyle/>").string();
  std::string windows = path;
  std::replace(windows.begin(), windows.end(), '/', '\\');
  EXPECT_EQ(LoadPath(windows), S_OK);
  EXPECT_TRUE(SelectOne(root(), u"/textstyle"));

  // The file is closed again: it can be deleted at once.
  EXPECT_TRUE(DeleteFileA(windows.c_str()));

  // A file held open without read sharing cannot be read.
  dir.Write("held.xml", "<textstyle/>");
  std::string held = (dir.path() / "held.xml").string();
  // A share mode of 0 denies read sharing, so the layer's file open fails and load answers
  // S_FALSE; once the handle closes, the same path loads.
  HANDLE handle = CreateFileA(held.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(handle, INVALID_HANDLE_VALUE);
  EXPECT_EQ(LoadPath(held), S_FALSE);
  CloseHandle(handle);
  EXPECT_EQ(LoadPath(held), S_OK);
}

// The file is read in chunks: a document over several of them loads whole.
TEST_F(XmlDocument, LoadsAFileLongerThanTheReadChunks) {
  // Twenty thousand elements; the ASSERT_GT below ensures the text spans more than three
  // 65536-byte chunks, so the read loop appends at least four times.
  std::string xml = "<r>";
  for (int i = 0; i < 20000; ++i) xml += "<a n='" + std::to_string(i) + "'/>";
  xml += "<last/></r>";
  ASSERT_GT(xml.size(), 3u * 65536);
  ASSERT_EQ(LoadText(xml), S_OK);
  const auto all = SelectAll(root(), u"/r/a");
  ASSERT_EQ(all.size(), 20000u);
  EXPECT_EQ(TextOf(SelectOne(all.back().get(), u"@n").get()), "19999");
  EXPECT_TRUE(SelectOne(root(), u"/r/last"));
}

TEST_F(XmlDocument, TextsComeOutAsUtf16) {
  // Two-byte, three-byte and four-byte UTF-8 sequences. get_text must give UTF-16, with the
  // four-byte character as a surrogate pair.
  ASSERT_EQ(LoadText("<r>Gr\xC3\xBC\xC3\x9F" "e \xE6\x97\xA5 \xF0\x9D\x84\x9E</r>"), S_OK);
  ATL::CComBSTR text;
  ASSERT_EQ(SelectOne(root(), u"/r")->get_text(&text), S_OK);
  EXPECT_EQ(text.View(), u"Grüße 日 \U0001D11E");

  // A declared single-byte encoding is read as such.
  ASSERT_EQ(LoadText("<?xml version='1.0' encoding='ISO-8859-1'?><r>Gr\xFC\xDF" "e</r>"), S_OK);
  EXPECT_EQ(TextOf(SelectOne(root(), u"/r").get()), "Gr\xC3\xBC\xC3\x9F" "e");
}

TEST_F(XmlDocument, InternalEntitiesExpandInPlace) {
  // An internal general entity, an entity holding markup that becomes element e, and a parameter
  // entity that declares q. All expand, in element text and in the attribute alike.
  ASSERT_EQ(LoadText("<!DOCTYPE r [<!ENTITY who 'world'><!ENTITY el '<e>inner</e>'>"
                     "<!ENTITY % more '<!ENTITY q \"quoted\">'> %more;]>"
                     "<r a='&who;'>hello &who; &amp; &#x263A; &el; &q;</r>"),
            S_OK);
  auto r = SelectOne(root(), u"/r");
  ASSERT_TRUE(r);
  EXPECT_EQ(TextOf(r.get()), "hello world & \xE2\x98\xBA inner quoted");
  EXPECT_EQ(TextOf(SelectOne(r.get(), u"@a").get()), "world");
  EXPECT_EQ(TextOf(SelectOne(r.get(), u"e").get()), "inner");
  // The document type itself is no node of the document.
  EXPECT_EQ(NamesOf(ChildrenOf(root())), (std::vector<std::string>{"r"}));
  // Both the child list and "/node()" see only r, with no doctype node.
  EXPECT_EQ(SelectAll(root(), u"/node()").size(), 1u);
}

// A document that declares an external entity does not load; a document type
// naming an external subset loads without it, and inclusions stay elements.
// The refusal belongs to each load: a loader another user of libxml2 installs
// afterwards does not lift it.
TEST_F(XmlDocument, NothingOutsideTheFileIsRead) {
  // The secret file is named by a relative path, an absolute path, a file URL and a PUBLIC
  // identifier, and used in text, in an attribute or not at all. Declaring an external general or
  // parameter entity is enough to make the load fail with S_FALSE.
  const std::string secret = dir.Write("secret.txt", "TOPSECRET").string();
  const std::string secretDtd = dir.Write("secret.dtd", "<!ENTITY leak 'TOPSECRET'>").string();
  struct Case {
    std::string xml;
    HRESULT loads;
  };
  const Case cases[] = {
      {"<!DOCTYPE r [<!ENTITY s SYSTEM 'secret.txt'>]><r>&s;</r>", S_FALSE},
      {"<!DOCTYPE r [<!ENTITY s SYSTEM '" + secret + "'>]><r>&s;</r>", S_FALSE},
      {"<!DOCTYPE r [<!ENTITY s SYSTEM 'file://" + secret + "'>]><r>&s;</r>", S_FALSE},
      {"<!DOCTYPE r [<!ENTITY s SYSTEM '" + secret + "'>]><r a='&s;'/>", S_FALSE},
      {"<!DOCTYPE r [<!ENTITY s PUBLIC '-//zoral//x' '" + secret + "'>]><r>&s;</r>", S_FALSE},
      {"<!DOCTYPE r [<!ENTITY s SYSTEM '" + secret + "'>]><r>unused</r>", S_FALSE},
      {"<!DOCTYPE r [<!ENTITY % p SYSTEM '" + secretDtd + "'> %p;]><r>&leak;</r>", S_FALSE},
      {"<!DOCTYPE r [<!ENTITY % p SYSTEM '" + secretDtd + "'>]><r>unused</r>", S_FALSE},
      {"<!DOCTYPE r SYSTEM '" + secretDtd + "'><r>&leak;</r>", S_OK},
      {"<!DOCTYPE r PUBLIC '-//zoral//x' 'http://127.0.0.1:9/x.dtd'><r>&leak;</r>", S_OK},
      {"<r xmlns:xi='http://www.w3.org/2001/XInclude'><xi:include href='" + secret + "' parse='text'/></r>", S_OK},
  };
  const auto loadAll = [&](const char* loader) {
    for (const auto& c : cases) {
      EXPECT_EQ(LoadText(c.xml), c.loads) << loader << ": " << c.xml;
      if (c.loads == S_FALSE) ExpectEmpty();
      // Neither the document's text nor any attribute may hold the secret, whether the load failed
      // or succeeded.
      EXPECT_EQ(TextOf(root()).find("TOPSECRET"), std::string::npos) << loader << ": " << c.xml;
      for (const auto& attribute : SelectAll(root(), u"//@*"))
        EXPECT_EQ(TextOf(attribute.get()).find("TOPSECRET"), std::string::npos) << loader << ": " << c.xml;
    }
  };
  loadAll("libxml2's own loader");
  // The global loader is saved and restored, so tests that run later find the one they started
  // with.
  const xmlExternalEntityLoader before = xmlGetExternalEntityLoader();
  xmlSetExternalEntityLoader(xmlNoNetExternalEntityLoader);
  loadAll("another loader installed after a load");
  xmlSetExternalEntityLoader(before);
}

// The refusal is the layer's own: other users of libxml2 keep the loader they
// have, before and after a load.
TEST_F(XmlDocument, OtherParsersStillReadExternalEntitiesAfterALoad) {
  const std::string shared = dir.Write("shared.txt", "SHARED").string();
  ASSERT_EQ(LoadText("<r/>"), S_OK);
  const std::string xml = "<!DOCTYPE r [<!ENTITY s SYSTEM '" + shared + "'>]><r>&s;</r>";
  // A direct libxml2 parse with entity substitution after a layer load still reads the external
  // file, so the layer has not changed the process-wide loader.
  xmlDocPtr doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr,
                                XML_PARSE_NOENT | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  ASSERT_NE(doc, nullptr);
  xmlChar* content = xmlNodeGetContent(xmlDocGetRootElement(doc));
  EXPECT_STREQ(reinterpret_cast<const char*>(content), "SHARED");
  xmlFree(content);
  xmlFreeDoc(doc);
}

TEST_F(XmlDocument, EntityExpansionBeyondTheLimitsFailsQuickly) {
  // l0 is "laugh", and each of l1 to l10 holds ten references to the level below. So l10 would
  // expand to 10^10 copies of "laugh", or 5×10^10 bytes.
  std::string laughs = "<!DOCTYPE r [<!ENTITY l0 'laugh'>";
  for (int i = 1; i <= 10; ++i) {
    laughs += "<!ENTITY l" + std::to_string(i) + " '";
    for (int k = 0; k < 10; ++k) laughs += "&l" + std::to_string(i - 1) + ";";
    laughs += "'>";
  }
  laughs += "]><r>&l10;</r>";
  // One large entity used very often grows as fast.
  std::string wide = "<!DOCTYPE r [<!ENTITY big '" + std::string(50000, 'a') + "'>]><r>";
  for (int i = 0; i < 50000; ++i) wide += "&big;";
  wide += "</r>";

  for (const auto& xml : {laughs, wide}) {
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(LoadText(xml), S_FALSE);
    // Unlimited expansion would run for hours; the bound leaves room for a
    // loaded machine under the sanitizers.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
    ExpectEmpty();
  }
}

// The node and the child list are taken before a second load and before the document is released.
// They keep their own tree, since the document holds its tree through a shared pointer and
// replaces it rather than changing it.
TEST_F(XmlDocument, NodesOutliveTheirDocumentAndItsNextLoad) {
  ASSERT_EQ(LoadText("<first><a>1</a></first>"), S_OK);
  auto first = SelectOne(root(), u"/first");
  ComPtr<IXMLDOMNodeList> children;
  ASSERT_EQ(first->get_childNodes(children.put()), S_OK);
  ASSERT_EQ(LoadText("<second/>"), S_OK);
  EXPECT_FALSE(SelectOne(root(), u"/first"));
  document.reset();
  EXPECT_EQ(TextOf(first.get()), "1");
  auto items = Items(children.get());
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(NameOf(items[0].get()), "a");
}

// async is accepted either way; validation and external resolution are accepted only when switched
// off, and E_NOTIMPL answers a request to switch them on.
TEST_F(XmlDocument, OnlyTheSettingsItCanHonourAreAccepted) {
  EXPECT_EQ(document->put_async(VARIANT_FALSE), S_OK);
  EXPECT_EQ(document->put_async(VARIANT_TRUE), S_OK);
  EXPECT_EQ(document->put_validateOnParse(VARIANT_FALSE), S_OK);
  EXPECT_EQ(document->put_resolveExternals(VARIANT_FALSE), S_OK);
  EXPECT_EQ(document->put_validateOnParse(VARIANT_TRUE), E_NOTIMPL);
  EXPECT_EQ(document->put_resolveExternals(VARIANT_TRUE), E_NOTIMPL);

  VARIANT_BOOL success = VARIANT_TRUE;
  // A LONG variant names no path: the flag is set false first, then E_INVALIDARG is returned.
  EXPECT_EQ(document->load(ATL::CComVariant(LONG{3}), &success), E_INVALIDARG);
  EXPECT_EQ(success, VARIANT_FALSE);
  EXPECT_EQ(document->load(ATL::CComVariant(u"x.xml"), nullptr), E_POINTER);
  EXPECT_EQ(document->get_nodeName(nullptr), E_POINTER);
  EXPECT_EQ(document->get_nodeType(nullptr), E_POINTER);
  EXPECT_EQ(document->get_text(nullptr), E_POINTER);
  EXPECT_EQ(document->get_childNodes(nullptr), E_POINTER);
  EXPECT_EQ(document->selectNodes(ATL::CComBSTR(u"/"), nullptr), E_POINTER);
  EXPECT_EQ(document->selectSingleNode(ATL::CComBSTR(u"/"), nullptr), E_POINTER);
}

// Each call runs under a name and a subject. FailNext arms a single failure for that pair, so the
// first call returns E_UNEXPECTED and the repeat returns S_OK. A fresh Scope per case keeps an
// armed failure from leaking into the next case.
TEST_F(XmlDocument, EveryCallCanBeMadeToFail) {
  ASSERT_EQ(LoadText("<r><a/></r>"), S_OK);
  auto r = SelectOne(root(), u"/r");
  ComPtr<IXMLDOMNodeList> list;
  ASSERT_EQ(r->get_childNodes(list.put()), S_OK);
  // load's subject is the path it names, and the query calls use their query text as subject; the
  // other calls use an empty subject.
  const std::string path = (dir.path() / "doc.xml").string();
  struct Case {
    const char* call;
    std::string subject;
    std::function<HRESULT()> make;
  };
  const Case cases[] = {
      {"IXMLDOMDocument::put_async", "", [&] { return document->put_async(VARIANT_FALSE); }},
      {"IXMLDOMDocument::put_validateOnParse", "", [&] { return document->put_validateOnParse(VARIANT_FALSE); }},
      {"IXMLDOMDocument::put_resolveExternals", "", [&] { return document->put_resolveExternals(VARIANT_FALSE); }},
      {"IXMLDOMDocument::load", path, [&] { return Load(document.get(), path); }},
      {"IXMLDOMNode::get_nodeName", "", [&] { ATL::CComBSTR s; return r->get_nodeName(&s); }},
      {"IXMLDOMNode::get_nodeType", "", [&] { DOMNodeType t; return r->get_nodeType(&t); }},
      {"IXMLDOMNode::get_text", "", [&] { ATL::CComBSTR s; return r->get_text(&s); }},
      {"IXMLDOMNode::get_childNodes", "", [&] { ComPtr<IXMLDOMNodeList> l; return r->get_childNodes(l.put()); }},
      {"IXMLDOMNode::selectNodes", "a",
       [&] { ComPtr<IXMLDOMNodeList> l; return r->selectNodes(ATL::CComBSTR(u"a"), l.put()); }},
      {"IXMLDOMNode::selectSingleNode", "/r",
       [&] { NodePtr n; return document->selectSingleNode(ATL::CComBSTR(u"/r"), n.put()); }},
      {"IXMLDOMNodeList::get_length", "", [&] { LONG n; return list->get_length(&n); }},
      {"IXMLDOMNodeList::get_item", "", [&] { NodePtr n; return list->get_item(0, n.put()); }},
  };
  for (const auto& c : cases) {
    fault::Scope faults;
    fault::FailNext(c.call, E_UNEXPECTED, c.subject);
    EXPECT_EQ(c.make(), E_UNEXPECTED) << c.call;
    EXPECT_EQ(c.make(), S_OK) << c.call;
  }
  fault::Scope faults;
  // A failure armed for another subject must not touch the "/r" query, since the subjects have to
  // match.
  fault::FailNext("IXMLDOMNode::selectSingleNode", E_UNEXPECTED, "/other");
  EXPECT_TRUE(SelectOne(root(), u"/r"));
}

}  // namespace
}  // namespace platform::msxml
