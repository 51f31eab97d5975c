/*
 * Checks how node handles and node lists read a parsed XML tree, using small inline documents and
 * two fixture files. Each test loads its own document, takes handles from it, then compares them
 * with literal values or with another way of reading the same node. The first tests pin Name,
 * BaseName, Text and attribute reads to literals; the walk tests then use those calls as the
 * reference for the in-place moves, the UTF-8 forms and the forms that fill a caller's string.
 * Strings passed to the filling forms deliberately hold old content, so a read that fails to
 * replace it shows up.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "compat/xml/document.h"
#include "compat/xml/test_support.h"

namespace {

using namespace qvxml;
using qvxmltest::U8;

// Several tests address this document by position, so its layout is part of their expectations.
// The item has six children, at indexes 0 to 5: "Hello ", b, " world", the comment, calc and the
// CDATA section. No white space stands between the elements, because it would become text nodes
// and the root would no longer have just item and p as children.
const char16_t kMixed[] =
    u"<?xml version=\"1.0\"?>\n"
    u"<!-- before the root -->\n"
    u"<qvl:root xmlns:qvl=\"urn:Kerrow\" xmlns:dt=\"urn:schemas-microsoft-com:datatypes\">"
    u"<qvl:item qvl:kind=\"a\" plain=\"b\">Hello <b>big</b> world<!--note--><?calc x=1?>"
    u"<![CDATA[ & <more>]]></qvl:item>"
    u"<p/>"
    u"</qvl:root>";

Document LoadMixed() {
  Document doc;
  // EXPECT and not ASSERT, since GoogleTest's ASSERT macros return without a value and cannot be
  // used in a function that returns a Document. A failed load is reported here with the parser's
  // reason, and the calling test still goes on.
  EXPECT_TRUE(doc.LoadXml(kMixed)) << U8(doc.LastParseError().reason);
  return doc;
}

TEST(XmlNode, NamesBaseNamesAndTypes) {
  Document doc = LoadMixed();
  const Node root = doc.DocumentElement();
  const Node item = root.FirstChild();
  const NodeList parts = item.ChildNodes();
  // Stops the test before the table is built if the parser splits the content differently, since
  // the rows below pick parts by index.
  ASSERT_EQ(parts.Length(), 6u);
  struct Case {
    const char* what;
    Node node;
    const char16_t* name;
    const char16_t* base_name;
    NodeType type;
    const char16_t* prefix;
  };
  const Case cases[] = {
      {"document", doc.AsNode(), u"#document", u"", NodeType::kDocument, u""},
      {"comment before the root", doc.AsNode().FirstChild(), u"#comment", u"", NodeType::kComment, u""},
      {"prefixed root", root, u"qvl:root", u"root", NodeType::kElement, u"qvl"},
      {"prefixed element", item, u"qvl:item", u"item", NodeType::kElement, u"qvl"},
      {"text", parts.Item(0), u"#text", u"", NodeType::kText, u""},
      {"element without prefix", parts.Item(1), u"b", u"b", NodeType::kElement, u""},
      {"comment", parts.Item(3), u"#comment", u"", NodeType::kComment, u""},
      {"processing instruction", parts.Item(4), u"calc", u"calc", NodeType::kProcessingInstruction, u""},
      {"CDATA", parts.Item(5), u"#cdata-section", u"", NodeType::kCData, u""},
      {"prefixed attribute", item.GetAttributeNode(u"qvl:kind"), u"qvl:kind", u"kind", NodeType::kAttribute, u"qvl"},
      {"plain attribute", item.GetAttributeNode(u"plain"), u"plain", u"plain", NodeType::kAttribute, u""},
  };
  // Each failure prints the row's label, as the line number alone would not tell which node was
  // wrong. The null check comes first and ends the test, so a missing node is reported as such and
  // not as a series of wrong names.
  for (const auto& c : cases) {
    ASSERT_TRUE(c.node) << c.what;
    EXPECT_EQ(c.node.Name(), c.name) << c.what << ": " << U8(c.node.Name());
    EXPECT_EQ(c.node.BaseName(), c.base_name) << c.what;
    EXPECT_EQ(c.node.Type(), c.type) << c.what;
    EXPECT_EQ(c.node.Prefix(), c.prefix) << c.what;
  }
  EXPECT_EQ(item.NamespaceUri(), u"urn:Kerrow");
  EXPECT_EQ(parts.Item(1).NamespaceUri(), u"");
}

TEST(XmlNode, TextOfMixedContent) {
  Document doc = LoadMixed();
  const Node item = doc.DocumentElement().FirstChild();
  const NodeList parts = item.ChildNodes();
  struct Case {
    const char* what;
    Node node;
    const char16_t* text;
  };
  // The root and the document give the same text as the item because p is empty and the comment
  // before the root does not count. The comment and calc rows show the other side: asked directly,
  // those nodes do give their own content.
  const Case cases[] = {
      // Texts and CDATA of all descendants; comments and processing instructions do not count.
      {"mixed element", item, u"Hello big world & <more>"},
      {"root", doc.DocumentElement(), u"Hello big world & <more>"},
      {"document", doc.AsNode(), u"Hello big world & <more>"},
      {"text node", parts.Item(0), u"Hello "},
      {"inner element", parts.Item(1), u"big"},
      {"comment", parts.Item(3), u"note"},
      {"processing instruction", parts.Item(4), u"x=1"},
      {"CDATA", parts.Item(5), u" & <more>"},
      {"attribute", item.GetAttributeNode(u"plain"), u"b"},
      {"empty element", doc.DocumentElement().LastChild(), u""},
  };
  for (const auto& c : cases) EXPECT_EQ(c.node.Text(), c.text) << c.what << ": " << U8(c.node.Text());
  // An element has text but no value, and the result must be null, not merely empty. Comparing
  // with an empty literal would not show this, since a null string also equals empty text.
  EXPECT_TRUE(item.Value().IsNull());
  EXPECT_EQ(parts.Item(5).Value(), u" & <more>");
}

TEST(XmlNode, AbsentAndEmptyAttributes) {
  Document doc;
  ASSERT_TRUE(doc.LoadFile(qvxmltest::Fixture("option.qvopt")));
  // Takes the second child of the root's second child. The name check that follows confirms that
  // the walk ended on the intended element before its attributes are read.
  const Node x = doc.DocumentElement().FirstChild().NextSibling().FirstChild().NextSibling();
  ASSERT_EQ(x.Name(), u"qvl:register");
  struct Case {
    const char16_t* name;
    bool present;
    const char16_t* value;
  };
  const Case cases[] = {
      {u"id", true, u"X"},      {u"format", true, u"F3"}, {u"empty", true, u""},
      {u"missing", false, u""}, {u"qvl:id", false, u""},  // the attribute is in no namespace
      {u"ID", false, u""},                                // names are case-sensitive
  };
  // Starts non-empty so that the first read, of id, must replace the old text with "X" and not
  // append to it.
  std::u16string reused = u"left over from the previous read";
  for (const auto& c : cases) {
    EXPECT_EQ(x.AttributeInto(c.name, reused), c.present) << U8(c.name);
    EXPECT_EQ(reused, c.value) << U8(c.name);
    const qvcom::Bstr value = x.GetAttribute(c.name);
    EXPECT_EQ(x.HasAttribute(c.name), c.present) << U8(c.name);
    // Only IsNull separates an absent attribute from an empty one: "empty" and "missing" both
    // compare equal to an empty literal, but just the second gives a null string.
    EXPECT_EQ(!value.IsNull(), c.present) << U8(c.name);
    EXPECT_EQ(value, c.value) << U8(c.name);  // an absent attribute reads as empty text
    EXPECT_EQ(static_cast<bool>(x.GetAttributeNode(c.name)), c.present) << U8(c.name);
  }
  // Namespace declarations read as attributes, as in the DOM.
  EXPECT_EQ(doc.DocumentElement().GetAttribute(u"xmlns:qvl"), u"urn:Kerrow");
  // The root declares the prefix qvl but no default namespace, so "xmlns" is absent here although
  // "xmlns:qvl" is found.
  EXPECT_TRUE(doc.DocumentElement().GetAttribute(u"xmlns").IsNull());
  EXPECT_TRUE(doc.DocumentElement().AttributeInto(u"xmlns:qvl", reused));
  EXPECT_EQ(reused, u"urn:Kerrow");
  // The string still holds "urn:Kerrow" from the read before, so this order proves that an absent
  // attribute clears the output as well as returning false.
  EXPECT_FALSE(doc.DocumentElement().AttributeInto(u"xmlns", reused));
  EXPECT_EQ(reused, u"");
  const NodeList attributes = x.Attributes();
  ASSERT_EQ(attributes.Length(), 3u);
  EXPECT_EQ(attributes.Item(0).Name(), u"id");
  EXPECT_EQ(attributes.Item(2).Name(), u"empty");
  // Index 3 is one past the last of three attributes and gives a null node, not an error.
  EXPECT_FALSE(attributes.Item(3));
}

TEST(XmlNode, CDataSections) {
  Document doc;
  ASSERT_TRUE(doc.LoadFile(qvxmltest::Fixture("option.qvopt")));
  const Node header = doc.SelectSingleNode(u"//*[local-name()='header']");
  ASSERT_TRUE(header);
  const Node cdata = header.FirstChild();
  EXPECT_EQ(cdata.Type(), NodeType::kCData);
  EXPECT_EQ(cdata.Text(), u"(Program <start> & more)");
  EXPECT_EQ(header.Text(), u"(Program <start> & more)");
  // Xml keeps the CDATA markup and leaves < and & unescaped inside it, while Text above gives the
  // bare content.
  EXPECT_EQ(cdata.Xml(), u"<![CDATA[(Program <start> & more)]]>");
}

TEST(XmlNode, WalkingTheTree) {
  Document doc = LoadMixed();
  const Node root = doc.DocumentElement();
  EXPECT_EQ(root.Parent(), doc.AsNode());
  EXPECT_FALSE(doc.AsNode().Parent());
  EXPECT_EQ(doc.AsNode().FirstChild().Type(), NodeType::kComment);
  // The line break between the comment and the root in the source makes no node, so the root
  // follows the comment directly.
  EXPECT_EQ(doc.AsNode().FirstChild().NextSibling(), root);

  const Node item = root.FirstChild();
  EXPECT_EQ(item.Parent(), root);
  EXPECT_EQ(item.NextSibling().Name(), u"p");
  EXPECT_FALSE(item.NextSibling().NextSibling());
  EXPECT_EQ(item.NextSibling().PreviousSibling(), item);
  EXPECT_EQ(root.LastChild().Name(), u"p");
  EXPECT_TRUE(item.HasChildNodes());
  EXPECT_FALSE(root.LastChild().HasChildNodes());

  // Children in document order: all of them, or the elements only.
  std::vector<std::string> names;
  for (const Node n : item.ChildNodes()) names.push_back(U8(n.Name()));
  EXPECT_EQ(names, (std::vector<std::string>{"#text", "b", "#text", "#comment", "calc", "#cdata-section"}));
  names.clear();
  for (const Node n : root.ChildElements()) names.push_back(U8(n.Name()));
  EXPECT_EQ(names, (std::vector<std::string>{"qvl:item", "p"}));

  // Attributes have no parent, siblings or children here.
  const Node attribute = item.GetAttributeNode(u"plain");
  // libxml2 itself links an attribute to its element and keeps the value as a child text node.
  // These nulls are therefore a rule that the handle applies, and a walk upward from an attribute
  // cannot reach its element.
  EXPECT_FALSE(attribute.Parent());
  EXPECT_FALSE(attribute.NextSibling());
  EXPECT_FALSE(attribute.FirstChild());

  // Handles compare by identity.
  EXPECT_EQ(root.FirstChild(), item);
  EXPECT_EQ(root.FirstChild().Identity(), item.Identity());
  EXPECT_NE(item, root);
  EXPECT_FALSE(Node());
  // Equality compares the node alone, so two null handles are equal.
  EXPECT_EQ(Node(), Node());
  EXPECT_TRUE(item.OwnerDocument() == doc);
  EXPECT_EQ(item.OwnerDocument().DocumentElement(), root);
}

TEST(XmlNode, NullNodesAnswerEmpty) {
  const Node none;
  EXPECT_EQ(none.Type(), NodeType::kNone);
  EXPECT_TRUE(none.Name().IsNull());
  EXPECT_TRUE(none.Text().IsNull());
  EXPECT_TRUE(none.GetAttribute(u"x").IsNull());
  EXPECT_FALSE(none.FirstChild());
  EXPECT_EQ(none.ChildNodes().Length(), 0u);
  EXPECT_FALSE(none.SelectSingleNode(u"*"));
  // Both the parent and the child are null here; the result is the code for a bad child, not the
  // E_FAIL of a node that cannot have children.
  EXPECT_EQ(none.AppendChild(Node()), qvcom::E_INVALIDARG);
}

TEST(XmlNode, SourceLines) {
  Document doc;
  ASSERT_TRUE(doc.LoadFile(qvxmltest::Fixture("program.cxm")));
  const NodeList commands = doc.SelectNodes(u"/PROGRAM/*");
  // Guards the use of index 3 below. The selection takes elements only, so white space between the
  // commands does not shift the indexes.
  ASSERT_EQ(commands.Length(), 4u);
  EXPECT_EQ(doc.DocumentElement().Line(), 2);
  EXPECT_EQ(commands.Item(0).Line(), 3);
  EXPECT_EQ(commands.Item(3).Line(), 6);
}

// The reading helpers of large walks give what Name(), Text() and
// NextSibling() give, for every kind of child.
TEST(XmlNode, WalkHelpersReadAsNameTextAndNextSibling) {
  Document doc;
  ASSERT_TRUE(
      doc.LoadXml(u"<r xmlns:p='urn:p'><X>1.5</X>\n <p:Y>2</p:Y><!-- c --><Z><![CDATA[ a ]]></Z>"
                  u"<E/><M>a<b>c</b>d</M><?pi x?>tail<TM xmlns='urn:d'>3</TM><TM>4</TM></r>"));
  std::string scratch;
  std::u16string text = u"left over";
  // Longer than any name in the document, so a read that overwrites only the front of the string
  // would leave a visible tail.
  std::u16string name = u"a longer name left over";
  std::vector<std::string> soleTexts;
  int count = 0;
  Node walked = doc.DocumentElement().FirstChild();
  // Two handles advance in step, one replaced by NextSibling and one moved in place. The loop ends
  // when the first becomes null, and the check after it requires the moved one to be null at the
  // same point.
  for (Node expected = walked; expected; expected = expected.NextSibling(), walked.MoveToNextSibling()) {
    ASSERT_TRUE(walked == expected);
    EXPECT_EQ(walked.NameUtf8(scratch), U8(expected.Name()));
    walked.NameInto(name);
    EXPECT_EQ(name, expected.Name().Str());
    walked.TextInto(text);
    EXPECT_EQ(text, expected.Text().Str()) << U8(expected.Name());
    // Preset so that the empty element E must actually set the view to empty; leaving it untouched
    // would fail the comparison with E's text.
    std::string_view stored = "left over";
    if (walked.SoleTextUtf8(stored)) {
      soleTexts.push_back(U8(expected.Name()));
      EXPECT_EQ(stored, U8(expected.Text())) << U8(expected.Name());
    }
    ++count;
  }
  EXPECT_TRUE(walked.IsNull());
  // Counts the text nodes too: X, the white space, p:Y, the comment, Z, E, M, the processing
  // instruction, "tail" and two TM. It proves that the loop did not end early.
  EXPECT_EQ(count, 11);
  // Elements of one text, one CDATA section or none; not the mixed M, nor a
  // node that is no element.
  EXPECT_EQ(soleTexts, (std::vector<std::string>{"X", "p:Y", "Z", "E", "TM", "TM"}));
  walked.MoveToNextSibling();
  EXPECT_TRUE(walked.IsNull());

  // An unprefixed XPath name: the local name in no namespace.
  const Node root = doc.DocumentElement();
  EXPECT_TRUE(root.IsElementNamed("r"));
  EXPECT_TRUE(root.FirstChild().IsElementNamed("X"));
  EXPECT_FALSE(root.FirstChild().IsElementNamed("x"));
  EXPECT_FALSE(doc.SelectSingleNode(u"/r/*[local-name()='Y']").IsElementNamed("Y"));
  // This TM has no prefix but stands in the default namespace urn:d, so the one-argument test
  // refuses it, as an unprefixed XPath name would.
  EXPECT_FALSE(root.LastChild().PreviousSibling().IsElementNamed("TM"));
  EXPECT_TRUE(root.LastChild().IsElementNamed("TM"));
  EXPECT_FALSE(root.FirstChild().FirstChild().IsElementNamed("#text"));
  EXPECT_FALSE(Node().IsElementNamed(""));
  // A prefixed name: the local name in the prefix's namespace, whatever prefix
  // the document gave it.
  const Node y = doc.SelectSingleNode(u"/r/*[local-name()='Y']");
  EXPECT_TRUE(y.IsElementNamed("urn:p", "Y"));
  EXPECT_FALSE(y.IsElementNamed("urn:p", "p:Y"));
  EXPECT_FALSE(y.IsElementNamed("urn:q", "Y"));
  // "urn:" is only the beginning of "urn:p"; the namespace must match over its whole length.
  EXPECT_FALSE(y.IsElementNamed("urn:", "Y"));
  // An empty URI does not stand for "no namespace" in the two-argument form; X is matched only by
  // the one-argument form.
  EXPECT_FALSE(root.FirstChild().IsElementNamed("", "X"));
  EXPECT_TRUE(root.LastChild().PreviousSibling().IsElementNamed("urn:d", "TM"));
  EXPECT_FALSE(Node().IsElementNamed("urn:p", "Y"));
  Node none;
  // The strings still hold "4" and "TM" from the last element of the walk, so a null handle has to
  // clear them.
  none.TextInto(text);
  EXPECT_TRUE(text.empty());
  none.NameInto(name);
  EXPECT_TRUE(name.empty());
  std::string_view stored;
  EXPECT_FALSE(none.SoleTextUtf8(stored));
  // Names and texts that are not ASCII, a CDATA section and the document
  // node itself, read into the same strings one after another.
  ASSERT_TRUE(
      doc.LoadXml(u"<r\u00e9 xmlns:\u00f8='urn:o'><\u00f8:\u00c5><![CDATA[x]]></\u00f8:\u00c5>"
                  u"<v>1\u00e9</v><w>22</w><x>333</x><y/></r\u00e9>"));
  const Node prefixed = doc.DocumentElement().FirstChild();
  const Node v = prefixed.NextSibling();
  // The order makes the reused text shrink and grow: 8, 8, 1, 1, 2, 2, 3, 0 and 2 UTF-16 units.
  // The text of v takes three bytes in UTF-8 but two units, whereas "333" takes three of both, so
  // a length taken from the byte count would leave v with a wrong size.
  for (const Node& node : {doc.AsNode(), doc.DocumentElement(), prefixed, prefixed.FirstChild(), v, v.NextSibling(),
                           v.NextSibling().NextSibling(), doc.DocumentElement().LastChild(), v}) {
    node.NameInto(name);
    EXPECT_EQ(name, node.Name().Str());
    node.TextInto(text);
    EXPECT_EQ(text, node.Text().Str());
  }
}

// The in-place moves and the UTF-8 base name give what FirstChild() and
// BaseName() give, for every kind of node.
TEST(XmlNode, InPlaceMovesAndBaseNamesReadAsTheHandleForms) {
  Document doc;
  ASSERT_TRUE(
      doc.LoadXml(u"<r xmlns:p='urn:p'><X>1.5</X>\n <p:Y>2</p:Y><!-- c --><Z><![CDATA[ a ]]></Z>"
                  u"<E/><M>a<b>c</b>d</M><?pi x?>tail<TM xmlns='urn:d'>3</TM><TM>4</TM></r>"));
  const Node root = doc.DocumentElement();
  for (Node node = root.FirstChild(); node; node = node.NextSibling()) {
    // libxml2 stores a name such as "text" on a text node, yet the base name must be empty there,
    // as BaseName gives it.
    EXPECT_EQ(node.BaseNameUtf8(), U8(node.BaseName())) << U8(node.Name());
    // Moves a copy, because the loop still needs the original handle to reach the next sibling.
    Node down = node;
    down.MoveToFirstChild();
    EXPECT_TRUE(down == node.FirstChild()) << U8(node.Name());
    node.PrefetchNextSibling(4096);  // a hint only, also at the last child
  }
  Node top = doc.AsNode();
  top.MoveToFirstChild();
  EXPECT_TRUE(top == root);
  EXPECT_EQ(top.BaseNameUtf8(), "r");
  // An attribute has a base name and no children here.
  Document attributed;
  ASSERT_TRUE(attributed.LoadXml(u"<r xmlns:p='urn:p' p:a='1'/>"));
  // Index 0 is p:a although xmlns:p is written first, since declarations are not listed as
  // attribute nodes.
  Node attribute = attributed.DocumentElement().Attributes().Item(0);
  EXPECT_EQ(attribute.BaseNameUtf8(), "a");
  attribute.MoveToFirstChild();
  EXPECT_TRUE(attribute.IsNull());
  Node none;
  EXPECT_TRUE(none.BaseNameUtf8().empty());
  none.MoveToFirstChild();
  EXPECT_TRUE(none.IsNull());

  // A name test matches the whole name, neither a part nor more.
  const Node tm = root.LastChild();
  // Covers a shorter name, a longer one, an empty one and the tail of the name. The last entry is
  // "TM" followed by a NUL character, built with an explicit length because a plain literal would
  // end at the NUL; a comparison that stops there would wrongly accept it.
  const std::string_view others[] = {"T", "TMX", "", "M", std::string_view("TM\0", 3)};
  for (const std::string_view other : others) EXPECT_FALSE(tm.IsElementNamed(other)) << other;
  EXPECT_TRUE(tm.IsElementNamed("TM"));
}

TEST(XmlNodeList, AppendKeepsNodesOfOneDocument) {
  Document doc, other;
  ASSERT_TRUE(doc.LoadXml(u"<r><a/>text<b/></r>"));
  ASSERT_TRUE(other.LoadXml(u"<r/>"));
  NodeList list;
  const Node a = doc.DocumentElement().FirstChild();
  EXPECT_TRUE(list.Append(a));
  EXPECT_TRUE(list.Append(a.NextSibling()));
  // The first node appended ties the list to its document, so a node of another one is refused and
  // the length stays at two.
  EXPECT_FALSE(list.Append(other.DocumentElement()));
  EXPECT_FALSE(list.Append(Node()));
  ASSERT_EQ(list.Length(), 2u);
  list.Prefetch(2, 4096);  // out of range: nothing
  EXPECT_TRUE(list.Item(0) == a);
  EXPECT_EQ(U8(list.Item(1).Name()), "#text");
  // The list keeps its document alive, as a selection does.
  NodeList kept;
  {
    // The inner scope destroys this document handle before the node is read, so the name below can
    // be read only if the list itself holds on to the document.
    Document gone;
    ASSERT_TRUE(gone.LoadXml(u"<r><c/></r>"));
    EXPECT_TRUE(kept.Append(gone.DocumentElement().FirstChild()));
  }
  EXPECT_EQ(U8(kept.Item(0).Name()), "c");
}

}  // namespace
