/*
 * Checks the words corWordFormat makes of numbers, texts and registers, down to the single
 * character. Number cases run through ExpectCases, which packs named fields into a fresh format
 * and tries both the returning and the appending call, raising and silent. The formats read units,
 * separator and exponent letter from the fixture's shared state, so a test sets these before it
 * formats; errors and warnings collect in the fixture's output and are counted there. Two further
 * tests compare the short road with the field road over many values instead of listing expected
 * words. The last tests format whole registers, where type, read mode and the output switch decide
 * the word.
 */
#include "engine/foundation/formats/corWordFormat.h"

#include <cmath>
#include <iomanip>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "compat/testing/locale_guard.h"
#include "compat/text/unicode.h"
#include "engine/foundation/formats/UnescapeText.h"
#include "engine/foundation/formats/testing/FormatFields.h"
#include "engine/foundation/registers/corRegCoord.h"
#include "engine/foundation/registers/corRegEnum.h"
#include "engine/foundation/registers/corRegPlain.h"
#include "engine/foundation/registers/corSharedData.h"
#include "engine/foundation/registers/testing/RecordingOutput.h"
#include "engine/foundation/util/utlReportedError.h"

namespace {

using qvtest::FormatFields;
using qvtest::kDefaultFormat;
using qvtest::RecordingOutput;

// A case that fits gives its text; one that does not gives the error number.
struct NumberCase {
  const char* what;
  FormatFields fields;
  double value;
  std::u16string text;
  int error = 0;
};

// The shared state and the output are members because the formats and registers of a test keep
// working through their addresses.
class WordFormatTest : public ::testing::Test {
 protected:
  WordFormatTest() { shared.Reset(); }

  // Runs each case through a format of its own, so no setting leaks from one case to the next. The
  // third argument of FormatNumber and AppendNumber selects the failure mode: 0 files an error and
  // throws, 1 only sets the status.
  void ExpectCases(std::initializer_list<NumberCase> cases) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + " / " + std::to_string(c.value));
      corWordFormat format(&shared, &output);
      c.fields.DefineInto(format);
      // Starts at a value that is not an expected result, so the check below proves that the call
      // wrote the status.
      int status = -1;
      // Appending keeps what the text held before: a word goes after its prefix.
      utlBstring line = u"N10 X";
      if (c.error == 0) {
        EXPECT_EQ(format.FormatNumber(c.value, status, 0), c.text);
        EXPECT_EQ(status, corWordFormat::kFits);
        status = -1;
        format.AppendNumber(c.value, status, 0, line);
        EXPECT_EQ(line, u"N10 X" + c.text);
        EXPECT_EQ(status, corWordFormat::kFits);
        continue;
      }
      // Errors pile up over all cases of a test, so each case counts from here: one more after the
      // raising FormatNumber, still one after the silent calls, two after the raising
      // AppendNumber.
      const std::size_t before = output.errors.size();
      EXPECT_THROW(format.FormatNumber(c.value, status, 0), utlReportedError);
      ASSERT_EQ(output.errors.size(), before + 1);
      EXPECT_EQ(output.errors.back().number, c.error);
      EXPECT_EQ(output.errors.back().flagOrKind, 0);
      // Silent: the status tells, the text is empty, nothing is filed.
      EXPECT_EQ(format.FormatNumber(c.value, status, 1), u"");
      // Error 23 is a number too wide for its field; the other number the tables use, 31, is an
      // exponent with too few digits.
      EXPECT_EQ(status, c.error == 23 ? corWordFormat::kFieldTooNarrow : corWordFormat::kExponentTooNarrow);
      EXPECT_EQ(output.errors.size(), before + 1);
      // A number that does not fit appends nothing, silent or not.
      format.AppendNumber(c.value, status, 1, line);
      EXPECT_EQ(line, u"N10 X");
      EXPECT_THROW(format.AppendNumber(c.value, status, 0, line), utlReportedError);
      EXPECT_EQ(line, u"N10 X");
      EXPECT_EQ(output.errors.size(), before + 2);
    }
  }

  corSharedData shared;
  RecordingOutput output;
};

// Without a separator the three decimals follow the integer part directly: 12.5 becomes 12500 and
// is filled to 00012500. A minus sign takes one of the eight places, and 123456.7 needs nine
// digits, hence error 23.
const FormatFields kZeroFilled{.leadZeros = 1, .trailZeros = 1, .widthMode = 1, .width = 8, .mDecPlaces = 3};
// The exponent field is the number of exponent digits, so 1e-150 does not fit into two and gives
// error 31.
const FormatFields kScientific{.trailZeros = 1, .exponent = 2, .decSep = 1, .mDecPlaces = 3};
// Here sign 1 writes a plus, intZero 2 drops the zero before the separator and decZero 2 drops the
// decimals of a whole number: 0.5 gives +.5 and 7 gives +7., each padded with three spaces to six
// characters.
const FormatFields kSignedRightAligned{
    .sign = 1, .decZero = 2, .intZero = 2, .widthMode = 2, .decSep = 1, .width = 6, .mDecPlaces = 2};
// intZero 3 drops the integer zero and, as no separator is written, the leading decimal zeros too:
// 0.05 is 0.050 and leaves 50.
const FormatFields kNoIntegerZero{.trailZeros = 1, .intZero = 3, .mDecPlaces = 3};
// The scale is applied before rounding: 1.2345 becomes about 1234.5, the half goes down, and the
// separator stays behind the whole number.
const FormatFields kScaledWhole{.decSep = 1, .mScale = 1000};

// The sign survives rounding to zero: -0.0004 has no digit left in three decimals, so the zero
// string 0 is written after the minus.
TEST_F(WordFormatTest, WorkedExamples) {
  ExpectCases({
      {"default", kDefaultFormat, 1234.56789, u"1234.568"},
      {"default", kDefaultFormat, 0, u"0"},
      {"default", kDefaultFormat, -0.0004, u"-0"},
      {"default", kDefaultFormat, 2000000000, u"2000000000.0"},
      {"default", kDefaultFormat, 12.5, u"12.5"},
      {"default", kDefaultFormat, 3, u"3.0"},
      {"default", kDefaultFormat, -0.25, u"-0.25"},
      {"zero filled", kZeroFilled, 12.5, u"00012500"},
      {"zero filled", kZeroFilled, -1.25, u"-0001250"},
      {"zero filled", kZeroFilled, 0.5, u"00000500"},
      {"zero filled", kZeroFilled, 123456.7, u"", 23},
      {"scientific", kScientific, 12345.678, u"1.235e+04"},
      {"scientific", kScientific, 0.00012, u"1.200e-04"},
      {"scientific", kScientific, 1e-150, u"", 31},
      {"signed right-aligned", kSignedRightAligned, 0.5, u"   +.5"},
      {"signed right-aligned", kSignedRightAligned, 7, u"   +7."},
      {"signed right-aligned", kSignedRightAligned, -7.257, u" -7.26"},
      {"no integer zero", kNoIntegerZero, 0.05, u"50"},
      {"no integer zero", kNoIntegerZero, 1.5, u"1500"},
      {"scaled whole", kScaledWhole, 1.2345, u"1234."},
  });
}

// Halves go towards zero for both signs: 1234.5 gives 1234 and -1234.5 gives -1234. The halves
// used here, such as 0.125, are exact in binary; anything above them, such as 0.126, rounds up.
TEST_F(WordFormatTest, FixedPointRoadRoundsExactHalvesDown) {
  const FormatFields whole{};
  const FormatFields twoDecimals{.intZero = 1, .decSep = 1, .mDecPlaces = 2};
  ExpectCases({
      {"whole", whole, 1234.5, u"1234"},
      {"whole", whole, 1234.5000001, u"1235"},
      {"whole", whole, -1234.5, u"-1234"},
      {"two decimals", twoDecimals, 0.125, u"0.12"},
      {"two decimals", twoDecimals, 0.126, u"0.13"},
      {"two decimals", twoDecimals, 999999999.994, u"999999999.99"},
  });
}

// The zero string replaces the number when its rounded value is zero, not just when the value
// itself is: 0.0001 in three decimals counts as zero. The sign is still written in front of it.
TEST_F(WordFormatTest, ZeroStringsAndZeroParts) {
  FormatFields empty = kDefaultFormat;
  empty.mZeroString = u"";
  FormatFields signedEmpty = empty;
  signedEmpty.sign = 1;
  FormatFields notUsed = kDefaultFormat;
  // This text switches the zero string off, so zero is written as a number by the decimal zero
  // rule, as 0.0.
  notUsed.mZeroString = u";not-used";
  FormatFields word = kDefaultFormat;
  word.mZeroString = u"ZERO";
  word.widthMode = 2;
  word.width = 6;
  ExpectCases({
      {"empty zero string", empty, 0, u""},
      {"empty zero string", empty, 0.0001, u""},
      {"empty zero string", empty, -0.0001, u"-"},
      {"signed empty zero string", signedEmpty, 0, u"+"},
      {"no zero string", notUsed, 0, u"0.0"},
      {"no zero string", notUsed, -0.0004, u"-0.0"},
      {"zero string is right-aligned but not zero filled", word, 0, u"  ZERO"},
      {"general road zero", kDefaultFormat, -0.000001, u"-0"},
  });
}

// With no decimal places, decZero 1 still writes one zero after the separator, 0 and 2 stop at the
// separator, and 3 drops the separator as well.
TEST_F(WordFormatTest, DecimalZeroRulesWithoutDecimals) {
  const struct {
    int decZero;
    std::u16string text;
  } cases[] = {{0, u"1234."}, {1, u"1234.0"}, {2, u"1234."}, {3, u"1234"}};
  for (const auto& c : cases) {
    const FormatFields fields{.decZero = c.decZero, .decSep = 1};
    ExpectCases({{"decZero", fields, 1234.0, c.text}});
  }
}

// The width counts sign and separator: -12.5 just fills five characters and -123.4 needs six. For
// 1e9 the three decimals make 13 digits, so one zero fills the field of 14, while 1e12 needs 16
// and fails.
TEST_F(WordFormatTest, FieldWidth) {
  // intZero is left at 0, which fills a zero integer part up to the width: 0.5 becomes 0000.5,
  // though 1.5 stays as it is.
  const FormatFields maximum{.widthMode = 1, .decSep = 1, .width = 6, .mDecPlaces = 2};
  const FormatFields five{.intZero = 1, .widthMode = 1, .decSep = 1, .width = 5, .mDecPlaces = 2};
  const FormatFields rightAligned{.intZero = 1, .widthMode = 2, .decSep = 1, .width = 7, .mDecPlaces = 1};
  const FormatFields largeZeroFilled{.leadZeros = 1, .widthMode = 3, .width = 14, .mDecPlaces = 3};
  ExpectCases({
      {"integer zero with intZero 0 is zero filled", maximum, 0.5, u"0000.5"},
      {"others are not", maximum, 1.5, u"1.5"},
      {"exactly the width, sign included", five, -12.5, u"-12.5"},
      {"one more", five, -123.4, u"", 23},
      {"spaces before the sign; an exact half rounds down", rightAligned, -1.25, u"   -1.2"},
      {"general road follows the same rules", largeZeroFilled, 1e9, u"01000000000000"},
      {"general road too wide", largeZeroFilled, 1e12, u"", 23},
  });
}

TEST_F(WordFormatTest, UnitsSwitchScaleAndDecimalsTogether) {
  // Metric scales by 1000 without decimals; inches keep the default scale of 1 and three decimals.
  // The same 0.5 thus gives 500 or 0.5, and a mix of the two sets would show at once.
  const FormatFields fields{.decZero = 3, .decSep = 1, .mDecPlaces = 0, .iDecPlaces = 3, .mScale = 1000};
  corWordFormat format(&shared, &output);
  fields.DefineInto(format);
  int status;
  shared.Units = corLinearUnits::kMillimetres;
  EXPECT_EQ(format.FormatNumber(0.5, status, 0), u"500");
  EXPECT_EQ(format.GetDecPlaces(), 0);
  // The format is not defined again here, so it has to look at the shared units on each call
  // rather than once in Define.
  shared.Units = corLinearUnits::kInches;
  EXPECT_EQ(format.FormatNumber(0.5, status, 0), u"0.5");
  EXPECT_EQ(format.GetDecPlaces(), 3);
  shared.Units = corLinearUnits::kAsInput;  // the input's units, before the program start settles them
  EXPECT_EQ(format.FormatNumber(0.5, status, 0), u"500");

  // Trailing zeros make the number of decimals visible: 1.5000 has the four imperial places, where
  // the three metric ones would give 1.500.
  const FormatFields imperial{.trailZeros = 1, .decSep = 1, .mDecPlaces = 3, .iDecPlaces = 4};
  imperial.DefineInto(format);
  shared.Units = corLinearUnits::kInches;
  EXPECT_EQ(format.FormatNumber(1.5, status, 0), u"1.5000");
}

TEST_F(WordFormatTest, SeparatorAndExponentLetterComeFromTheSharedState) {
  shared.DecimalSeparator = u",";
  shared.ExponentLetter = u"E";
  ExpectCases({
      {"separator", kDefaultFormat, 12.5, u"12,5"},
      {"exponent letter", kScientific, 12345.678, u"1,235E+04"},
  });
  // An empty separator text: the integer zero's leading decimal zeros go on the general road only.
  shared.DecimalSeparator = u"";
  // With eight decimals 0.05 is 05000000; the fixed road cuts the trailing zeros and leaves 05.
  // For 0.0000005 the digits are 00000050, and the general road removes the leading zeros but
  // keeps the last one.
  const FormatFields noIntegerZero{.intZero = 3, .decSep = 1, .mDecPlaces = 8};
  ExpectCases({
      {"fixed road", noIntegerZero, 0.05, u"05"},
      {"general road", noIntegerZero, 0.0000005, u"50"},
  });
}

// The separator has to come from the shared state even while the C library would print a comma.
// Each road is tried, since they make their digits in different ways.
TEST_F(WordFormatTest, PrintingIgnoresTheLibraryLocale) {
  qvtest::CommaLocale comma;
  QV_REQUIRE_COMMA_LOCALE(comma);
  ExpectCases({
      {"fixed road", kDefaultFormat, 12.5, u"12.5"},
      {"general road", kDefaultFormat, 2500000000.25, u"2500000000.25"},
      {"scientific", kScientific, 0.00012, u"1.200e-04"},
  });
}

// The exponent is padded to its digit count, so 4 becomes +004, +04 or +4, and 1e12 is refused
// with one digit. A zero keeps the scientific form when no zero string applies.
TEST_F(WordFormatTest, ThreeExponentDigits) {
  FormatFields three = kScientific;
  three.exponent = 3;
  FormatFields one = kScientific;
  one.exponent = 1;
  ExpectCases({
      {"three digits", three, 12345.678, u"1.235e+004"},
      {"three digits", three, 1e-150, u"1.000e-150"},
      {"one digit", one, 12345.678, u"1.235e+4"},
      {"one digit", one, 1e12, u"", 31},
      {"scientific zero", kScientific, 0, u"0.000e+00"},
  });
}

TEST_F(WordFormatTest, CasesTheFormatLeavesOpen) {
  const FormatFields negative{.intZero = 1, .decSep = 1, .mDecPlaces = -2};
  // One decimal more than the fixed-point road takes: the tenth digit of 0.1234567894 is rounded
  // away on the general road.
  const FormatFields nine{.intZero = 1, .decSep = 1, .mDecPlaces = 9};
  const FormatFields twenty{.trailZeros = 1, .intZero = 1, .decSep = 1, .mDecPlaces = 20};
  // Trailing zeros stay after the leading ones went, on both roads.
  const FormatFields noIntegerZero{.intZero = 3, .mDecPlaces = 4};
  const FormatFields noIntegerZeroNine{.intZero = 3, .mDecPlaces = 9};
  // The mantissa 1.2345 rounds to 1, and decZero 3 removes the separator, which leaves 1e+04.
  const FormatFields wholeScientific{.decZero = 3, .exponent = 2, .decSep = 1};
  ExpectCases({
      {"negative decimals count as none", negative, 12.5, u"12."},
      {"nine decimals take the general road", nine, 0.1234567894, u"0.123456789"},
      {"nine decimals", nine, 1.5, u"1.5"},
      {"twenty decimals", twenty, 0.5, u"0.50000000000000000000"},
      {"fixed road", noIntegerZero, 0.05, u"500"},
      {"general road", noIntegerZeroNine, 0.05, u"50000000"},
      {"scientific without decimals", wholeScientific, 12345, u"1e+04"},
  });

  corWordFormat format(&shared, &output);
  negative.DefineInto(format);
  // The getter reports the count in effect, not the -2 that was passed to Define.
  EXPECT_EQ(format.GetDecPlaces(), 0);
  const FormatFields endless{.trailZeros = 1, .intZero = 1, .decSep = 1, .mDecPlaces = 2000000000};
  endless.DefineInto(format);
  int status;
  const utlBstring text = format.FormatNumber(1e300, status, 0);
  // The 301 digits of 1e300, one separator and the capped decimals. Without the cap, the two
  // billion places asked for would set the length of the word.
  EXPECT_EQ(text.size(), 301u + 1 + corWordFormat::kMaxDecimals);
}

// These fail although no field width limits them. In the last case value and scale are both
// finite, but their product overflows to infinity, so the check has to come after the scaling.
TEST_F(WordFormatTest, ValuesWithoutDigitsDoNotFit) {
  ExpectCases({
      {"infinite", kDefaultFormat, std::numeric_limits<double>::infinity(), u"", 23},
      {"undefined", kDefaultFormat, std::numeric_limits<double>::quiet_NaN(), u"", 23},
      {"scaled beyond the doubles", FormatFields{.decSep = 1, .mScale = 1e300}, 1e300, u"", 23},
  });
}

// A text that is too long is cut and warned about, unlike a number, which is refused. The status
// is 0 even then, so only the warning tells the caller.
TEST_F(WordFormatTest, TextsInAField) {
  const struct {
    FormatFields fields;
    std::u16string text, result;
    bool warns;
  } cases[] = {
      {FormatFields{}, u"ABCDEF", u"ABCDEF", false},
      {FormatFields{.widthMode = 2, .width = 5}, u"AB", u"   AB", false},
      {FormatFields{.widthMode = 1, .width = 5}, u"AB", u"AB", false},
      {FormatFields{.widthMode = 3, .width = 2}, u"AB", u"AB", false},
      {FormatFields{.widthMode = 2, .width = 1}, u"AB", u"A", true},
  };
  for (const auto& c : cases) {
    // Cleared for each case because the check below expects exactly none or one.
    output.messages.clear();
    corWordFormat format(&shared, &output);
    c.fields.DefineInto(format);
    int status = -1;
    EXPECT_EQ(format.FormatString(c.text, status), c.result);
    EXPECT_EQ(status, 0);
    ASSERT_EQ(output.messages.size(), c.warns ? 1u : 0u);
    if (c.warns) {
      EXPECT_EQ(output.messages[0].flagOrKind, utlInfoOutput::kWarningKind);
      EXPECT_EQ(output.messages[0].number, 0);
      // The width, the full text before the cut, and the register's name, which stays empty
      // because no register is being formatted.
      EXPECT_EQ(output.messages[0].args, (std::vector<std::u16string>{u"1", u"AB", u""}));
    }
  }
}

// A format without a field and its twin in a field wide enough that nothing
// is padded: the short road (digits made straight into the text) and the
// field road must write the same word after the same prefix.
struct ShortAndFieldTwins {
  // fields is a copy: plain is defined from it first, and the changes for the wide field then
  // reach only the second format.
  ShortAndFieldTwins(corSharedData& shared, RecordingOutput& output, FormatFields fields)
      : plain(&shared, &output), field(&shared, &output) {
    fields.DefineInto(plain);
    fields.widthMode = 1;
    fields.width = 60;
    fields.DefineInto(field);
  }
  // Takes the prefix by value and appends in place, whereas FieldWord formats into a separate text
  // and joins it afterwards.
  utlBstring ShortWord(utlBstring line, double value) {
    int status;
    plain.AppendNumber(value, status, 0, line);
    return line;
  }
  utlBstring FieldWord(utlBstring line, double value) {
    int status;
    line += field.FormatNumber(value, status, 0);
    return line;
  }
  corWordFormat plain, field;
};

// A word without a field takes a shorter road than one in a field (its
// digits made straight into the text when its whole part is not zero); a
// field wide enough that nothing is padded must not change a character.
TEST_F(WordFormatTest, WordWithoutAFieldIsTheWordOfAFieldWithRoomToSpare) {
  // Whole numbers, halves, zero integer parts, values that round up to the next whole number and
  // one above the fixed-point limit, so that both formats also pass through their special cases.
  const double values[] = {1234.56789, -1234.5,    3,   -3,    12.5,        7.0001,       999999.9999,
                           1.05,       2000000000, 0.5, -0.25, 999999999.4, -987654321.5, 1.0000000001};
  // The shared separator, also empty and longer than the short road takes.
  const std::u16string separators[] = {u".", u"", u",,", u"<decimal point>:"};
  int compared = 0;
  for (const std::u16string& separatorText : separators)
    for (int sign = 0; sign <= 2; ++sign)
      for (int decZero = 0; decZero <= 3; ++decZero)
        for (int trailZeros = 0; trailZeros <= 1; ++trailZeros)
          for (int decSep = 0; decSep <= 1; ++decSep)
            for (int decimals : {0, 1, 3, 4, 8, 9})
              for (double value : values) {
                shared.DecimalSeparator = separatorText;
                // intZero must be 1 here. With 0, the field road would fill a zero integer part up
                // to the width, as FieldWidth shows, and 0.5 would differ from the word without a
                // field.
                ShortAndFieldTwins twins(shared, output,
                                         {.sign = sign,
                                          .trailZeros = trailZeros,
                                          .decZero = decZero,
                                          .intZero = 1,
                                          .decSep = decSep,
                                          .mDecPlaces = decimals});
                EXPECT_EQ(twins.ShortWord(u"N10 X", value), twins.FieldWord(u"N10 X", value))
                    << "separator " << utlBstring(separatorText).ToUtf8() << " sign " << sign << " decZero " << decZero
                    << " trailZeros " << trailZeros << " decSep " << decSep << " decimals " << decimals << " value "
                    << value;
                ++compared;
              }
  // Guards against loops that silently compare nothing: the product of the list sizes is 16128,
  // and it has to be adjusted whenever a list changes.
  EXPECT_EQ(compared, 4 * 3 * 4 * 2 * 2 * 6 * 14);
  // A fixed expected word besides the comparison, which could not notice both roads making the
  // same mistake.
  shared.DecimalSeparator = u",,";  // a separator of more than one character
  corWordFormat plainFormat(&shared, &output);
  FormatFields{.sign = 1, .decSep = 1, .mDecPlaces = 2}.DefineInto(plainFormat);
  int status;
  EXPECT_EQ(plainFormat.FormatNumber(12.5, status, 0), u"+12,,5");
}

// The short road makes every digit itself; the field road takes them from
// the fixed-point digits. Random magnitudes of every length up to the road's
// limit, each also just beside a rounding half of its last decimal, in every
// decimal count and the format flags that change the word.
TEST_F(WordFormatTest, ShortRoadGivesTheFieldRoadsWordForRandomValues) {
  // The fixed seed makes the generator deliver the same sequence in each run, so a failure can be
  // repeated.
  std::mt19937_64 random(29);
  // Times a power of ten from 0 to 8, this covers one to nine integer digits, and the integer part
  // is never zero.
  std::uniform_real_distribution<double> mantissa(1.0, 10.0);
  // Also fractions of few bits, whose digits end before the decimal count.
  std::vector<double> values = {1.0,  9.9999999999, 99.5,   999999999.5, 999999999.99999999, 4294.967296,
                                2.25, 3.125,        7.0625, 12.375,      5.00390625,         1.0000000004656612873};
  // Magnitudes whose fraction, with the rounding of d decimals added, has
  // bits left for fewer than d digits: their digits end early.
  for (int d = 1; d <= kFixedPointMaxDecimals; ++d)
    for (const std::uint32_t fraction : {0x80000000u, 0x40000000u, 0xC0000000u, 0x20000000u, 0x02000000u})
      values.push_back(17.0 + static_cast<double>(fraction - kFixedPointRounding[d]) / 4294967296.0);
  for (int i = 0; i < 400; ++i) {
    const double value = mantissa(random) * std::pow(10.0, static_cast<int>(random() % 9));
    const int decimals = static_cast<int>(random() % 9);
    const double half = 0.5 * std::pow(10.0, -decimals);
    // Moves the value to the middle between two neighbours in the last decimal. With one decimal,
    // 12.34 is 123.4 tenths; 123 plus a half, times 0.1, gives 12.35.
    const double onHalf = (std::floor(value / (2 * half)) + 0.5) * (2 * half);
    // The value itself, the half, and the nearest doubles below and above it, where the two roads
    // would first disagree on rounding. Every second round is negated further down.
    for (double v : {value, onHalf, std::nextafter(onHalf, 0.0), std::nextafter(onHalf, 1e10)})
      values.push_back(i % 2 ? -v : v);
  }
  shared.DecimalSeparator = u".";
  for (int decimals = 0; decimals <= 8; ++decimals)
    for (int flags = 0; flags < 48; ++flags) {
      // flags counts through the 3 * 2 * 4 * 2 = 48 combinations like a number with mixed digits.
      // For example, 29 gives sign 2, trailZeros 1, decZero 0 and decSep 1.
      ShortAndFieldTwins twins(shared, output,
                               {.sign = flags % 3,
                                .trailZeros = (flags / 3) % 2,
                                .decZero = (flags / 6) % 4,
                                .intZero = 1,
                                .decSep = (flags / 24) % 2,
                                .mDecPlaces = decimals});
      // The assertion ends the test at the first difference, and 17 digits are enough to rebuild
      // the exact double from the message.
      for (double value : values)
        ASSERT_EQ(twins.ShortWord(u"X", value), twins.FieldWord(u"X", value))
            << "flags " << flags << " decimals " << decimals << " value " << std::setprecision(17) << value;
    }
}

TEST_F(WordFormatTest, ResetGivesTheConstructionDefaults) {
  corWordFormat format(&shared, &output);
  int status;
  // Taken before any Define, so it shows the constructor's settings; Reset has to bring back the
  // same word after the scientific format.
  const std::u16string fresh = format.FormatNumber(2.5, status, 0);
  kScientific.DefineInto(format);
  format.Reset();
  EXPECT_EQ(format.FormatNumber(2.5, status, 0), fresh);
  EXPECT_EQ(format.GetOutputToTape(), 1);
  EXPECT_EQ(format.FormatNumber(0, status, 0), u"");  // the empty zero string
}

TEST_F(WordFormatTest, RegistersAreReadForOutputByTheirType) {
  corWordFormat format(&shared, &output);
  kDefaultFormat.DefineInto(format);

  corRegister feed(u"S", &shared, &output);
  feed.DefineType(corRegBase::kInt);
  feed.SetLong(1200);
  EXPECT_EQ(format.FormatRegister(&feed, 0), u"1200.0");
  // Reading a register for output marks it as updated, so formatting is not free of side effects
  // on the register.
  EXPECT_EQ(feed.IsUpdated(0), 1);

  corRegCoord x(u"X", 1, &shared, &output);
  x.SetReal(12.5, 3, 0);
  x.SetReal(-3.25, 3, 1);
  // The old content must be gone afterwards: this call replaces the text, whereas AppendRegister
  // adds to it.
  utlBstring word = u"left over";
  format.FormatRegister(&x, 1, word);  // the read mode chooses the coordinate's set
  EXPECT_EQ(word, u"-3.25");
  EXPECT_EQ(x.IsUpdated(0), 1);

  corRegEnum mm(u"MM", &shared, &output);
  // An enumeration register is written as the value stored for its current label: LIN comes out as
  // G1.
  mm.SetLabelValue(u"LIN", u"G1");
  mm.SetString(u"LIN");
  EXPECT_EQ(format.FormatRegister(&mm, 0), u"G1");

  // A register without a type gives an empty word and neither a message nor an error.
  corRegister untyped(u"Q", &shared, &output);
  EXPECT_EQ(format.FormatRegister(&untyped, 0), u"");
  EXPECT_TRUE(output.messages.empty());
  EXPECT_TRUE(output.errors.empty());
}

TEST_F(WordFormatTest, AppendingARegisterGivesTheFormattedWordAfterTheText) {
  corWordFormat format(&shared, &output);
  // One field for numbers and texts: ABCDEF is cut to ABCD in it, while -12 fits.
  FormatFields narrowText{.widthMode = 2, .width = 4};
  corRegister number(u"S", &shared, &output);
  number.DefineType(corRegBase::kInt);
  number.SetLong(-12);
  corRegister text(u"T", &shared, &output);
  text.DefineType(corRegBase::kString);
  text.SetString(u"ABCDEF");
  corRegister silent(u"R", &shared, &output);
  silent.DefineType(corRegBase::kReal);
  silent.SetReal(1.0, 3, 0);
  silent.SetNoOutput(1);
  corRegister untyped(u"Q", &shared, &output);
  const struct {
    FormatFields fields;
    corRegBase* reg;
  } cases[] = {{kDefaultFormat, &number}, {narrowText, &number},     {narrowText, &text},
               {kDefaultFormat, &text},   {kDefaultFormat, &silent}, {kDefaultFormat, &untyped}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reg->GetId().ToUtf8());
    c.fields.DefineInto(format);
    // The word from FormatRegister is the expectation, so both ways must agree on padding,
    // cutting, switched-off output and a missing type.
    const utlBstring word = format.FormatRegister(c.reg, 0);
    utlBstring line = u"G1 ";
    format.AppendRegister(*c.reg, 0, line);
    EXPECT_EQ(line, u"G1 " + word);
  }
  // The cut text warns once for each way of formatting it.
  EXPECT_EQ(output.messages.size(), 2u);

  // A value too large for its field leaves the text as it was.
  kZeroFilled.DefineInto(format);
  // The output has to be switched on again, because a silent register is not read and the
  // oversized value would raise nothing.
  silent.SetNoOutput(0);
  silent.SetReal(123456.7, 3, 0);
  utlBstring line = u"G1 ";
  EXPECT_THROW(format.AppendRegister(silent, 0, line), utlReportedError);
  EXPECT_EQ(line, u"G1 ");
  ASSERT_EQ(output.errors.size(), 1u);
  EXPECT_EQ(output.errors[0].number, 23);
}

TEST_F(WordFormatTest, TextRegistersComeThroughTheOutputWritersEscapesAsWritten) {
  // The output writer resolves backslash escapes in whole blocks: a text
  // register's value is data and must survive that; a label's group value
  // is the option file's text, escapes meant.
  corWordFormat format(&shared, &output);
  kDefaultFormat.DefineInto(format);
  // The text holds a backslash before x28, x29, t and n, all of which the unescaping would turn
  // into other characters if they reached the block unprotected.
  const std::u16string_view camText = u"EM D6 \\x28HSS\\x29 SEE C:\\tools\\new";
  corRegister text(u"TS", &shared, &output);
  text.DefineType(corRegBase::kString);
  text.SetString(utlBstring(camText));
  utlBstring block = u"(";
  format.AppendRegister(text, 0, block);
  // Unescaping the finished block must give back the register's text exactly, so the append has to
  // protect the backslashes.
  EXPECT_EQ(UnescapeText(block), u"(" + utlBstring(camText));

  corRegEnum co(u"CO", &shared, &output);
  // This value is not protected: the escape for a blank is meant to be resolved, which turns it
  // into M7 M8.
  co.SetLabelValue(u"DOUBLE", u"M7\\x20M8");
  co.SetString(u"DOUBLE");
  utlBstring word = format.FormatRegister(&co, 0);
  EXPECT_EQ(UnescapeText(word), u"M7 M8");
}

TEST_F(WordFormatTest, RegisterWithOutputSwitchedOffGivesAnEmptyWord) {
  corWordFormat format(&shared, &output);
  kDefaultFormat.DefineInto(format);
  corRegister reg(u"R", &shared, &output);
  reg.DefineType(corRegBase::kReal);
  // Setting a value does not mark the register as updated; otherwise the last check of this test
  // would fail.
  reg.SetReal(1.0, 3, 0);
  reg.SetNoOutput(1);
  EXPECT_EQ(format.FormatRegister(&reg, 0), u"");
  EXPECT_EQ(reg.IsUpdated(0), 0);  // not read, so not output
}

TEST_F(WordFormatTest, RegisterFailuresNameTheRegister) {
  corWordFormat format(&shared, &output);
  kZeroFilled.DefineInto(format);
  corRegister reg(u"Y", &shared, &output);
  reg.DefineType(corRegBase::kReal);
  reg.SetReal(123456.7, 3, 0);
  EXPECT_THROW(format.FormatRegister(&reg, 0), utlReportedError);
  ASSERT_EQ(output.errors.size(), 1u);
  EXPECT_EQ(output.errors[0].number, 23);
  // The error carries the register's name, which a plain number formatted without a register does
  // not have.
  EXPECT_EQ(output.errors[0].args, std::vector<std::u16string>{u"Y"});
  // The name is still there after the throw, so a caller that catches the error can ask which
  // register failed.
  EXPECT_EQ(format.GetCurrentId(), u"Y");

  FormatFields narrow{.widthMode = 1, .width = 2};
  narrow.DefineInto(format);
  corRegister text(u"T", &shared, &output);
  text.DefineType(corRegBase::kString);
  text.SetString(u"ABC");
  EXPECT_EQ(format.FormatRegister(&text, 0), u"AB");
  ASSERT_EQ(output.messages.size(), 1u);
  // The same warning as for a plain text, but with the register's name filled in as the last
  // argument.
  EXPECT_EQ(output.messages[0].args, (std::vector<std::u16string>{u"2", u"ABC", u"T"}));
}

}  // namespace
