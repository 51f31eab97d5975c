/*
 * Tests XPath selection on fixture files, inline XML and a tree built in memory. Tests that use
 * prefixes bind them through SetSelectionNamespaces first, as prefixes declared in the document do
 * not count for an expression. Describe flattens a node list into one string, so order and content
 * are compared together. The later tests cover kept expressions, failures and several threads on
 * one document.
 */
#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "compat/xml/document.h"
#include "compat/xml/test_support.h"

namespace {

using namespace qvxml;
using qvxmltest::Fixture;
using qvxmltest::U8;

Document OptionFile() {
  Document doc;
  // EXPECT, because the ASSERT forms return without a value and cannot stand in a function that
  // returns a Document.
  EXPECT_TRUE(doc.LoadFile(Fixture("option.qvopt"))) << U8(doc.LastParseError().reason);
  return doc;
}

// The first node's name and each node's "id" (or name), joined.
std::string Describe(const NodeList& list) {
  std::string out;
  for (const Node n : list) {
    if (!out.empty()) out += ",";
    // Nodes without an id, attributes and text nodes among them, show their name: @* gives
    // "name,units".
    const qvcom::Bstr id = n.GetAttribute(u"id");
    out += id.IsNull() ? U8(n.Name()) : U8(id);
  }
  return out;
}

TEST(XmlXPath, SelectionNamespacesFromTheDocumentAndFromANode) {
  Document doc = OptionFile();
  ASSERT_EQ(doc.SetSelectionNamespaces(u"xmlns:qvl='urn:Kerrow'"), qvcom::S_OK);
  const Node configuration = doc.SelectSingleNode(u"/qvl:option-file/qvl:configuration");
  ASSERT_TRUE(configuration);
  struct Case {
    const char* what;
    Node context;
    const char16_t* xpath;
    const char* all;    // Describe() of SelectNodes
    const char* first;  // name of SelectSingleNode, "" for none
  };
  const Case cases[] = {
      {"absolute from the document", doc.AsNode(), u"/qvl:option-file/qvl:configuration", "qvl:configuration",
       "qvl:configuration"},
      {"all registers", doc.AsNode(), u"/qvl:option-file/qvl:configuration/qvl:register", "X,Y,Z", "qvl:register"},
      {"relative from a node", configuration, u"qvl:register", "X,Y,Z", "qvl:register"},
      {"predicate from a node", configuration, u"qvl:register[@id='Y']", "Y", "qvl:register"},
      {"descendants", doc.AsNode(), u"//qvl:register[@format='F3']", "X,Y,Z", "qvl:register"},
      {"absolute from a node", configuration, u"/qvl:option-file/qvl:script", "qvl:script", "qvl:script"},
      {"parent axis", configuration, u"..", "qvl:option-file", "qvl:option-file"},
      {"attributes", configuration, u"@*", "name,units", "name"},
      {"text nodes", doc.AsNode(), u"//qvl:script/text()", "#text", "#text"},
      {"union in document order", doc.AsNode(), u"//qvl:script | //qvl:configuration", "qvl:configuration,qvl:script",
       "qvl:configuration"},
      {"unprefixed name is no namespace: nothing", doc.AsNode(), u"/option-file", "", ""},
      {"matches nothing", doc.AsNode(), u"//qvl:register[@id='W']", "", ""},
      {"matches nothing from a node", configuration, u"qvl:table", "", ""},
  };
  // Each row runs both forms from the same context node, and the single node must be the very
  // first item of the list, not just one of the same name.
  for (const auto& c : cases) {
    const NodeList all = c.context.SelectNodes(c.xpath);
    EXPECT_EQ(Describe(all), c.all) << c.what;
    const Node first = c.context.SelectSingleNode(c.xpath);
    // A missing node reads as "", so rows that match nothing need no branch of their own.
    EXPECT_EQ(first ? U8(first.Name()) : "", c.first) << c.what;
    if (first) {
      EXPECT_EQ(first, all.Item(0)) << c.what;
    }
  }
}

TEST(XmlXPath, NamespacesAsAMapAndAnyPrefix) {
  Document doc = OptionFile();
  // The prefix of a selection need not be the document's.
  ASSERT_EQ(doc.SetSelectionNamespaces({{u"k", u"urn:Kerrow"}}), qvcom::S_OK);
  EXPECT_EQ(doc.SelectNodes(u"/k:option-file/k:configuration/k:register").Length(), 3u);
  // The map was given no text; this one is built from its entries.
  EXPECT_EQ(doc.SelectionNamespaces(), u"xmlns:k='urn:Kerrow'");
}

TEST(XmlXPath, SelectionNamespacesText) {
  Document doc = OptionFile();
  struct Case {
    const char16_t* text;
    qvcom::HRESULT hr;
  };
  const Case cases[] = {
      {u"xmlns:qvl='urn:Kerrow'", qvcom::S_OK},
      {u"  xmlns:a=\"urn:A\"\txmlns:qvl='urn:Kerrow'  ", qvcom::S_OK},
      {u"xmlns='x-schema:AstraneMachineTool' xmlns:qvl='urn:Kerrow'", qvcom::S_OK},
      {u"xmlns:qvl = 'urn:Kerrow'", qvcom::S_OK},
      {u"", qvcom::S_OK},
      {u"qvl='urn:Kerrow'", qvcom::E_INVALIDARG},
      {u"xmlns:qvl='urn:Kerrow", qvcom::E_INVALIDARG},
      {u"xmlns:='urn:Kerrow'", qvcom::E_INVALIDARG},
      {u"xmlns:qvl=''", qvcom::E_INVALIDARG},
      {u"xmlns:qvl='urn:Kerrow'xmlns:a='b'", qvcom::E_INVALIDARG},
  };
  for (const auto& c : cases) {
    // Every row starts from a working qvl binding. A refused text then has something to leave in
    // place, and no row depends on the one before it.
    ASSERT_EQ(doc.SetSelectionNamespaces(u"xmlns:qvl='urn:Kerrow'"), qvcom::S_OK);
    EXPECT_EQ(doc.SetSelectionNamespaces(c.text), c.hr) << U8(c.text);
    // With qvl unbound the expression fails, and the plain form turns that into a null node, equal
    // to Node().
    const bool usable = doc.SelectSingleNode(u"/qvl:option-file") != Node();
    // A refused text leaves the setting as it was; an empty one clears it.
    EXPECT_EQ(usable, std::u16string_view(c.text) != u"") << U8(c.text);
  }
}

// Expressions are compiled once per document and kept: a prefix still means
// what the selection namespaces say when the expression is evaluated, and
// more expressions than are kept all select what they did.
TEST(XmlXPath, KeptExpressionsFollowTheSelectionNamespaces) {
  Document doc;
  ASSERT_TRUE(doc.LoadXml(u"<r xmlns:a='urn:a' xmlns:b='urn:b'><a:x n='in a'/><b:x n='in b'/></r>"));
  // The expression text stays the same throughout, so a changed answer can come only from what p
  // is bound to.
  const auto selected = [&] {
    const Node x = doc.SelectSingleNode(u"/r/p:x");
    return x ? U8(x.GetAttribute(u"n")) : std::string("none");
  };
  // p is not bound yet: the evaluation fails and no node comes back.
  EXPECT_EQ(selected(), "none");
  ASSERT_EQ(doc.SetSelectionNamespaces(u"xmlns:p='urn:a'"), qvcom::S_OK);
  EXPECT_EQ(selected(), "in a");
  ASSERT_EQ(doc.SetSelectionNamespaces(u"xmlns:p='urn:b'"), qvcom::S_OK);
  EXPECT_EQ(selected(), "in b");
  for (int i = 0; i < 1200; ++i) {
    // i % 3 gives the positions 1, 2 and 3. r has two child elements, so [1] and [2] select one
    // node each and [3] none.
    const std::u16string position(1, static_cast<char16_t>(u'1' + i % 3));
    EXPECT_EQ(doc.SelectNodes(u"/r/*[" + position + u"]").Length(), i % 3 < 2 ? 1u : 0u) << i;
    // Runs at i = 0, 400 and 800, to see that p:x still finds the node of urn:b between the other
    // selections.
    if (i % 400 == 0) {
      EXPECT_EQ(selected(), "in b") << i;
    }
  }
}

TEST(XmlXPath, FailuresAreReportedByTheTryForms) {
  Document doc = OptionFile();
  struct Case {
    const char* what;
    const char16_t* xpath;
    // Looked for as a part of the error, since a recorded reason is followed by the expression and
    // may carry a position.
    const char* reason;
  };
  const Case cases[] = {
      {"prefix without selection namespace", u"/qvl:option-file", "Undefined namespace prefix"},
      {"malformed", u"/qvl:option-file[", "Invalid"},
      {"empty", u"", "Invalid"},
      {"not a node set", u"count(/*)", "does not select nodes"},
      {"unknown function", u"/*[frobnicate()]", "Unregistered function"},
  };
  for (const auto& c : cases) {
    NodeList list;
    qvcom::Bstr error;
    EXPECT_EQ(doc.TrySelectNodes(c.xpath, &list, &error), qvcom::E_INVALIDARG) << c.what;
    EXPECT_NE(U8(error).find(c.reason), std::string::npos) << c.what << ": " << U8(error);
    EXPECT_EQ(list.Length(), 0u) << c.what;
    Node node;
    // No error text is asked for here: the result must be the same without a place to put it.
    EXPECT_EQ(doc.TrySelectSingleNode(c.xpath, &node), qvcom::E_INVALIDARG) << c.what;
    EXPECT_FALSE(node) << c.what;
    // The plain forms give nothing.
    EXPECT_EQ(doc.SelectNodes(c.xpath).Length(), 0u) << c.what;
    EXPECT_FALSE(doc.SelectSingleNode(c.xpath)) << c.what;
  }
  // Matching nothing is no failure.
  NodeList list;
  // Unlike the rows above, this expression is valid and its node set is empty, which is S_OK.
  EXPECT_EQ(doc.TrySelectNodes(u"/nothing", &list), qvcom::S_OK);
  EXPECT_TRUE(list.Empty());
  EXPECT_FALSE(list.Item(0));
}

TEST(XmlXPath, ProgramModelCommandsInDocumentOrder) {
  Document doc;
  ASSERT_TRUE(doc.LoadFile(Fixture("program.cxm")));
  const NodeList commands = doc.SelectNodes(u"/PROGRAM/*");
  EXPECT_EQ(Describe(commands), "PS,TP,LM,PE");
  EXPECT_EQ(doc.SelectSingleNode(u"/PROGRAM").GetAttribute(u"name"), u"PART-7");
  // A node's expression sees its own children.
  EXPECT_EQ(Describe(commands.Item(2).SelectNodes(u"*")), "X,Y,Z");
  ASSERT_EQ(doc.SetSelectionNamespaces(u"xmlns:dt='urn:schemas-microsoft-com:datatypes'"), qvcom::S_OK);
  // The attribute is found by its namespace URI; the dt prefix in the expression is the one bound
  // just above.
  EXPECT_EQ(doc.SelectNodes(u"//*[@dt:dt='r8']").Length(), 4u);
}

// Nothing is loaded and tp is never placed under the document, so the relative path has to start
// from tp itself and cannot rely on a root element.
TEST(XmlXPath, SelectionFromADetachedNode) {
  Document doc;
  Node tp = doc.CreateElement(u"TP");
  ASSERT_EQ(tp.AppendChild(doc.CreateElement(u"TO")), qvcom::S_OK);
  EXPECT_EQ(tp.SelectNodes(u"TO").Length(), 1u);
  EXPECT_EQ(tp.SelectSingleNode(u"TO").Parent(), tp);
}

// Four threads run 500 rounds each on one document, and so on one XPath context and one store of
// compiled expressions. Evaluate's lock must cover the whole evaluation, or one thread would move
// the context node under another.
TEST(XmlXPath, SeveralThreadsSelectFromOneDocument) {
  Document doc = OptionFile();
  ASSERT_EQ(doc.SetSelectionNamespaces(u"xmlns:qvl='urn:Kerrow'"), qvcom::S_OK);
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&doc, &wrong] {
      for (int i = 0; i < 500; ++i) {
        const NodeList registers = doc.SelectNodes(u"/qvl:option-file/qvl:configuration/qvl:register");
        // Item 1 of X, Y, Z is Y. Starting from that register makes the threads switch the shared
        // context between the document and an element.
        const Node y = registers.Item(1).SelectSingleNode(u"self::qvl:register[@id='Y']");
        // Threads only count mismatches; the single check follows the joins.
        if (registers.Length() != 3 || !y || y.GetAttribute(u"format") != u"F3") ++wrong;
      }
    });
  }
  // The threads hold doc and wrong by reference, so they must end before wrong is read and both go
  // out of scope.
  for (auto& t : threads) t.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
