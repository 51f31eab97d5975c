/*
 * Checks that XML input which would cost too much to parse, or whose encoding is not read, is
 * turned down with an exact reason, while input at a limit still loads. The first two tests hand
 * raw bytes straight to the guard's Scan and ask it for the line and the element once it has
 * returned false. The later ones go through Document::LoadBytes or SaxReader::ParseXml and compare
 * the reason in the reported error. Small builders generate the inputs from a count, so that a
 * limit can be tried at its value and one above it.
 */
#include "compat/xml/attribute_guard.h"

#include <string>

#include <gtest/gtest.h>

#include "compat/text/unicode.h"
#include "compat/xml/document.h"
#include "compat/xml/sax.h"

namespace {

using qvxml::detail::AttributeGuard;

// Numbers the names so that no two are alike, as a repeated attribute would make the element
// ill-formed for another reason. The leading space lets the result follow an element name
// directly: a count of 2 gives ' a0="1" a1="1"'.
std::string Attributes(std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += " a" + std::to_string(i) + "=\"1\"";
  return text;
}

// The bytes as UTF-16 of either order, each ASCII byte one unit.
std::string Utf16(const std::string& ascii, bool bigEndian) {
  // Holds for ASCII alone, whose high byte is zero: '<' becomes 00 3C in big-endian order and 3C
  // 00 in little-endian order. The result is full of zero bytes, so callers must pass its size and
  // not treat it as a C string.
  std::string out;
  for (const char c : ascii) {
    out += bigEndian ? '\0' : c;
    out += bigEndian ? c : '\0';
  }
  return out;
}

// One input and the expected verdict. The line is compared for refused rows only, so the 0 in the
// accepted ones has no meaning.
struct Case {
  const char* what;
  std::string document;
  bool refused;
  long line;
};

// Only the attributes of start tags count: not an '=' in a value, a comment,
// a CDATA section, an instruction or the document type's subset.
TEST(AttributeGuard, CountsTheAttributesOfStartTagsOnly) {
  // One '=' more than the 256 attributes allowed, so a counter that took each '=' for an attribute
  // would refuse the rows that use it.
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
    // Scan returns true while the input is within the limits, hence the negation against the
    // refused flag.
    AttributeGuard whole;
    EXPECT_EQ(!whole.Scan(c.document.data(), c.document.size()), c.refused) << c.what;
    // Chunk boundaries anywhere: byte by byte gives the same.
    AttributeGuard bytewise;
    bool refused = false;
    // Once a byte has been refused, the short circuit stops further calls to Scan, so Line and
    // Element below are read as they stood at the refusal.
    for (const char& b : c.document) refused = refused || !bytewise.Scan(&b, 1);
    EXPECT_EQ(refused, c.refused) << c.what;
    if (c.refused) {
      // Lines count from 1 and name the place of the offending element: one line break before GO
      // gives 2, two before the r that follows the document type give 3.
      EXPECT_EQ(whole.Line(), c.line) << c.what;
      EXPECT_EQ(bytewise.Line(), c.line) << c.what;
      // Only two rows get this far. One holds the crowded element GO inside r, in the other r
      // itself is the crowded one, so the presence of "<GO" picks the expected name.
      EXPECT_EQ(whole.Element(), c.document.find("<GO") != std::string::npos ? "GO" : "r") << c.what;
    }
  }
}

// The guard is told neither the width nor the byte order, and no byte order mark is written, so it
// has to recognise both from the bytes.
TEST(AttributeGuard, ReadsUtf16AndUtf32) {
  const std::string ascii = "<?xml version='1.0'?>\n<GO" + Attributes(257) + "/>";
  for (const bool bigEndian : {false, true}) {
    const std::string utf16 = Utf16(ascii, bigEndian);
    AttributeGuard guard;
    EXPECT_FALSE(guard.Scan(utf16.data(), utf16.size())) << bigEndian;
    EXPECT_EQ(guard.Line(), 2) << bigEndian;
    // Widening twice gives UTF-32 of the same order: '<' goes from 00 3C to 00 00 00 3C in
    // big-endian order, and from 3C 00 to 3C 00 00 00 in little-endian order.
    const std::string utf32 = Utf16(Utf16(ascii, bigEndian), bigEndian);
    AttributeGuard wide;
    EXPECT_FALSE(wide.Scan(utf32.data(), utf32.size())) << bigEndian;
  }
  // The counterpart at the limit shows that the refusals above come from the count and not from
  // the encoding.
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
  // The same Document object is used again, so a refused load must not keep a later one from
  // succeeding.
  EXPECT_TRUE(document.LoadBytes("<PROGRAM><GO" + Attributes(256) + "/></PROGRAM>"));
}

// The prefix keeps two sets apart. Declarations named a0, a1 and b0, b1 on nested elements add up
// in scope, whereas equal names would redeclare each other.
std::string Namespaces(std::size_t count, const std::string& prefix) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i)
    text += " xmlns:" + prefix + std::to_string(i) + "=\"urn:" + std::to_string(i) + "\"";
  return text;
}

// The depth counts the outermost element too: 2 gives '<e><e></e></e>'.
std::string Nested(std::size_t depth) {
  std::string text;
  for (std::size_t i = 0; i < depth; ++i) text += "<e>";
  for (std::size_t i = 0; i < depth; ++i) text += "</e>";
  return text;
}

// Writes only the label and converts nothing, so a test can pair a declared encoding with bytes
// that do not match it.
std::string Declared(const std::string& encoding) { return "<?xml version=\"1.0\" encoding=\"" + encoding + "\"?>"; }

// What would cost the parser more than the document's size is refused
// before the parser sees it, with the reason; the same document at the
// limit loads. Counted as the parser reads the characters, so a document
// in an encoding whose bytes are not its characters is refused as such.
TEST(AttributeGuard, RefusesWhatWouldCostMoreThanItsSize) {
  const std::size_t value = AttributeGuard::kMaxAttributeValue;
  struct Row {
    const char* what;
    std::string document;
    const char16_t* reason;  // null: loads
  };
  // In the namespace rows 200 outer and 56 inner declarations make 256 in scope, and 57 make 257.
  // The row with 250 attributes adds xmlnsx and xmlns, of which only the second is a declaration.
  // Byte strings with zeros inside are given an explicit length, since a string made from a plain
  // literal would end at the first zero.
  const Row rows[] = {
      {"namespaces in scope at the limit", "<r" + Namespaces(200, "a") + "><s" + Namespaces(56, "b") + "/></r>",
       nullptr},
      {"one namespace too many in scope", "<r" + Namespaces(200, "a") + "><s" + Namespaces(57, "b") + "/></r>",
       u"Element 's' has more than 256 namespace declarations in scope"},
      {"siblings' namespaces are not in scope together",
       "<r><s" + Namespaces(200, "a") + "></s><s" + Namespaces(200, "a") + "/><t" + Namespaces(200, "a") + "/></r>",
       nullptr},
      {"an attribute named like a declaration", "<r" + Attributes(250) + " xmlnsx=\"1\" xmlns=\"urn:x\"/>", nullptr},
      {"nested at the limit", Nested(256), nullptr},
      {"nested too deep", Nested(257), u"Element 'e' is nested more than 256 levels deep"},
      {"a value at the limit", "<r a=\"" + std::string(value, 'v') + "\"/>", nullptr},
      {"a value too long", "<r a='" + std::string(value + 1, 'v') + "'/>",
       u"Element 'r' has an attribute value of more than 1048576 characters"},
      {"UTF-8 declared", Declared("utf-8") + "<r/>", nullptr},
      {"Latin-1 declared", Declared("ISO-8859-1") + "<r a='\xe9'/>", nullptr},
      {"Windows-1252 declared", Declared("windows-1252") + "<r a='\x80'/>", nullptr},
      {"UTF-7 declared", Declared("UTF-7") + "<r+ACA-a1+AD0AIg-1+ACI-/>",
       u"The document's encoding 'UTF-7' is not read: only UTF-8, UTF-16, UTF-32, ISO-8859 and Windows-1250 to 1258 "
       u"are"},
      {"a multi-byte code page declared", Declared("Shift_JIS") + "<r/>",
       u"The document's encoding 'Shift_JIS' is not read: only UTF-8, UTF-16, UTF-32, ISO-8859 and Windows-1250 to "
       u"1258 are"},
      {"EBCDIC", std::string("\x4c\x6f\xa7\x94\x40\xa5\x85\x99", 8),
       u"The document is written in EBCDIC, which is not read"},
      {"UCS-4 in the order 2143", std::string("\0\0<\0\0\0r\0\0\0/\0\0\0>\0", 16),
       u"The document is written in UCS-4 of a byte order that is not read"},
      {"UCS-4 in the order 3412", std::string("\0<\0\0\0r\0\0\0/\0\0\0>\0\0", 16),
       u"The document is written in UCS-4 of a byte order that is not read"},
      {"UCS-4 in the order 2143 with its mark", std::string("\0\0\xff\xfe\0\0<\0\0\0r\0\0\0/\0\0\0>\0", 20),
       u"The document is written in UCS-4 of a byte order that is not read"},
      {"UTF-16 declared in UTF-16", Utf16(Declared("UTF-16") + "<r" + Attributes(3) + "/>", false), nullptr},
      {"UTF-7 declared in UTF-16", Utf16(Declared("UTF-7") + "<r/>", true),
       u"The document's encoding 'UTF-7' is not read: only UTF-8, UTF-16, UTF-32, ISO-8859 and Windows-1250 to 1258 "
       u"are"},
      {"UTF-16 declared in single bytes", Declared("UTF-16") + "<r/>",
       u"The document's encoding 'UTF-16' does not match its first bytes"},
      {"Latin-1 declared in UTF-16", Utf16(Declared("ISO-8859-1") + "<r/>", false),
       u"The document's encoding 'ISO-8859-1' does not match its first bytes"},
      {"UTF-8's mark with UTF-8 declared", "\xEF\xBB\xBF" + Declared("utf-8") + "<r a='\xC3\xA9'/>", nullptr},
      {"UTF-8's mark with Latin-1 declared", "\xEF\xBB\xBF" + Declared("ISO-8859-1") + "<r a='\xC3\xA9'/>",
       u"The document's encoding 'ISO-8859-1' does not match its byte order mark, which is UTF-8's"},
      {"UTF-8's mark with Windows-1252 declared", "\xEF\xBB\xBF" + Declared("windows-1252") + "<r/>",
       u"The document's encoding 'windows-1252' does not match its byte order mark, which is UTF-8's"},
      {"a declaration only at the start", "<r/><?xml-stylesheet encoding='UTF-7'?>", nullptr},
      {"the word in another value", "<?xml version=\"1.0\" standalone='no encoding=x' encoding='UTF-7'?><r/>",
       u"The document's encoding 'UTF-7' is not read: only UTF-8, UTF-16, UTF-32, ISO-8859 and Windows-1250 to 1258 "
       u"are"},
      {"attribute defaults", "<!DOCTYPE r [<!ATTLIST r a CDATA 'x'>]><r/>",
       u"Attribute defaults are not allowed (attribute 'a' of element 'r')"},
      {"a fixed attribute", "<!DOCTYPE r [<!ATTLIST r a CDATA #FIXED 'x'>]><r/>",
       u"Attribute defaults are not allowed (attribute 'a' of element 'r')"},
      {"attributes declared without defaults",
       "<!DOCTYPE r [<!ATTLIST r a CDATA #IMPLIED b CDATA #REQUIRED>]><r b='1'/>", nullptr},
  };
  for (const Row& row : rows) {
    // A new document for each row, so that an error left by an earlier row cannot be read as this
    // one's.
    qvxml::Document document;
    const bool loaded = document.LoadBytes(row.document);
    EXPECT_EQ(loaded, row.reason == nullptr) << row.what;
    // Rows that load have a null reason, which must not be compared as a string. A row that loaded
    // against expectation has already been reported above and has no reason to compare.
    if (row.reason && !loaded) {
      EXPECT_EQ(document.LastParseError().reason, row.reason) << row.what;
    }
  }
}

// UTF-32 with a byte order mark, in either order: the parser is given the
// characters as UTF-8 (it takes one mark for UTF-16's and finds the other
// none), and the guard counts them as before.
TEST(AttributeGuard, Utf32WithAByteOrderMarkIsReadAndCounted) {
  // Writes four bytes for each character, the highest first in big-endian order. The mark U+FEFF
  // becomes 00 00 FE FF or FF FE 00 00, and the latter begins with the two bytes of UTF-16's
  // little-endian mark.
  const auto utf32 = [](const std::u32string& text, bool bigEndian) {
    std::string out;
    for (const char32_t c : text)
      for (int k = 0; k < 4; ++k) out += static_cast<char>((c >> (8 * (bigEndian ? 3 - k : k))) & 0xFF);
    return out;
  };
  for (const bool bigEndian : {false, true}) {
    const std::u32string declared = U"\uFEFF<?xml version=\"1.0\" encoding=\"UTF-32\"?>";
    qvxml::Document document;
    // The second character of the value lies above U+FFFF and takes two units in the document's
    // UTF-16, so this also checks that it is not cut on the way through UTF-8.
    ASSERT_TRUE(document.LoadBytes(utf32(declared + U"<r a='\u00E9\U0001F600'>x</r>", bigEndian)))
        << bigEndian << ": " << qvtext::Utf16ToUtf8(document.LastParseError().reason);
    EXPECT_EQ(document.DocumentElement().GetAttribute(u"a"), u"\u00E9\U0001F600");
    EXPECT_TRUE(document.LoadBytes(utf32(U"\uFEFF<r/>", bigEndian))) << bigEndian;
    std::u32string many = declared + U"<r";
    // Builds distinct names without a number formatter for UTF-32 text: the digit is i % 10 and
    // the run of x is i / 10 + 1 long. 0 gives a0x, 10 gives a0xx, and 256 gives a6 followed by 26
    // x.
    for (int i = 0; i < 257; ++i)
      many += U" a" + std::u32string(1, U'0' + i % 10) + std::u32string(i / 10 + 1, U'x') + U"='1'";
    EXPECT_FALSE(document.LoadBytes(utf32(many + U"/>", bigEndian))) << bigEndian;
    EXPECT_EQ(document.LastParseError().reason, u"Element 'r' has more than 256 attributes") << bigEndian;
    // The four bytes are no character in either order: little-endian they read as D800, a lone
    // surrogate, and big-endian as D80000, beyond the last code point 10FFFF. The load must fail
    // and not pass on a replacement.
    EXPECT_FALSE(document.LoadBytes(utf32(U"\uFEFF<r a='", bigEndian) + std::string("\x00\xD8\x00\x00", 4) +
                                    utf32(U"'/>", bigEndian)));
  }
}

// The document type's attributes are bounded as an element's are: the
// parser's lists of them are searched from the start at each one.
TEST(AttributeGuard, TheDocumentTypeDeclaresAtMost256Attributes) {
  // Puts each attribute into an ATTLIST of its own for the same element, so the count has to run
  // on across declarations. #IMPLIED gives no default, which would be refused for a different
  // reason.
  const auto declaring = [](std::size_t count) {
    std::string text = "<!DOCTYPE r [";
    for (std::size_t i = 0; i < count; ++i) text += "<!ATTLIST r a" + std::to_string(i) + " CDATA #IMPLIED>";
    return text + "]><r/>";
  };
  qvxml::Document document;
  EXPECT_TRUE(document.LoadBytes(declaring(256)));
  EXPECT_FALSE(document.LoadBytes(declaring(257)));
  EXPECT_EQ(document.LastParseError().reason, u"The document type declares more than 256 attributes");
}

// A text handed over decoded is read as UTF-8 whatever it declares; the
// streaming reader refuses defaults and joins no text past the tree's limit.
TEST(AttributeGuard, TheStreamingReaderKeepsTheSameLimits) {
  qvxml::SaxReader reader;
  qvxml::SaxHandler ignoring;
  // LoadBytes refuses this same label, because there the bytes still have to be decoded. Here the
  // text arrives as UTF-16 units and the label decides nothing.
  EXPECT_EQ(reader.ParseXml(u"<?xml version='1.0' encoding='UTF-7'?><r a='1'/>", ignoring).status,
            qvxml::SaxStatus::kCompleted);
  const qvxml::SaxResult defaulted = reader.ParseXml(u"<!DOCTYPE r [<!ATTLIST r a CDATA 'x'>]><r/>", ignoring);
  EXPECT_EQ(defaulted.status, qvxml::SaxStatus::kFailed);
  EXPECT_EQ(defaulted.error.reason, u"Attribute defaults are not allowed (attribute 'a' of element 'r')");
  // Turned on only now, so the two parses above ran without joining. The text below is one
  // character longer than the limit of 10000000.
  reader.SetCoalesceCharacters(true);
  const std::u16string text = u"<r>" + std::u16string(10000001, u'x') + u"</r>";
  const qvxml::SaxResult joined = reader.ParseXml(text, ignoring);
  EXPECT_EQ(joined.status, qvxml::SaxStatus::kFailed);
  EXPECT_EQ(joined.error.reason, u"A text is longer than 10000000 characters");
}

}  // namespace
