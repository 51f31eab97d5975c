/*
 * Runs script text through comment stripping and through name-marker resolution and compares what
 * is left with exact strings. The two steps are tested apart, while the reader applies them one
 * after the other to the same string, stripping first. Both change their argument in place, so
 * every case starts from its own copy of the script. Texts that marker resolution refuses have
 * their own suite, which looks at the filed error instead of the text.
 */
#include "engine/processing/optfile/corOptfileScript.h"

#include <gtest/gtest.h>

#include "engine/foundation/registers/testing/RecordingOutput.h"

namespace {

using Output = qvtest::RecordingOutputOf<corInfoOutput>;

// One script and the exact text left of it, blanks and line breaks included. The name becomes part
// of the test's name, so it must be unique in its table and made of letters and digits.
struct StripCase {
  const char* name;
  std::u16string_view language;
  std::u16string_view script;
  std::u16string_view cleaned;
};

class ScriptComments : public testing::TestWithParam<StripCase> {};

TEST_P(ScriptComments, AreRemovedAsTheLanguageWritesThem) {
  utlBstring text(GetParam().script);
  StripScriptComments(text, corScriptCommentMarkers::Of(GetParam().language));
  EXPECT_EQ(text, GetParam().cleaned);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptComments,
    testing::Values(
        StripCase{"LineCommentToLineEnd", u"JScript", u"a(); // note\r\nb();", u"a(); \r\nb();"},
        StripCase{"LineCommentAtTextEnd", u"JScript", u"a(); // note", u"a(); "},
        StripCase{"SlashesInDoubleQuotesStay", u"JScript", u"s = \"a//b\"; x = core.xml;",
                  u"s = \"a//b\"; x = core.xml;"},
        StripCase{"SlashesInSingleQuotesStartAComment", u"JScript", u"s = 'a//b'; n = core.node;", u"s = 'a"},
        StripCase{"UnclosedStringEndsTheSearch", u"JScript", u"s = \"abc // still\nt(); // gone",
                  u"s = \"abc // still\nt(); // gone"},
        StripCase{"CommentAfterAClosedString", u"JScript", u"s = \"//\"; // c\nt();", u"s = \"//\"; \nt();"},
        StripCase{"BlockComment", u"JScript", u"a(); /* one\ntwo */ b();", u"a();  b();"},
        StripCase{"BlockStartInAStringStillOpensAComment", u"JScript", u"s = \"/*\"; t(); /* c */ u();",
                  u"s = \" u();"},
        StripCase{"UnclosedBlockCommentStays", u"JScript", u"a(); /* open", u"a(); /* open"},
        StripCase{"TwoBlockComments", u"JScript", u"a/*1*/b/*2*/c", u"abc"},
        StripCase{"EndMarkerMayOverlapTheStart", u"JScript", u"a/*/b*/c", u"ab*/c"},
        StripCase{"VBScriptBracesAcrossLines", u"VBScript", u"a\n{ gone\nstill gone } b", u"a\n b"},
        StripCase{"VBScriptApostropheComment", u"VBScript", u"x = 1 ' xml here\ny = 2", u"x = 1 \ny = 2"},
        StripCase{"OtherLanguageKeepsItsComments", u"PerlScript", u"a(); // c /* d */", u"a(); // c /* d */"}),
    [](const auto& info) { return info.param.name; });

struct MarkerCase {
  const char* name;
  std::u16string_view script;
  std::u16string_view resolved;
};

class ScriptNameMarkers : public testing::TestWithParam<MarkerCase> {};

TEST_P(ScriptNameMarkers, LeaveTheNameAlone) {
  Output output;
  utlBstring text(GetParam().script);
  ResolveScriptNameMarkers(text, output);
  EXPECT_EQ(text, GetParam().resolved);
  EXPECT_TRUE(output.errors.empty());
}

// After an unwrap the search resumes three characters before the removed opener, the opener's
// length less one, or at 0. In %b%br(r()%X)% the inner marker wraps "r(", and removing its ends
// leaves %br(X)%, which starts before the place just edited and becomes X. A closer without an
// opener is ordinary text.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptNameMarkers,
    testing::Values(MarkerCase{"Command", u"core.Run(\"%br(LM)%\");", u"core.Run(\"LM\");"},
                    MarkerCase{"Register", u"v = %pr(X)% + %pr(Y)%;", u"v = X + Y;"},
                    MarkerCase{"Both", u"%br(PS)% %pr(TN)%", u"PS TN"},
                    MarkerCase{"NestedUnwrapsFromTheStart", u"%br(%br(X)%)%", u"X"},
                    MarkerCase{"MarkerJoinedByAnUnwrap", u"%b%br(r()%X)%", u"X"},
                    MarkerCase{"NoMarkers", u"plain text )% here", u"plain text )% here"}),
    [](const auto& info) { return info.param.name; });

// An empty argument means that the message must carry no arguments at all, as with error 58;
// errors 10 and 11 carry the unresolved name.
struct FailureCase {
  const char* name;
  std::u16string_view script;
  int number;
  std::u16string_view argument;
};

class ScriptMarkerErrors : public testing::TestWithParam<FailureCase> {};

TEST_P(ScriptMarkerErrors, EndTheRead) {
  Output output;
  utlBstring text(GetParam().script);
  const auto report = qvtest::ExpectRaised(output, GetParam().number, [&] { ResolveScriptNameMarkers(text, output); });
  EXPECT_EQ(report.flagOrKind, 1);
  if (GetParam().argument.empty()) {
    EXPECT_TRUE(report.args.empty());
  } else {
    ASSERT_EQ(report.args.size(), 1u);
    EXPECT_EQ(report.args[0], GetParam().argument);
  }
}

// Both unwrapping passes run before the two refusals, so the valid %br(LM)% does not hide the
// %p(QQ)% after it. The refusals have a fixed order of their own: %b( is looked for first, so XX
// is reported although QQ stands earlier in the text.
INSTANTIATE_TEST_SUITE_P(Cases, ScriptMarkerErrors,
                         testing::Values(FailureCase{"EmptyCommandName", u"a %br()% b", 58, u""},
                                         FailureCase{"CommandWithoutEnd", u"a %br(LM b", 58, u""},
                                         FailureCase{"EmptyRegisterName", u"%pr()%", 58, u""},
                                         FailureCase{"RegisterWithoutEnd", u"%pr(X", 58, u""},
                                         FailureCase{"UnrecognisedCommand", u"x %b(XX)% y", 10, u"XX"},
                                         FailureCase{"UnrecognisedCommandWithoutEnd", u"x %b(XX", 58, u""},
                                         FailureCase{"UnrecognisedRegister", u"%br(LM)% %p(QQ)%", 11, u"QQ"},
                                         FailureCase{"UnrecognisedRegisterWithoutEnd", u"%p(QQ", 58, u""},
                                         FailureCase{"CommandCheckedBeforeRegister", u"%p(QQ)% %b(XX)%", 10,
                                                     u"XX"}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
