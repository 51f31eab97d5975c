/*
 * Checks how the words `xml` and `node` in a script decide the access level, and the two text
 * helpers that decision rests on. A table of small scripts runs through DetectScriptXmlAccess from
 * kNone, each with the comment markers of its language. Separate tests cover other starting levels
 * and a very long line. The helpers are then called directly, so a failure there points at word
 * matching or quote removal rather than at comment tracking.
 */
#include "engine/processing/optfile/corXmlAccessDetect.h"

#include <gtest/gtest.h>

#include "engine/processing/optfile/corOptfileScript.h"

namespace {

// The views do not own their text, so they must point at literals or other storage that outlives
// the test run. GoogleTest builds the test's name from `name`, which must therefore be unique and
// hold only letters, digits and underscores.
struct AccessCase {
  const char* name;
  std::u16string_view language;
  std::u16string_view script;  // as ReadScript leaves it
  corOptfileReader::XmlAccess expected;
};

class XmlAccessDetection : public testing::TestWithParam<AccessCase> {};

TEST_P(XmlAccessDetection, FollowsTheWordsTheScriptUses) {
  const auto markers = corScriptCommentMarkers::Of(GetParam().language);
  EXPECT_EQ(DetectScriptXmlAccess(GetParam().script, markers, corOptfileReader::kNone), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Words, XmlAccessDetection,
    testing::Values(
        AccessCase{"NoScript", u"JScript", u"", corOptfileReader::kNone},
        AccessCase{"XmlInCapitals", u"JScript", u"var d = XML;", corOptfileReader::kNone},
        AccessCase{"XmlDocIsAnotherName", u"JScript", u"var xmlDoc = 1;", corOptfileReader::kNone},
        AccessCase{"MyxmlIsAnotherName", u"JScript", u"myxml = 2;", corOptfileReader::kNone},
        AccessCase{"XmlUnderscoreIsAnotherName", u"JScript", u"xml_ = 2;", corOptfileReader::kNone},
        AccessCase{"XmlPropertyWithAMethodCall", u"JScript", u"n = core.xml.selectNodes(\"//LT\");",
                   corOptfileReader::kSimplified},
        AccessCase{"XmlAloneOnALine", u"JScript", u"a();\r\nxml\r\nb();", corOptfileReader::kSimplified},
        AccessCase{"NodeVariableCounts", u"JScript", u"var node = 0;", corOptfileReader::kFull},
        AccessCase{"NodeWinsOverXml", u"JScript", u"a = core.xml;\nb = core.node;", corOptfileReader::kFull},
        AccessCase{"NodeInDoubleQuotes", u"JScript", u"s = \"node\";", corOptfileReader::kNone},
        AccessCase{"NodeInSingleQuotes", u"JScript", u"s = 'the node';", corOptfileReader::kNone},
        AccessCase{"WordBetweenTwoStrings", u"JScript", u"s = 'a' + xml + \"b\";", corOptfileReader::kSimplified},
        AccessCase{"XmlAfterSlashesInAString", u"JScript", u"s = \"a//b\"; x = core.xml;", corOptfileReader::kSimplified},
        AccessCase{"LineCommentLeftInAString", u"JScript", u"s = \"//\" // core.node", corOptfileReader::kNone},
        AccessCase{"BlockCommentOverLines", u"JScript", u"a(); /* core.node\ncore.node\n*/ b();", corOptfileReader::kNone},
        AccessCase{"CodeAfterABlockCommentEnds", u"JScript", u"/* c\nc */ x = core.node;", corOptfileReader::kFull},
        AccessCase{"CodeBeforeABlockCommentOpens", u"JScript", u"x = xml; /* node\n node */", corOptfileReader::kSimplified},
        AccessCase{"CommentClosesAndReopensOnALine", u"JScript", u"/* a\n*/ xml /* b\nnode\n*/", corOptfileReader::kSimplified},
        AccessCase{"BlockCommentWithinALine", u"JScript", u"a /* node */ b", corOptfileReader::kNone},
        AccessCase{"VBScriptApostrophe", u"VBScript", u"x = 1 ' core.node", corOptfileReader::kNone},
        AccessCase{"VBScriptBraces", u"VBScript", u"{\nnode\n}\nx = xml", corOptfileReader::kSimplified},
        AccessCase{"OtherLanguageHasNoComments", u"Tcl", u"# node", corOptfileReader::kFull}),
    [](const auto& info) { return info.param.name; });

// With neither word in the script the starting level comes back unchanged, and `xml` does not take
// kSimplified any further. Only `node` moves it on to kFull. A start at kFull is returned before
// the script is looked at.
TEST(XmlAccessDetection, StartsFromTheLevelTheCommandsLeft) {
  const auto markers = corScriptCommentMarkers::Of(u"JScript");
  EXPECT_EQ(DetectScriptXmlAccess(u"a();", markers, corOptfileReader::kSimplified), corOptfileReader::kSimplified);
  EXPECT_EQ(DetectScriptXmlAccess(u"x = core.xml;", markers, corOptfileReader::kSimplified), corOptfileReader::kSimplified);
  EXPECT_EQ(DetectScriptXmlAccess(u"x = core.node;", markers, corOptfileReader::kSimplified), corOptfileReader::kFull);
  EXPECT_EQ(DetectScriptXmlAccess(u"a();", markers, corOptfileReader::kFull), corOptfileReader::kFull);
}

TEST(XmlAccessDetection, CopesWithAVeryLongQuotedLiteral) {
  // There is no line break, so the whole script is scanned as one line. `node` stands after the
  // closing quote: kFull comes out only if the scan gets past the million characters and keeps
  // what follows them.
  std::u16string script = u"s = '" + std::u16string(1000000, u'x') + u"'; n = core.node;";
  EXPECT_EQ(DetectScriptXmlAccess(script, corScriptCommentMarkers::Of(u"JScript"), corOptfileReader::kNone), corOptfileReader::kFull);
}

TEST(StandaloneWord, NeedsNonWordNeighbours) {
  EXPECT_TRUE(HasStandaloneWord(u"xml", u"xml"));
  // The first hit, at 0, is rejected because an x follows it; the search goes on from 1 and
  // accepts the one at 5.
  EXPECT_TRUE(HasStandaloneWord(u"xmlx xml", u"xml"));
  EXPECT_TRUE(HasStandaloneWord(u"(xml)", u"xml"));
  EXPECT_TRUE(HasStandaloneWord(u"\u00e9xml", u"xml"));  // only ASCII letters make a longer word
  EXPECT_FALSE(HasStandaloneWord(u"xml9", u"xml"));
  EXPECT_FALSE(HasStandaloneWord(u"_xml", u"xml"));
  EXPECT_FALSE(HasStandaloneWord(u"xm", u"xml"));
}

TEST(QuotedSpans, AreRemovedPairByPair) {
  utlBstring line = u"a 'b' c 'd' e 'f";
  // Two pairs go, and the blanks on either side of each stay, hence the double spaces. The last
  // quote has no partner, so it and the text after it are kept.
  RemoveQuotedSpans(line, u'\'');
  EXPECT_EQ(line, u"a  c  e 'f");
}

}  // namespace
