/*
 * Checks loading from text, bytes, files and streams through the public Document interface. The
 * cases cover the line and reason of a refusal, file names and links, encodings, white space kept
 * or dropped, the size limit of a text, and what becomes of old nodes when a document is loaded
 * again. Tables of cases name the failing entry in each message. Cases that need files use the
 * fixtures or write their own in the temporary folder.
 */
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "compat/object/stream.h"
#include "compat/text/path_text.h"
#include "compat/xml/document.h"
#include "compat/xml/test_support.h"

namespace {

using namespace qvxml;
using qvcom::S_OK;
using qvxmltest::Fixture;
using qvxmltest::U16;
using qvxmltest::U8;

struct ErrorCase {
  const char* name;
  const char16_t* text;
  // Counted from 1 within the literal, where each \n begins a new line.
  long line;
  // Searched for in the message, so wording around it may differ; the words themselves are mostly
  // libxml2's and can change with the library.
  const char* reason;  // a part of the reason
};

TEST(XmlLoad, ParseErrorsFromTextGiveLineAndReason) {
  const ErrorCase cases[] = {
      {"tag mismatch", u"<a>\n<b>\n</a>", 3, "Opening and ending tag mismatch: b line 2 and a"},
      {"duplicate attribute", u"<a>\n\n\n<b x='1' x='2'/></a>", 4, "Attribute x redefined"},
      {"undefined entity", u"<a>\n&undefined;</a>", 2, "Entity 'undefined' not defined"},
      {"undeclared prefix", u"<r>\n <q:a/></r>", 2, "Namespace prefix q on a is not defined"},
      {"two roots", u"<a/>\n<b/>", 2, "Extra content at the end of the document"},
      {"unclosed element", u"<a>\n  text\n  <b>\n", 3, "Premature end of data in tag b"},
      {"cut in a start tag", u"<a", 1, "Couldn't find end of a start tag"},
      {"empty text", u"", 1, "Document is empty"},
      {"blanks only", u"  \n ", 2, "The document has no root element"},
      {"bad character reference", u"<a>\n\n&#0;</a>", 3, "invalid xmlChar value 0"},
      {"bad attribute quote", u"<a b=c/>", 1, "AttValue: \" or ' expected"},
  };
  for (const auto& c : cases) {
    Document doc;
    EXPECT_FALSE(doc.LoadXml(c.text)) << c.name;
    // A reference to the document's own error, valid while `doc` lives and rewritten by its next
    // load.
    const ParseError& e = doc.LastParseError();
    EXPECT_TRUE(e.IsError()) << c.name;
    EXPECT_EQ(e.line, c.line) << c.name << ": " << U8(e.reason);
    EXPECT_NE(U8(e.reason).find(c.reason), std::string::npos) << c.name << ": " << U8(e.reason);
    // A failed load puts an empty tree in place, so there is no root element to find.
    EXPECT_FALSE(doc.DocumentElement()) << c.name << ": a failed load leaves the document empty";
  }
}

TEST(XmlLoad, ParseErrorsFromFilesGiveLineAndReason) {
  // The line tells the two kinds of failure apart as well: the parser's has a position, while a
  // file that did not open has 0.
  struct FileCase {
    const char* file;
    long line;
    int code_sign;  // -1: our own failure, +1: libxml2's
    const char* reason;
  };
  const FileCase cases[] = {
      {"bad_tag.xml", 4, +1, "Opening and ending tag mismatch: NO line 4 and PS"},
      {"no_such_file.xml", 0, -1, "Cannot open the file"},
      {"machine.xsd/not_a_dir.xml", 0, -1, "Cannot open the file"},
  };
  for (const auto& c : cases) {
    Document doc;
    EXPECT_FALSE(doc.LoadFile(Fixture(c.file))) << c.file;
    const ParseError& e = doc.LastParseError();
    EXPECT_EQ(e.line, c.line) << c.file << ": " << U8(e.reason);
    // Only the sign is compared, because the parser's number depends on the kind of error.
    EXPECT_EQ(e.code < 0 ? -1 : +1, c.code_sign) << c.file;
    EXPECT_NE(U8(e.reason).find(c.reason), std::string::npos) << c.file << ": " << U8(e.reason);
  }
  Document doc;
  doc.LoadFile(Fixture("no_such_file.xml"));
  // The reason also holds the system's own text for the failure, which here is that of a Linux or
  // similar system.
  EXPECT_NE(U8(doc.LastParseError().reason).find("No such file or directory"), std::string::npos);
}

// A file is loaded by the bytes of its name; a link at the name is
// followed only when the caller says so.
TEST(XmlLoad, TheNamesBytesAndALinkAtTheNameAsTheCallerSays) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "qv-xml-load-names";
  // Clears what an interrupted run may have left, since creating the link fails when its name is
  // taken.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  // The byte FC alone is not valid UTF-8. A lossy conversion would make it U+FFFD, whose UTF-8
  // bytes EF BF BD are the name of the next file, so loading <planted/> would show that the name's
  // bytes were lost.
  std::ofstream(folder / "d\xFCse.xml") << "<own/>";
  std::ofstream(folder / "d\xEF\xBF\xBDse.xml") << "<planted/>";
  std::filesystem::create_symlink(folder / "d\xFCse.xml", folder / "link.xml");
  Document doc;
  ASSERT_TRUE(doc.LoadFile(qvtext::PathToUtf16((folder / "d\xFCse.xml").native())));
  EXPECT_EQ(doc.DocumentElement().Name().View(), u"own");
  // Without the second argument the link is followed to the file it names.
  EXPECT_TRUE(doc.LoadFile(U16((folder / "link.xml").string())));
  EXPECT_FALSE(doc.LoadFile(U16((folder / "link.xml").string()), qvfile::LinkAtName::kRefused));
  EXPECT_NE(U8(doc.LastParseError().reason).find("link.xml': it is a symbolic link, which is not followed"),
            std::string::npos)
      << U8(doc.LastParseError().reason);
  std::filesystem::remove_all(folder);
}

TEST(XmlLoad, SuccessClearsTheLastError) {
  Document doc;
  // Fails first, so that there is an error for the next load to clear.
  EXPECT_FALSE(doc.LoadXml(u"<a>"));
  EXPECT_TRUE(doc.LastParseError().IsError());
  EXPECT_TRUE(doc.LoadXml(u"<a/>"));
  EXPECT_FALSE(doc.LastParseError().IsError());
  EXPECT_EQ(doc.LastParseError().line, 0);
  EXPECT_TRUE(doc.LastParseError().reason.IsEmpty());
}

TEST(XmlLoad, LoadsTheOptionFileFromDisk) {
  Document doc;
  ASSERT_TRUE(doc.LoadFile(Fixture("option.qvopt"))) << U8(doc.LastParseError().reason);
  const Node root = doc.DocumentElement();
  EXPECT_EQ(root.Name(), u"qvl:option-file");
  // The base name is the part after the prefix, and the namespace is the address the prefix is
  // bound to.
  EXPECT_EQ(root.BaseName(), u"option-file");
  EXPECT_EQ(root.NamespaceUri(), u"urn:Kerrow");
  EXPECT_EQ(root.GetAttribute(u"version"), u"3,0,2,5");
}

TEST(XmlLoad, WhiteSpaceIsKeptAsWritten) {
  Document doc;
  ASSERT_TRUE(doc.LoadXml(u"<a>\n  <b> x </b>\r\n\t<c/>\n</a>"));
  const NodeList children = doc.DocumentElement().ChildNodes();
  // Five nodes: the blank text before <b>, <b>, the blank text between, <c/>, and the blank text
  // before </a>.
  ASSERT_EQ(children.Length(), 5u);
  EXPECT_EQ(children.Item(0).Text(), u"\n  ");
  EXPECT_EQ(children.Item(1).Text(), u" x ");
  // XML turns a CR LF pair into one LF.
  EXPECT_EQ(children.Item(2).Text(), u"\n\t");
  EXPECT_EQ(children.Item(4).Text(), u"\n");
  // The same children without the three blank texts.
  EXPECT_EQ(doc.DocumentElement().ChildElements().Length(), 2u);
}

TEST(XmlLoad, TextIgnoresTheDeclaredEncodingBytesFollowIt) {
  // LoadXml takes text that is already decoded.
  for (const char16_t* declared : {u"ISO-8859-1", u"UTF-16", u"UTF-8", u"windows-1252"}) {
    // All four names must give the same text, although none but UTF-8 would describe the bytes the
    // parser is fed.
    Document text;
    ASSERT_TRUE(text.LoadXml(u"<?xml version='1.0' encoding='" + std::u16string(declared) + u"'?><a>\u00e9\u20ac</a>"))
        << U8(declared) << ": " << U8(text.LastParseError().reason);
    EXPECT_EQ(text.DocumentElement().Text(), u"\u00e9\u20ac") << U8(declared);
    // The text form has no encoding: it is UTF-16 text.
    EXPECT_EQ(text.Xml(), u"<?xml version=\"1.0\"?>\n<a>\u00e9\u20ac</a>\n");
  }
  // LoadBytes decodes as the declaration says.
  Document bytes;
  // E9 is é in ISO-8859-1 but not a complete character in UTF-8, so this loads only if the
  // declaration is followed.
  ASSERT_TRUE(bytes.LoadBytes("<?xml version='1.0' encoding='ISO-8859-1'?><a>\xe9</a>"));
  EXPECT_EQ(bytes.DocumentElement().Text(), u"\u00e9");
  Document utf8;
  // Without a declaration the bytes are taken as UTF-8; E2 82 AC is the euro sign.
  ASSERT_TRUE(utf8.LoadBytes("<a>\xe2\x82\xac</a>"));
  EXPECT_EQ(utf8.DocumentElement().Text(), u"\u20ac");
}

TEST(XmlLoad, LoadsFromAByteStream) {
  auto stream = qvcom::MakeObject<qvcom::MemoryStream>(std::string("<r><x>1</x></r>"));
  Document doc;
  ASSERT_TRUE(doc.LoadStream(stream.Get()));
  EXPECT_EQ(doc.DocumentElement().Text(), u"1");
  Document none;
  // A null stream is a failed load with an error, not a crash.
  EXPECT_FALSE(none.LoadStream(nullptr));
  EXPECT_TRUE(none.LastParseError().IsError());
}

TEST(XmlLoad, NodesOfAReplacedTreeStayUsable) {
  Document doc;
  ASSERT_TRUE(doc.LoadXml(u"<old><child>kept</child></old>"));
  // Holds a node of the first tree while the document is loaded twice more.
  const Node child = doc.DocumentElement().FirstChild();
  ASSERT_TRUE(doc.LoadXml(u"<new/>"));
  EXPECT_EQ(doc.DocumentElement().Name(), u"new");
  EXPECT_EQ(child.Name(), u"child");
  EXPECT_EQ(child.Text(), u"kept");
  // A failed load replaces the tree as well, and the node must outlive that too.
  ASSERT_FALSE(doc.LoadXml(u"<broken"));
  EXPECT_EQ(child.Text(), u"kept");
}

TEST(XmlLoad, CopiesOfADocumentShareIt) {
  Document a;
  // The copy is made before anything is loaded, so `a` can see the root only if both handles share
  // one state.
  Document b = a;
  ASSERT_TRUE(b.LoadXml(u"<shared/>"));
  EXPECT_EQ(a.DocumentElement().Name(), u"shared");
  EXPECT_TRUE(a == b);
  // Equality is about the shared state: a new document differs even from one with the same
  // content.
  EXPECT_FALSE(a == Document());
  EXPECT_TRUE(a.DocumentElement().OwnerDocument() == a);
}

TEST(XmlLoad, ALargeDocumentLoads) {
  // 200 000 elements and one text of 9 MB (libxml2 holds a text node to
  // 10,000,000 bytes).
  std::u16string text = u"<PROGRAM>";
  // Each pass adds two elements, LM and the X inside it, and declares the dt prefix anew.
  for (int i = 0; i < 100000; ++i)
    text += u"<LM><X dt:dt='r8' xmlns:dt='urn:schemas-microsoft-com:datatypes'>1.5</X></LM>";
  text += u"<PP>" + std::u16string(9 * 1024 * 1024, u'x') + u"</PP></PROGRAM>";
  Document doc;
  ASSERT_TRUE(doc.LoadXml(text)) << U8(doc.LastParseError().reason);
  // The 100000 LM elements and the one PP; the X elements are a level deeper and do not count.
  EXPECT_EQ(doc.DocumentElement().ChildElements().Length(), 100001u);
  // 9 * 1024 * 1024 is 9437184, just under the 10000000 bytes a text may have.
  EXPECT_EQ(doc.DocumentElement().LastChild().Text().Length(), 9u * 1024 * 1024);
}

TEST(XmlLoad, ATextBeyondTheLimitIsRefused) {
  Document doc;
  // One character more than 10000000, and one byte each in UTF-8.
  EXPECT_FALSE(doc.LoadXml(u"<PP>" + std::u16string(10000001, u'x') + u"</PP>"));
  EXPECT_NE(doc.LastParseError().reason, u"");
}

TEST(XmlLoad, WithoutWhiteSpaceBlankTextBetweenElementsIsDropped) {
  const std::u16string text =
      u"<PROGRAM>\n  <LM>\n    <X>1.5</X>\n    <PG><![CDATA[  ]]></PG>\n    <P> </P>\n"
      u"    <M>a <b/> c</M>\n  </LM>\n</PROGRAM>";
  Document kept;
  ASSERT_TRUE(kept.LoadXml(text));
  // A new document keeps white space, so the root is written back exactly as it was read.
  EXPECT_EQ(U8(kept.DocumentElement().Xml()), U8(text));

  // The two ways differ in how the parser is told of the encoding, and dropping blanks must work
  // in both.
  for (const bool from_file : {false, true}) {
    Document doc;
    doc.SetPreserveWhiteSpace(false);
    if (from_file) {
      const auto path = std::filesystem::temp_directory_path() / "qv_xml_load_blanks.xml";
      std::ofstream(path, std::ios::binary) << U8(text);
      ASSERT_TRUE(doc.LoadFile(U16(path.string())));
      // Removed before the checks below, so that a failing one leaves no file behind.
      std::filesystem::remove(path);
    } else {
      ASSERT_TRUE(doc.LoadXml(text));
    }
    // Only the layout goes: the blank CDATA, an element's own blank content
    // and the blanks of mixed content stay.
    EXPECT_EQ(U8(doc.DocumentElement().Xml()),
              "<PROGRAM><LM><X>1.5</X><PG><![CDATA[  ]]></PG><P> </P><M>a <b/> c</M></LM></PROGRAM>");
    const Node x = doc.SelectSingleNode(u"/PROGRAM/LM/X");
    EXPECT_EQ(x.Text(), u"1.5");
    EXPECT_EQ(doc.SelectSingleNode(u"/PROGRAM/LM/P").Text(), u" ");
    // A short text kept inside its node reads and changes as any other.
    ASSERT_EQ(x.FirstChild().SetText(u"a text longer than the node can hold"), S_OK);
    EXPECT_EQ(x.Text(), u"a text longer than the node can hold");
    // M holds text, an element and text again; setting its text leaves just the new one.
    ASSERT_EQ(doc.SelectSingleNode(u"/PROGRAM/LM/M").SetText(u"2"), S_OK);
    EXPECT_EQ(doc.SelectSingleNode(u"/PROGRAM/LM/M").Text(), u"2");
  }
}

}  // namespace
