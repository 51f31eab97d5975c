// A script walks a program model through the DOM objects, as option-file
// scripts do with the engine's `xml` and `node`.
#include "compat/script/script_test_support.h"
#include "compat/xml/document_object.h"
#include "compat/xml/dom_objects.h"

namespace qvscript::testing {
namespace {

using namespace qvcom;

// The model covers what the cases ask for: a CDATA text, typed elements, an empty element and a
// namespace declaration written after the other attributes. B is declared i4 but holds "seven", so
// its text can be read while its typed value can't.
constexpr std::u16string_view kModel =
    u"<PROGRAM ver=\"1\" commtotal=\"3\" multiaxis=\"0\" units=\"MM\" name=\"demo\""
    u" xmlns:dt=\"urn:schemas-microsoft-com:datatypes\">"
    u"<PS><NAME><![CDATA[part]]></NAME></PS>"
    u"<TP><X dt:dt=\"r8\">1.5</X><N dt:dt=\"i4\">7</N><B dt:dt=\"i4\">seven</B></TP>"
    u"<PE/></PROGRAM>";

// `xml` and `node` are two ways into the same document, `node` being its TP element, so that cases
// can reach one node by different paths and compare the results.
struct DomFixture : ScriptFixture {
  DomFixture() {
    EXPECT_TRUE(document.LoadXml(kModel));
    // AddNamedItem takes an IDispatch, so the document object is asked for that interface first.
    auto xml = QueryAs<IDispatch>(qvxml::MakeDocumentObject(document).Get());
    auto node = qvxml::MakeNodeObject(document.SelectSingleNode(u"/PROGRAM/TP"));
    EXPECT_EQ(engine->AddNamedItem(u"xml", kItemIsVisible, xml.Get()), S_OK);
    EXPECT_EQ(engine->AddNamedItem(u"node", kItemIsVisible, node.Get()), S_OK);
  }
  qvxml::Document document;
};

TEST(ScriptDom, AScriptWalksTheProgramModel) {
  // Every result goes through String(), so a missing node reads as "null" and a comparison as
  // "true". The text of TP joins those of its children, "1.5", "7" and "seven". Typed values take
  // part in arithmetic as numbers: 1.5 * 2 gives 3, and 7 + 1 gives 8 rather than "71". The ===
  // cases need one node to be one script object, whichever path led to it.
  const struct {
    const char16_t* expression;
    const char* expected;
  } cases[] = {
      {u"xml.nodeName", "#document"},
      {u"xml.documentElement.nodeName", "PROGRAM"},
      {u"xml.documentElement.getAttribute('units')", "MM"},
      {u"xml.documentElement.getAttribute('none')", "null"},
      {u"node.nodeName + ' ' + node.baseName", "TP TP"},
      {u"node.text", "1.57seven"},
      {u"node.firstChild.nodeName", "X"},
      {u"node.firstChild.nodeTypedValue * 2", "3"},
      {u"typeof node.firstChild.nodeTypedValue", "number"},
      {u"node.firstChild.nextSibling.nodeTypedValue + 1", "8"},
      {u"node.firstChild.firstChild.nodeName", "#text"},
      {u"node.childNodes.length", "3"},
      {u"node.childNodes.item(1).text", "7"},
      {u"node.childNodes.item(3)", "null"},
      {u"node.nextSibling.nodeName", "PE"},
      {u"node.nextSibling.nextSibling", "null"},
      {u"node.parentNode.nodeName", "PROGRAM"},
      {u"node.parentNode.parentNode === xml", "true"},
      {u"node.firstChild.parentNode === node", "true"},
      {u"xml.selectSingleNode('/PROGRAM/TP') === node", "true"},
      {u"xml.parentNode", "null"},
      {u"xml.selectSingleNode('/PROGRAM/PS/NAME').text", "part"},
      {u"xml.selectSingleNode('/PROGRAM/QQ')", "null"},
      {u"xml.selectNodes('/PROGRAM/*').length", "3"},
      {u"node.selectSingleNode('N').xml", "<N dt:dt=\"i4\">7</N>"},
      {u"node.selectNodes('*[@*]').length", "3"},
      {u"xml.documentElement.attributes.length", "6"},
      {u"xml.documentElement.attributes.item(0).nodeName", "xmlns:dt"},
      {u"xml.documentElement.attributes.item(0).baseName", "dt"},
      {u"xml.documentElement.attributes.getNamedItem('xmlns:dt').text", "urn:schemas-microsoft-com:datatypes"},
      {u"xml.documentElement.attributes.getNamedItem('xmlns:dt').xml",
       "xmlns:dt=\"urn:schemas-microsoft-com:datatypes\""},
      {u"xml.documentElement.attributes.getNamedItem('name').text", "demo"},
      {u"xml.documentElement.attributes.getNamedItem('nope')", "null"},
      {u"node.firstChild.attributes.item(0).nodeName + ' ' + node.firstChild.attributes.item(0).baseName", "dt:dt dt"},
      {u"node.attributes.length", "0"},
      {u"node.firstChild.firstChild.attributes", "null"},
      {u"xml.attributes", "null"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(qvtext::Utf16ToUtf8(c.expression));
    // The document is loaded anew for each case, so no case depends on what another did.
    DomFixture f;
    EXPECT_EQ(f.EvalText(u"var result = String(" + std::u16string(c.expression) + u");"), c.expected);
  }
}

TEST(ScriptDom, ListsAreWalkedWithNextNode) {
  DomFixture f;
  // The list is kept in a variable because nextNode moves a position that belongs to the list, and
  // null ends the loop. Children are marked with a comma and attributes with a semicolon; baseName
  // drops the prefix, so xmlns:dt shows as "dt", first in the list although the source writes it
  // last.
  EXPECT_EQ(f.EvalText(u"var list = xml.documentElement.childNodes, n, result = '';\n"
                       u"while ((n = list.nextNode()) != null) result += n.nodeName + ',';\n"
                       u"var attributes = xml.documentElement.attributes;\n"
                       u"while ((n = attributes.nextNode()) != null) result += n.baseName + ';';"),
            "PS,TP,PE,dt;ver;commtotal;multiaxis;units;name;");
}

TEST(ScriptDom, FailingMembersAreScriptErrorsWithTheirReason) {
  // An empty `description` accepts any wording, as long as there is some. The scripts fail in
  // different ways: a malformed path, a path that yields a number instead of a node, a text that
  // is no i4, a member that text nodes lack, and a write to a read-only property.
  const struct {
    const char16_t* script;
    const char* description;  // the start of it
  } cases[] = {
      {u"xml.selectNodes('///');", "Invalid expression"},
      {u"node.selectSingleNode('count(*)');", ""},
      {u"node.selectSingleNode('B').nodeTypedValue;", ""},
      {u"node.firstChild.firstChild.getAttribute('a');", "Object doesn't support this property or method"},
      {u"node.nodeName = 'XX';", "Object doesn't support this property or method"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(qvtext::Utf16ToUtf8(c.script));
    DomFixture f;
    EXPECT_EQ(f.engine->ParseScriptText(c.script), SCRIPT_E_REPORTED);
    // ASSERT stops the test here, since errors[0] below must not be read from an empty list.
    ASSERT_EQ(f.site.errors.size(), 1u);
    const std::string description = f.site.errors[0].description.ToUtf8();
    EXPECT_FALSE(description.empty());
    // rfind with position 0 can match only at the very start, which makes this a prefix test.
    EXPECT_EQ(description.rfind(c.description, 0), 0u) << description;
  }
}

}  // namespace
}  // namespace qvscript::testing
