#include "engine/processing/optfile/corXmlAccessDetect.h"

#include <gtest/gtest.h>

#include "engine/processing/optfile/corOptfileScript.h"

namespace {

struct AccessCase {
  const char* name;
  std::u16string_view language;
  std::u16string_view script;  // as ReadScript leaves it
  XmlAccess expected;
};

class XmlAccessDetection : public testing::TestWithParam<AccessCase> {};

TEST_P(XmlAccessDetection, FollowsTheWordsTheScriptUses) {
  const auto markers = corScriptCommentMarkers::Of(GetParam().language);
  EXPECT_EQ(DetectScriptXmlAccess(GetParam().script, markers, kXmlAccessNone), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Words, XmlAccessDetection,
    testing::Values(
        AccessCase{"NoScript", u"JScript", u"", kXmlAccessNone},
        AccessCase{"XmlInCapitals", u"JScript", u"var d = XML;", kXmlAccessNone},
        AccessCase{"XmlDocIsAnotherName", u"JScript", u"var xmlDoc = 1;", kXmlAccessNone},
        AccessCase{"MyxmlIsAnotherName", u"JScript", u"myxml = 2;", kXmlAccessNone},
        AccessCase{"XmlUnderscoreIsAnotherName", u"JScript", u"xml_ = 2;", kXmlAccessNone},
        AccessCase{"XmlPropertyWithAMethodCall", u"JScript", u"n = core.xml.selectNodes(\"//LT\");",
                   kXmlAccessSimplified},
        AccessCase{"XmlAloneOnALine", u"JScript", u"a();\r\nxml\r\nb();", kXmlAccessSimplified},
        AccessCase{"NodeVariableCounts", u"JScript", u"var node = 0;", kXmlAccessFull},
        AccessCase{"NodeWinsOverXml", u"JScript", u"a = core.xml;\nb = core.node;", kXmlAccessFull},
        AccessCase{"NodeInDoubleQuotes", u"JScript", u"s = \"node\";", kXmlAccessNone},
        AccessCase{"NodeInSingleQuotes", u"JScript", u"s = 'the node';", kXmlAccessNone},
        AccessCase{"WordBetweenTwoStrings", u"JScript", u"s = 'a' + xml + \"b\";", kXmlAccessSimplified},
        AccessCase{"XmlAfterSlashesInAString", u"JScript", u"s = \"a//b\"; x = core.xml;", kXmlAccessSimplified},
        AccessCase{"LineCommentLeftInAString", u"JScript", u"s = \"//\" // core.node", kXmlAccessNone},
        AccessCase{"BlockCommentOverLines", u"JScript", u"a(); /* core.node\ncore.node\n*/ b();", kXmlAccessNone},
        AccessCase{"CodeAfterABlockCommentEnds", u"JScript", u"/* c\nc */ x = core.node;", kXmlAccessFull},
        AccessCase{"CodeBeforeABlockCommentOpens", u"JScript", u"x = xml; /* node\n node */", kXmlAccessSimplified},
        AccessCase{"CommentClosesAndReopensOnALine", u"JScript", u"/* a\n*/ xml /* b\nnode\n*/", kXmlAccessSimplified},
        AccessCase{"BlockCommentWithinALine", u"JScript", u"a /* node */ b", kXmlAccessNone},
        AccessCase{"VBScriptApostrophe", u"VBScript", u"x = 1 ' core.node", kXmlAccessNone},
        AccessCase{"VBScriptBraces", u"VBScript", u"{\nnode\n}\nx = xml", kXmlAccessSimplified},
        AccessCase{"OtherLanguageHasNoComments", u"Tcl", u"# node", kXmlAccessFull}),
    [](const auto& info) { return info.param.name; });

TEST(XmlAccessDetection, StartsFromTheLevelTheCommandsLeft) {
  const auto markers = corScriptCommentMarkers::Of(u"JScript");
  EXPECT_EQ(DetectScriptXmlAccess(u"a();", markers, kXmlAccessSimplified), kXmlAccessSimplified);
  EXPECT_EQ(DetectScriptXmlAccess(u"x = core.xml;", markers, kXmlAccessSimplified), kXmlAccessSimplified);
  EXPECT_EQ(DetectScriptXmlAccess(u"x = core.node;", markers, kXmlAccessSimplified), kXmlAccessFull);
  EXPECT_EQ(DetectScriptXmlAccess(u"a();", markers, kXmlAccessFull), kXmlAccessFull);
}

TEST(XmlAccessDetection, CopesWithAVeryLongQuotedLiteral) {
  std::u16string script = u"s = '" + std::u16string(1000000, u'x') + u"'; n = core.node;";
  EXPECT_EQ(DetectScriptXmlAccess(script, corScriptCommentMarkers::Of(u"JScript"), kXmlAccessNone), kXmlAccessFull);
}

TEST(StandaloneWord, NeedsNonWordNeighbours) {
  EXPECT_TRUE(HasStandaloneWord(u"xml", u"xml"));
  EXPECT_TRUE(HasStandaloneWord(u"xmlx xml", u"xml"));
  EXPECT_TRUE(HasStandaloneWord(u"(xml)", u"xml"));
  EXPECT_TRUE(HasStandaloneWord(u"\u00e9xml", u"xml"));  // only ASCII letters make a longer word
  EXPECT_FALSE(HasStandaloneWord(u"xml9", u"xml"));
  EXPECT_FALSE(HasStandaloneWord(u"_xml", u"xml"));
  EXPECT_FALSE(HasStandaloneWord(u"xm", u"xml"));
}

TEST(QuotedSpans, AreRemovedPairByPair) {
  utlBstring line = u"a 'b' c 'd' e 'f";
  RemoveQuotedSpans(line, u'\'');
  EXPECT_EQ(line, u"a  c  e 'f");
}

}  // namespace
