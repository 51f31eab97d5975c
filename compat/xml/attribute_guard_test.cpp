#include "compat/xml/attribute_guard.h"

#include <string>

#include <gtest/gtest.h>

#include "compat/xml/document.h"

namespace {

using qvxml::detail::AttributeGuard;

std::string Attributes(std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += " a" + std::to_string(i) + "=\"1\"";
  return text;
}

// The bytes as UTF-16 of either order, each ASCII byte one unit.
std::string Utf16(const std::string& ascii, bool bigEndian) {
  std::string out;
  for (const char c : ascii) {
    out += bigEndian ? '\0' : c;
    out += bigEndian ? c : '\0';
  }
  return out;
}

struct Case {
  const char* what;
  std::string document;
  bool refused;
  long line;
};

// Only the attributes of start tags count: not an '=' in a value, a comment,
// a CDATA section, an instruction or the document type's subset.
TEST(AttributeGuard, CountsTheAttributesOfStartTagsOnly) {
  const std::string many = std::string(257, '=');
  const Case cases[] = {
      {"at the limit", "<r><GO" + Attributes(256) + "/></r>", false, 0},
      {"one too many", "<r>\n<GO" + Attributes(257) + "/></r>", true, 2},
      {"each element its own", "<r><a" + Attributes(256) + "/><b" + Attributes(256) + "/></r>", false, 0},
      {"in a value", "<r a='" + many + "' b=\"" + many + "\"/>", false, 0},
      {"in a comment", "<r><!-- <x" + Attributes(257) + "> --></r>", false, 0},
      {"in CDATA", "<r><![CDATA[<x" + Attributes(257) + ">]]></r>", false, 0},
      {"in an instruction", "<?xml version='1.0'?><?pi " + many + "?><r/>", false, 0},
      {"in the document type", "<!DOCTYPE r [<!-- ' --><!ATTLIST r a CDATA '" + many + "'>]><r/>", false, 0},
      {"after the document type", "<!DOCTYPE r [<!ELEMENT r ANY>]>\n\n<r" + Attributes(257) + "/>", true, 3},
  };
  for (const Case& c : cases) {
    AttributeGuard whole;
    EXPECT_EQ(!whole.Scan(c.document.data(), c.document.size()), c.refused) << c.what;
    // Chunk boundaries anywhere: byte by byte gives the same.
    AttributeGuard bytewise;
    bool refused = false;
    for (const char& b : c.document) refused = refused || !bytewise.Scan(&b, 1);
    EXPECT_EQ(refused, c.refused) << c.what;
    if (c.refused) {
      EXPECT_EQ(whole.Line(), c.line) << c.what;
      EXPECT_EQ(bytewise.Line(), c.line) << c.what;
      EXPECT_EQ(whole.Element(), c.document.find("<GO") != std::string::npos ? "GO" : "r") << c.what;
    }
  }
}

TEST(AttributeGuard, ReadsUtf16AndUtf32) {
  const std::string ascii = "<?xml version='1.0'?>\n<GO" + Attributes(257) + "/>";
  for (const bool bigEndian : {false, true}) {
    const std::string utf16 = Utf16(ascii, bigEndian);
    AttributeGuard guard;
    EXPECT_FALSE(guard.Scan(utf16.data(), utf16.size())) << bigEndian;
    EXPECT_EQ(guard.Line(), 2) << bigEndian;
    const std::string utf32 = Utf16(Utf16(ascii, bigEndian), bigEndian);
    AttributeGuard wide;
    EXPECT_FALSE(wide.Scan(utf32.data(), utf32.size())) << bigEndian;
  }
  const std::string fine = Utf16("<?xml version='1.0'?><GO" + Attributes(256) + "/>", false);
  AttributeGuard guard;
  EXPECT_TRUE(guard.Scan(fine.data(), fine.size()));
}

// A document with such an element fails its load with a reason, at once.
TEST(AttributeGuard, ALoadRefusesTheElement) {
  qvxml::Document document;
  const std::string text = "<PROGRAM>\n<GO" + Attributes(200000) + "/></PROGRAM>";
  EXPECT_FALSE(document.LoadBytes(text));
  EXPECT_EQ(document.LastParseError().line, 2);
  EXPECT_EQ(document.LastParseError().reason, u"Element 'GO' has more than 256 attributes");
  EXPECT_TRUE(document.LoadBytes("<PROGRAM><GO" + Attributes(256) + "/></PROGRAM>"));
}

}  // namespace
