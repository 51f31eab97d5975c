/*
 * Builds and edits documents through the DOM calls and checks the text they serialise to, what
 * that text gives when it is loaded again, and the answers to edits that must be refused.
 * BuildProgram supplies the tree for the serialising, round trip and saving tests, and
 * BuildInOrder makes one tree by two routes that have to agree. Edits answer with an HRESULT,
 * whereas a failed creation answers with an empty Node. Nodes are handles, and several tests go on
 * using one after its node was replaced or removed, or after the Document variable has gone.
 */
#include <filesystem>

#include <gtest/gtest.h>

#include "compat/object/stream.h"
#include "compat/xml/document.h"
#include "compat/xml/test_support.h"

namespace {

using namespace qvxml;
using qvcom::S_OK;
using qvcom::Variant;
using qvxmltest::U8;

// The attributes stand here in the order the output keeps, even for those set later. The dt
// declaration is needed by SetDataType's dt:dt attributes, and comes out first although it is
// written last. The two spaces are a text node of the root and stay ahead of the first command.
constexpr char16_t kTemplate[] =
    u"<PROGRAM ver=\"\" commtotal=\"\" multiaxis=\"0\" units=\"\" name=\"\" "
    u"xmlns:dt=\"urn:schemas-microsoft-com:datatypes\">  </PROGRAM>";

// Holds bare pointers, so the strings must outlive the call; the tests pass literals.
struct Param {
  const char16_t* name;
  const char16_t* type;  // "i4", "r8" or null for a string (CDATA)
  const char16_t* value;
};

// Builds one command as the toolpath input's document writer does.
Node AddCommand(Document& doc, const char16_t* code, std::initializer_list<Param> params) {
  // The command joins the document while still empty and is filled afterwards. Its parameters go
  // the other way: each gets its type and text first and is then appended. The failures are
  // reported with EXPECT, because ASSERT returns without a value and cannot be used in a function
  // that returns one.
  Node command = doc.CreateElement(code);
  EXPECT_EQ(doc.DocumentElement().AppendChild(command), S_OK);
  for (const Param& p : params) {
    Node element = doc.CreateElement(p.name);
    if (p.type) {
      // The element has no parent yet, so nothing above it declares dt. The expected text
      // nevertheless has the declaration on the root alone, so appending must settle on that one.
      EXPECT_EQ(element.SetDataType(p.type), S_OK);
      EXPECT_EQ(element.AppendChild(doc.CreateTextNode(p.value)), S_OK);
    } else {
      // In a CDATA section the '<' and '&' of the value are written as they are, whereas in the
      // root's name attribute they are escaped.
      EXPECT_EQ(element.AppendChild(doc.CreateCDataSection(p.value)), S_OK);
    }
    EXPECT_EQ(command.AppendChild(element), S_OK);
  }
  return command;
}

Document BuildProgram() {
  Document doc;
  EXPECT_TRUE(doc.LoadXml(kTemplate));
  Node root = doc.DocumentElement();
  EXPECT_EQ(root.SetAttribute(u"ver", u"3, 0"), S_OK);
  EXPECT_EQ(root.SetAttribute(u"units", u"MM"), S_OK);
  // Holds the four characters that must come out as &lt;, &gt;, &amp; and &quot; in an attribute,
  // and must read back unchanged.
  EXPECT_EQ(root.SetAttribute(u"name", u"PART <7> & \"co\""), S_OK);
  AddCommand(doc, u"PS", {{u"NO", u"i4", u"1"}, {u"PG", nullptr, u"PART <7> & co"}});
  AddCommand(doc, u"TP", {{u"TO", u"i4", u"12"}, {u"RS", u"r8", u"2500.5"}});
  // The long number has more digits than a double keeps. It has to survive as text digit for
  // digit, while its typed value equals 0.1.
  AddCommand(doc, u"LM", {{u"X", u"r8", u"0.10000000000000000555"}, {u"Y", u"r8", u"-3"}});
  // A command without parameters has no children and is written as '<PE/>'.
  AddCommand(doc, u"PE", {});
  // Set last, once the four commands are in, yet it keeps its place after ver in the output:
  // changing a value does not move the attribute.
  EXPECT_EQ(root.SetAttribute(u"commtotal", u"4"), S_OK);
  return doc;
}

TEST(XmlBuild, ProgramModelSerialisesAsWritten) {
  Document doc = BuildProgram();
  // The text of a whole document ends in a line break. That of a single node, as in the check
  // after it, does not.
  EXPECT_EQ(U8(doc.Xml()),
            "<PROGRAM xmlns:dt=\"urn:schemas-microsoft-com:datatypes\" ver=\"3, 0\" commtotal=\"4\" multiaxis=\"0\" "
            "units=\"MM\" name=\"PART &lt;7&gt; &amp; &quot;co&quot;\">  "
            "<PS><NO dt:dt=\"i4\">1</NO><PG><![CDATA[PART <7> & co]]></PG></PS>"
            "<TP><TO dt:dt=\"i4\">12</TO><RS dt:dt=\"r8\">2500.5</RS></TP>"
            "<LM><X dt:dt=\"r8\">0.10000000000000000555</X><Y dt:dt=\"r8\">-3</Y></LM>"
            "<PE/></PROGRAM>\n");
  // One parameter as the DOM shows it.
  EXPECT_EQ(doc.SelectSingleNode(u"/PROGRAM/TP/RS").Xml(), u"<RS dt:dt=\"r8\">2500.5</RS>");
}

TEST(XmlBuild, ProgramModelRoundTrip) {
  Document built = BuildProgram();
  Document doc;
  ASSERT_TRUE(doc.LoadXml(built.Xml().View())) << U8(doc.LastParseError().reason);
  const Node root = doc.SelectSingleNode(u"/PROGRAM");
  EXPECT_EQ(root.GetAttribute(u"name"), u"PART <7> & \"co\"");
  EXPECT_EQ(root.GetAttribute(u"multiaxis"), u"0");
  // The star selects elements only, so the root's whitespace text is not among the four.
  const NodeList commands = doc.SelectNodes(u"/PROGRAM/*");
  ASSERT_EQ(commands.Length(), 4u);

  // One row per parameter in document order, running on across the commands. PE has no row, since
  // it has no parameter.
  struct Expected {
    const char16_t* command;
    const char16_t* param;
    const char16_t* text;
    Variant typed;
  };
  // The stored type decides the variant: i4 gives a 32-bit integer, r8 a double, and a parameter
  // without a type its text as a string.
  const Expected expected[] = {
      {u"PS", u"NO", u"1", Variant(std::int32_t(1))},
      {u"PS", u"PG", u"PART <7> & co", Variant(u"PART <7> & co")},
      {u"TP", u"TO", u"12", Variant(std::int32_t(12))},
      {u"TP", u"RS", u"2500.5", Variant(2500.5)},
      {u"LM", u"X", u"0.10000000000000000555", Variant(0.1)},
      {u"LM", u"Y", u"-3", Variant(-3.0)},
  };
  std::size_t k = 0;
  for (const Node command : commands) {
    // NextSibling answers with an empty Node after the last child, which ends the loop.
    for (Node p = command.FirstChild(); p; p = p.NextSibling()) {
      // Stops before the table is read past its end if the document holds more parameters than
      // expected. The check of k after the loops catches too few.
      ASSERT_LT(k, std::size(expected));
      const Expected& e = expected[k++];
      EXPECT_EQ(command.Name(), e.command);
      EXPECT_EQ(p.BaseName(), e.param);
      EXPECT_EQ(p.Text(), e.text);
      Variant v;
      ASSERT_EQ(p.TypedValue(&v), S_OK) << U8(p.Name());
      EXPECT_TRUE(v == e.typed) << U8(p.Name()) << ": " << U8(v.ToBstr());
    }
  }
  EXPECT_EQ(k, std::size(expected));
  // The text of the reloaded document is the text of the built one.
  EXPECT_EQ(doc.Xml(), built.Xml());
}

TEST(XmlBuild, SaveWritesUtf8WithADeclaration) {
  Document doc = BuildProgram();
  const auto path = std::filesystem::temp_directory_path() / "qv_xml_build_test.cxm";
  ASSERT_EQ(doc.Save(qvxmltest::U16(path.string())), S_OK);
  const std::string saved = qvxmltest::ReadAll(path.string());
  // Searching backwards from position 0 can match only at the start, so this is a prefix test. The
  // failure message shows the whole file.
  EXPECT_EQ(saved.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROGRAM ", 0), 0u) << saved;
  Document again;
  // Loading from the file brings the declaration into the tree. The text form then shows its
  // version but leaves out the encoding, which applies only to saved bytes.
  ASSERT_TRUE(again.LoadFile(qvxmltest::U16(path.string())));
  EXPECT_EQ(again.SelectNodes(u"/PROGRAM/*").Length(), 4u);
  // A document that had a declaration shows it in its text form.
  EXPECT_EQ(U8(again.Xml()).rfind("<?xml version=\"1.0\"?>\n<PROGRAM ", 0), 0u);
  std::filesystem::remove(path);

  auto stream = qvcom::MakeObject<qvcom::MemoryStream>();
  // Saving to a stream must give the very bytes that the file received.
  ASSERT_EQ(doc.Save(stream.Get()), S_OK);
  EXPECT_EQ(stream->Bytes(), saved);
  EXPECT_EQ(doc.Save(u"/nonexistent-folder/x.xml"), qvcom::E_ACCESSDENIED);
}

TEST(XmlBuild, NonAsciiTextRoundTrips) {
  Document doc;
  Node root = doc.CreateElement(u"R");
  ASSERT_EQ(doc.AsNode().AppendChild(root), S_OK);
  // A parser turns a raw tab or line break in an attribute into a space, so both must be written
  // as character references to read back.
  ASSERT_EQ(root.SetAttribute(u"a", u"\u00e9\t\n"), S_OK);
  // A raw carriage return would be read as a line feed, so it needs a reference as well. The
  // second character lies above U+FFFF and is a surrogate pair in UTF-16.
  ASSERT_EQ(root.SetText(u"\u20ac \U0001F600 <&>\r"), S_OK);
  Document again;
  ASSERT_TRUE(again.LoadXml(doc.Xml().View())) << U8(doc.Xml());
  EXPECT_EQ(again.DocumentElement().GetAttribute(u"a"), u"\u00e9\t\n");
  EXPECT_EQ(again.DocumentElement().Text(), u"\u20ac \U0001F600 <&>\r");
  // A CDATA text that holds the end marker is written so that it reads back.
  Node cdata = doc.CreateCDataSection(u"a]]>b");
  // Removes the earlier text so that the CDATA section is the element's only content when Text is
  // compared.
  ASSERT_EQ(root.SetText(u""), S_OK);
  ASSERT_EQ(root.AppendChild(cdata), S_OK);
  // Written as it is, the ']]>' inside the text would close the section early and leave 'b'
  // outside it.
  ASSERT_TRUE(again.LoadXml(doc.Xml().View())) << U8(doc.Xml());
  EXPECT_EQ(again.DocumentElement().Text(), u"a]]>b") << U8(doc.Xml());
}

TEST(XmlBuild, ElementsInANamespace) {
  Document doc;
  ASSERT_TRUE(doc.LoadXml(u"<qvl:option-file xmlns:qvl='urn:Kerrow'/>"));
  Node table = doc.CreateElementNs(u"urn:Kerrow", u"qvl:table");
  ASSERT_TRUE(table);
  EXPECT_EQ(table.Name(), u"qvl:table");
  EXPECT_EQ(table.NamespaceUri(), u"urn:Kerrow");
  // The row goes into the table before the table has a parent. Once both are in the document,
  // neither repeats the declaration that the root already has.
  ASSERT_EQ(table.AppendChild(doc.CreateElementNs(u"urn:Kerrow", u"qvl:row")), S_OK);
  ASSERT_EQ(doc.DocumentElement().AppendChild(table), S_OK);
  EXPECT_EQ(doc.DocumentElement().Xml(),
            u"<qvl:option-file xmlns:qvl=\"urn:Kerrow\"><qvl:table><qvl:row/></qvl:table></qvl:option-file>");
  // Prefixes in a query are resolved from this setting, so it has to come before the query that
  // uses qvl.
  ASSERT_EQ(doc.SetSelectionNamespaces(u"xmlns:qvl='urn:Kerrow'"), S_OK);
  EXPECT_TRUE(doc.SelectSingleNode(u"/qvl:option-file/qvl:table/qvl:row"));
  // Another prefix for another URI stays declared where it is used.
  Node other = doc.CreateElementNs(u"urn:Other", u"o:x");
  ASSERT_EQ(table.AppendChild(other), S_OK);
  EXPECT_EQ(other.Xml(), u"<o:x xmlns:o=\"urn:Other\"/>");
  // Removed, an element keeps the declarations it needs.
  ASSERT_EQ(doc.DocumentElement().RemoveChild(table), S_OK);
  // The root is no longer above the table, so the table now carries the qvl declaration itself.
  // The row inherits it, and o stays declared on the element that uses it.
  EXPECT_EQ(U8(table.Xml()), "<qvl:table xmlns:qvl=\"urn:Kerrow\"><qvl:row/><o:x xmlns:o=\"urn:Other\"/></qvl:table>");
  EXPECT_EQ(doc.DocumentElement().Xml(), u"<qvl:option-file xmlns:qvl=\"urn:Kerrow\"/>");

  EXPECT_FALSE(doc.CreateElement(u"qvl:x"));  // a prefix needs a namespace
  EXPECT_FALSE(doc.CreateElement(u"1x"));
  EXPECT_FALSE(doc.CreateElement(u""));
  EXPECT_FALSE(doc.CreateElementNs(u"urn:x", u"a:b:c"));
  // A namespace without a prefix is accepted; a prefix without a namespace, as in the first of
  // these checks, is not.
  EXPECT_TRUE(doc.CreateElementNs(u"urn:x", u"plain"));
}

TEST(XmlBuild, AppendAndRemoveChildren) {
  Document doc;
  Node root = doc.CreateElement(u"R");
  Node a = doc.CreateElement(u"A");
  Node b = doc.CreateElement(u"B");
  ASSERT_EQ(doc.AsNode().AppendChild(root), S_OK);
  EXPECT_EQ(doc.DocumentElement(), root);
  ASSERT_EQ(root.AppendChild(a), S_OK);
  // The new node comes first and the reference node second, so B lands in front of A.
  ASSERT_EQ(root.InsertBefore(b, a), S_OK);
  ASSERT_EQ(root.AppendChild(doc.CreateTextNode(u"t1")), S_OK);
  ASSERT_EQ(root.AppendChild(doc.CreateTextNode(u"t2")), S_OK);  // adjacent texts stay two nodes
  ASSERT_EQ(root.AppendChild(doc.CreateComment(u" c ")), S_OK);
  EXPECT_EQ(root.Xml(), u"<R><B/><A/>t1t2<!-- c --></R>");
  // B, A, the two texts and the comment: 't1t2' looks like one text when serialised but counts as
  // two nodes.
  EXPECT_EQ(root.ChildNodes().Length(), 5u);

  // Removing keeps the handle valid; the node can go in again.
  ASSERT_EQ(root.RemoveChild(a), S_OK);
  EXPECT_FALSE(a.Parent());
  EXPECT_EQ(a.Name(), u"A");
  ASSERT_EQ(b.AppendChild(a), S_OK);
  EXPECT_EQ(root.Xml(), u"<R><B><A/></B>t1t2<!-- c --></R>");
  // Appending an attached node moves it.
  ASSERT_EQ(root.AppendChild(a), S_OK);
  EXPECT_EQ(root.Xml(), u"<R><B/>t1t2<!-- c --><A/></R>");

  struct Refused {
    const char* what;
    Node parent;
    Node child;
    qvcom::HRESULT hr;
  };
  Document other;
  // The root now holds B, t1, t2, the comment and A, so Item(1) is the text t1. B is a child of
  // the root, which makes putting the root into B a cycle.
  const Refused refused[] = {
      {"null child", root, Node(), qvcom::E_INVALIDARG},
      {"a node into itself", root, root, qvcom::E_INVALIDARG},
      {"an ancestor into a descendant", b, root, qvcom::E_INVALIDARG},
      {"a second document element", doc.AsNode(), doc.CreateElement(u"R2"), qvcom::E_INVALIDARG},
      {"text under the document", doc.AsNode(), doc.CreateTextNode(u"x"), qvcom::E_INVALIDARG},
      {"a node of another document", root, other.CreateElement(u"X"), qvcom::E_INVALIDARG},
      {"an attribute", root, root.GetAttributeNode(u"none"), qvcom::E_INVALIDARG},
      {"the document", root, doc.AsNode(), qvcom::E_INVALIDARG},
      {"under a text node", root.ChildNodes().Item(1), doc.CreateElement(u"X"), qvcom::E_FAIL},
  };
  for (const auto& r : refused) EXPECT_EQ(r.parent.AppendChild(r.child), r.hr) << r.what;
  EXPECT_EQ(root.RemoveChild(doc.CreateElement(u"X")), qvcom::E_INVALIDARG);
  // None of the refused calls may have changed the tree, so the text is still that from before the
  // table.
  EXPECT_EQ(root.Xml(), u"<R><B/>t1t2<!-- c --><A/></R>");
}

TEST(XmlBuild, SetTextAndAttributes) {
  Document doc;
  ASSERT_TRUE(doc.LoadXml(u"<R a='1'><X>old<Y/></X></R>"));
  Node root = doc.DocumentElement();
  Node x = root.FirstChild();
  Node y = x.LastChild();
  // Replaces everything inside X, the element Y as well as the old text.
  ASSERT_EQ(x.SetText(u"new"), S_OK);
  EXPECT_EQ(x.Xml(), u"<X>new</X>");
  EXPECT_EQ(y.Name(), u"Y");  // a replaced child stays valid
  // An empty string leaves no text node behind, so X is written in its short form. Appending an
  // empty text node is different, as the N element of BuildInOrder shows.
  ASSERT_EQ(x.SetText(u""), S_OK);
  EXPECT_EQ(x.Xml(), u"<X/>");
  ASSERT_EQ(root.SetAttribute(u"a", u"2"), S_OK);
  ASSERT_EQ(root.SetAttribute(u"b", u""), S_OK);
  EXPECT_EQ(root.GetAttribute(u"b"), u"");
  // An empty attribute and a missing one both have no characters; only IsNull tells them apart.
  EXPECT_FALSE(root.GetAttribute(u"b").IsNull());
  Node a = root.GetAttributeNode(u"a");
  // The attribute's handle refers to the attribute in the tree, so the change is seen through the
  // element.
  ASSERT_EQ(a.SetText(u"3"), S_OK);
  EXPECT_EQ(root.GetAttribute(u"a"), u"3");
  EXPECT_EQ(a.Xml(), u"a=\"3\"");
  EXPECT_EQ(root.RemoveAttribute(u"a"), S_OK);
  // Removing what is not there counts as a success with nothing done, S_FALSE, and not as an
  // error.
  EXPECT_EQ(root.RemoveAttribute(u"a"), qvcom::S_FALSE);
  EXPECT_EQ(a.Text(), u"3");  // the removed attribute's handle stays valid
  EXPECT_TRUE(root.GetAttribute(u"a").IsNull());
  EXPECT_EQ(root.SetAttribute(u"bad name", u"x"), qvcom::E_INVALIDARG);
  EXPECT_EQ(root.SetAttribute(u"u:x", u"x"), qvcom::E_INVALIDARG);  // undeclared prefix
  // Also declares u on this element, which is why the plain SetAttribute below can resolve the
  // prefix that was refused a moment ago.
  EXPECT_EQ(root.SetAttributeNs(u"urn:u", u"u:x", u"1"), S_OK);
  EXPECT_EQ(root.GetAttributeNs(u"urn:u", u"x"), u"1");
  EXPECT_EQ(root.SetAttribute(u"u:x", u"2"), S_OK);  // now declared
  EXPECT_EQ(root.GetAttribute(u"u:x"), u"2");
  EXPECT_EQ(root.SetAttributeNs(u"urn:other", u"u:y", u"1"), qvcom::E_INVALIDARG);  // u is taken here
  EXPECT_EQ(root.Xml(), u"<R xmlns:u=\"urn:u\" b=\"\" u:x=\"2\"><X/></R>");
  // X was emptied above, so its first child is an empty Node, and an edit through such a handle is
  // refused instead of crashing.
  EXPECT_EQ(root.FirstChild().FirstChild().SetAttribute(u"a", u"1"), qvcom::E_INVALIDARG);
}

TEST(XmlBuild, CreatedNodesNeverInsertedAreFreedWithTheDocument) {
  // Run under the leak checker: nothing may leak.
  Node kept;
  {
    Document doc;
    doc.CreateElement(u"lost");
    // A detached subtree with a child and a namespaced attribute, so that freeing has more to
    // cover than a single node.
    Node parent = doc.CreateElement(u"P");
    parent.AppendChild(doc.CreateCDataSection(u"x"));
    parent.SetAttributeNs(u"urn:x", u"x:a", u"1");
    kept = doc.CreateTextNode(u"still here");
  }
  // A node keeps its document alive.
  EXPECT_EQ(kept.Text(), u"still here");
  // None of the created elements was ever appended, so the document, still reachable through the
  // node, has no document element.
  EXPECT_FALSE(kept.OwnerDocument().DocumentElement());
}

// The in-order builder (one call per new node) against the two-step calls
// (create, then append) that it stands for: the same text form, the same
// typed values, and the same answers to every later edit of the nodes.
Document BuildInOrder(bool one_step) {
  Document doc;
  EXPECT_TRUE(doc.LoadXml(kTemplate));
  const Node root = doc.DocumentElement();
  // Both routes hand back the attached child, so the code below can fill it without knowing which
  // route was taken.
  auto element = [&](const Node& parent, const char16_t* name) {
    if (one_step) return parent.AppendNewElement(name);
    Node child = doc.CreateElement(name);
    EXPECT_EQ(parent.AppendChild(child), S_OK);
    return child;
  };
  auto text = [&](const Node& parent, const char16_t* value, bool cdata) {
    if (one_step) return cdata ? parent.AppendNewCData(value) : parent.AppendNewText(value);
    return parent.AppendChild(cdata ? doc.CreateCDataSection(value) : doc.CreateTextNode(value));
  };
  const Node ps = element(root, u"PS");
  EXPECT_EQ(text(element(ps, u"PG"), u"PART <7> & \u00e9", true), S_OK);
  const Node lm = element(root, u"LM");
  const Node x = element(lm, u"X");
  // Set when the element is already in the tree and before its text, the reverse of AddCommand,
  // which sets the type on a detached element.
  EXPECT_EQ(x.SetDataType(u"r8"), S_OK);
  EXPECT_EQ(text(x, u"0.10000000000000000555", false), S_OK);
  const Node n = element(lm, u"N");
  EXPECT_EQ(n.SetDataType(u"i4"), S_OK);
  // Adds a text node without characters. It makes N come out with separate start and end tags,
  // where an element with no children would be written as '<N/>'.
  EXPECT_EQ(text(n, u"", false), S_OK);
  return doc;
}

TEST(XmlBuild, InOrderBuildingMakesTheTreeOfCreateAndAppend) {
  Document two = BuildInOrder(false);
  Document one = BuildInOrder(true);
  EXPECT_EQ(U8(one.Xml()), U8(two.Xml()));
  EXPECT_EQ(U8(one.Xml()),
            "<PROGRAM xmlns:dt=\"urn:schemas-microsoft-com:datatypes\" ver=\"\" commtotal=\"\" multiaxis=\"0\" "
            "units=\"\" name=\"\">  <PS><PG><![CDATA[PART <7> & \xc3\xa9]]></PG></PS>"
            "<LM><X dt:dt=\"r8\">0.10000000000000000555</X><N dt:dt=\"i4\"></N></LM></PROGRAM>\n");
  // Puts both trees through the same edits, so a difference in how they were built would show in
  // an answer here or in the final comparison.
  for (Document* doc : {&one, &two}) {
    const Node x = doc->SelectSingleNode(u"/PROGRAM/LM/X");
    Variant value;
    ASSERT_EQ(x.TypedValue(&value), S_OK);
    EXPECT_TRUE(value == Variant(0.1));
    EXPECT_EQ(x.DataType(), u"r8");
    // The stored type is replaced, and the text, as in any other document.
    EXPECT_EQ(x.SetDataType(u"i4"), S_OK);
    // Replaces the long number, which would not be an integer under the new type i4.
    EXPECT_EQ(x.SetText(u"7"), S_OK);
    EXPECT_EQ(x.GetAttributeNode(u"dt:dt").Text(), u"i4");
    ASSERT_EQ(x.TypedValue(&value), S_OK);
    EXPECT_TRUE(value == Variant(std::int32_t(7)));
    // Takes out the whole LM command, the parent of X, so the last comparison is of trees that
    // have lost a branch.
    EXPECT_EQ(doc->DocumentElement().RemoveChild(x.Parent()), S_OK);
  }
  EXPECT_EQ(U8(one.Xml()), U8(two.Xml()));
}

TEST(XmlBuild, InOrderBuildingRefusesWhatCreateAndAppendRefuse) {
  Document doc;
  ASSERT_TRUE(doc.LoadXml(kTemplate));
  const Node root = doc.DocumentElement();
  // An empty name, one that starts with a digit, one with a space, and one whose prefix the
  // template does not declare; it declares only dt.
  for (const char16_t* bad : {u"", u"1X", u"a b", u"p:X"}) EXPECT_FALSE(root.AppendNewElement(bad)) << U8(bad);
  EXPECT_FALSE(Node().AppendNewElement(u"X"));
  EXPECT_EQ(Node().AppendNewText(u"1"), qvcom::E_INVALIDARG);
  // Under the document node: no second root, no text.
  EXPECT_FALSE(doc.AsNode().AppendNewElement(u"X"));
  EXPECT_EQ(doc.AsNode().AppendNewText(u"1"), qvcom::E_INVALIDARG);
  // Under a text node: nothing.
  ASSERT_EQ(root.AppendNewText(u"t"), S_OK);
  // A text node can have no children, and this gives E_FAIL, as AppendChild does, and not the
  // E_INVALIDARG given for the document node.
  EXPECT_EQ(root.LastChild().AppendNewCData(u"c"), qvcom::E_FAIL);
  // No refused call may have left a half-made element behind in the root.
  EXPECT_EQ(U8(root.Xml()).find("<X"), std::string::npos);
}

TEST(XmlBuild, ElementNamesComeFromTheDocumentsDictionary) {
  Document doc;
  ASSERT_TRUE(doc.LoadXml(kTemplate));
  const Node root = doc.DocumentElement();
  // Each X gets an LM of its own, so the two pairs share nothing in the tree but the root.
  const Node first = root.AppendNewElement(u"LM").AppendNewElement(u"X");
  const Node second = root.AppendNewElement(u"LM").AppendNewElement(u"X");
  std::string scratch;
  // One stored name for every element of the name.
  EXPECT_EQ(first.NameUtf8(scratch).data(), second.NameUtf8(scratch).data());
  // Compares addresses and not characters, since equal characters would be found in two separate
  // copies as well.
  EXPECT_EQ(first.Parent().NameUtf8(scratch).data(), second.Parent().NameUtf8(scratch).data());
}

}  // namespace
