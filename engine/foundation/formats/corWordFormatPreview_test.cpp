/*
 * Checks how corWordFormatPreview turns a text into the word a format would write, with the prefix
 * and postfix around it. The tests fill a Description, hand it to the preview through the
 * fixture's Define and compare what Format returns, while warnings and errors collect in a
 * RecordingOutput. One preview serves a whole test, so a later Define has to replace the earlier
 * settings completely.
 */
#include "engine/foundation/formats/corWordFormatPreview.h"

#include <gtest/gtest.h>

#include "engine/foundation/formats/testing/FormatFields.h"
#include "engine/foundation/registers/testing/RecordingOutput.h"

namespace {

using qvtest::ExpectRaised;
using qvtest::FormatFields;

constexpr int kInt = 1, kReal = 2, kString = 3;

class FormatPreviewTest : public ::testing::Test {
 protected:
  struct Description {
    FormatFields format;
    int valueType = kReal;
    const char16_t* prefix = u"";
    const char16_t* postfix = u"";
    const char16_t* decimalSeparator = u".";
    const char16_t* exponentLetter = u"e";
    int units = 0;
  };
  void Define(const Description& d) {
    const FormatFields& f = d.format;
    // P7 names the previewed parameter; the warning about a cut text must carry it as its last
    // argument.
    preview.Define(f.FlagWord(), f.width, f.mZeroString, f.mDecPlaces, f.mScale, f.iZeroString, f.iDecPlaces, f.iScale,
                   u"P7", d.valueType, d.prefix, d.postfix, d.decimalSeparator, d.exponentLetter, d.units);
  }

  qvtest::RecordingOutput output;
  // Declared after output, whose address it takes, so that output is constructed first and
  // destroyed last.
  corWordFormatPreview preview{&output};
};

TEST_F(FormatPreviewTest, FormatsValuesBetweenPrefixAndPostfix) {
  const FormatFields fixedWidth4{.widthMode = 1, .decSep = 1, .width = 4, .mDecPlaces = 3};
  // The width covers the value alone: AB is padded to five characters and the brackets go outside
  // them.
  const FormatFields paddedWidth5{.widthMode = 2, .width = 5};
  const FormatFields threePlaces{.decSep = 1, .mDecPlaces = 3};
  const struct {
    const char* what;
    Description description;
    std::u16string_view value, expected;
  } cases[] = {
      {"real fits", {fixedWidth4}, u"12.5", u"12.5"},
      {"real too wide", {fixedWidth4, kReal, u"X", u";"}, u"123.25", u"N/A"},
      {"text after the number", {threePlaces}, u"7abc", u"7.000"},
      {"no number", {threePlaces}, u"abc", u"0.000"},
      {"int read as a real", {fixedWidth4, kInt}, u"1.25", u"1.25"},
      {"string padded", {paddedWidth5, kString, u"(", u")"}, u"AB", u"(   AB)"},
      {"escapes in prefix and postfix", {paddedWidth5, kString, u"\\x41", u"\\n"}, u"B", u"A    B\n"},
      {"escapes in the value", {FormatFields{}, kString}, u"a\\tb", u"a\tb"},
      {"imperial places",
       {FormatFields{.decSep = 1, .mDecPlaces = 1, .iDecPlaces = 3}, kReal, u"", u"", u",", u"e", 1},
       u"2.5",
       u"2,5"},
      {"metric places",
       {FormatFields{.trailZeros = 1, .decSep = 1, .mDecPlaces = 1, .iDecPlaces = 3}, kReal, u"", u"", u",", u"e", 0},
       u"2.5",
       u"2,5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Define(c.description);
    EXPECT_EQ(preview.Format(c.value), c.expected);
  }
  // Even 123.25 in a field of 4 files no error: the preview answers N/A, without prefix or
  // postfix, instead of raising.
  EXPECT_TRUE(output.errors.empty());
}

TEST_F(FormatPreviewTest, ATextTooLongIsCutWithAWarningNamingTheParameter) {
  Define({FormatFields{.widthMode = 1, .width = 3}, kString, u"<", u">"});
  EXPECT_EQ(preview.Format(u"ABCDE"), u"<ABC>");
  ASSERT_EQ(output.messages.size(), 1u);
  EXPECT_EQ(output.messages[0].args.back(), u"P7");
}

TEST_F(FormatPreviewTest, WithoutAValueTypeItReportsError17) {
  for (const int valueType : {0, 4, -1}) {
    SCOPED_TRACE(valueType);
    // Type 0 stands for a preview that was never defined, so it has to come first in the list; 4
    // and -1 lie just outside the three known types.
    if (valueType != 0) Define({FormatFields{}, valueType});
    const auto report = ExpectRaised(output, 17, [&] { preview.Format(u"1"); });
    EXPECT_EQ(report.flagOrKind, 0);
    EXPECT_EQ(report.format, u"Wrong value type in Format Preview");
  }
}

}  // namespace
