/*
 * Checks number parsing and formatting against fixed expectations and against std::from_chars and
 * std::strtod as references. A prefix parse may stop early and saturates beyond the range, while a
 * whole-text parse has to refuse both, so similar texts appear with different results in the two
 * groups. Where the sign of a zero or a NaN matters, results are compared as 64-bit patterns,
 * because == takes -0.0 for 0.0 and matches no NaN. Random cases come from fixed seeds, so a
 * failing one comes back on the next run.
 */
#include "compat/text/numbers.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "compat/testing/locale_guard.h"
#include "compat/text/unicode.h"

namespace {

using namespace qvtext;

TEST(Numbers, ParseDoublePrefixLikeStrtodInTheCLocale) {
  // Skipped white space counts as consumed: "  -0.25mm" uses two blanks and five characters, 7 in
  // all. An "e" without digits after it is left unread, so "1e" uses 1, and a number too large
  // still consumes its whole text.
  const struct {
    const char* text;
    double value;
    std::size_t used;
  } cases[] = {
      {"12.5", 12.5, 4},  {"  -0.25mm", -0.25, 7}, {"+3", 3.0, 2},         {".5", 0.5, 2},         {"5.", 5.0, 2},
      {"1e3", 1000.0, 3}, {"1e", 1.0, 1},          {"2E-2x", 0.02, 4},     {"abc", 0.0, 0},        {"", 0.0, 0},
      {"-", 0.0, 0},      {"12,5", 12.0, 2},       {"1e999", INFINITY, 5}, {"-inf", -INFINITY, 4},
  };
  for (const auto& c : cases) {
    // Starts at a count that no case expects, so a parse that leaves it unwritten fails even where
    // 0 is the right answer.
    std::size_t used = 99;
    EXPECT_EQ(ParseDoublePrefix(std::string_view(c.text), &used), c.value) << c.text;
    EXPECT_EQ(used, c.used) << c.text;
  }
}

// A text stored as UTF-8 parses to the number its UTF-16 copy gives: the
// UTF-16 parse narrows up to the first unit that is not ASCII, and no byte
// of a multi-byte UTF-8 sequence can continue a number either.
TEST(Numbers, ParseDoublePrefixOfUtf8AndOfItsUtf16CopyAgree) {
  // Some literals are split after a hex escape because \x takes every hex digit that follows:
  // joined, "\xa9" and "1.5" would begin with the escape \xa91.
  const char* const texts[] = {
      "",
      "   ",
      "1.5",
      "  -0.48602000000000000979",
      "\t\n+7\r",
      "-",
      "+.",
      ".5",
      "5.",
      "1e3",
      "1E+3",
      "2e-2",
      "1e",
      "1e+",
      "1e-x",
      "1e999",
      "-1e999",
      "1e-999",
      "-1e-400",
      "123456789012345678901234567890",
      "0.1000000000000000055511151231257827",
      "inf",
      "-Infinity",
      "infinit",
      "INFx",
      "nan",
      "-NaN",
      "nanx",
      "0x10",
      "abc",
      "12,5",
      "1.5\xc3\xa9",
      "\xc3\xa9"
      "1.5",
      "1\xc2\xa0"
      "2",
      "\xc2\xa0"
      "3",
      "-\xe2\x80\x8b"
      "1",
      "1e\xc3\xa9"
      "3",
      "in\xc3\xa9",
      "1.\xf0\x9f\x98\x80"
      "2",
      "7 8",
  };
  for (const char* text : texts) {
    const double fromUtf8 = ParseDoublePrefix(std::string_view(text));
    // The temporary UTF-16 string lives until the end of this full expression, so the view into it
    // stays valid for the whole call.
    const double fromUtf16 = ParseDoublePrefix(std::u16string_view(Utf8ToUtf16(text)));
    // The same bits: a NaN's sign and a zero's sign count.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(fromUtf8), std::bit_cast<std::uint64_t>(fromUtf16)) << text;
  }
}

// Short numbers take an exact shortcut; every text must still give the
// correctly rounded value that from_chars gives for the same digits.
TEST(Numbers, ParseDoublePrefixGivesTheCorrectlyRoundedValue) {
  // The failed ASSERT lines below return from this lambda alone, so the loops that call it go on
  // with their next text.
  const auto expectLikeFromChars = [](const std::string& text) {
    const bool negative = text[0] == '-';
    // from_chars takes no leading '+', so either sign is stepped over here and a minus is applied
    // to the result afterwards. Negating 0.0 gives -0.0, which is the value expected for "-0".
    const std::size_t start = (negative || text[0] == '+') ? 1 : 0;
    double reference = 0.0;
    const auto res = std::from_chars(text.data() + start, text.data() + text.size(), reference);
    ASSERT_EQ(res.ec, std::errc()) << text;
    // The reference counts only if from_chars read the text to its end; otherwise the two parsers
    // would be compared on different numbers.
    ASSERT_EQ(res.ptr, text.data() + text.size()) << text;
    if (negative) reference = -reference;
    std::size_t used = 0;
    const double parsed = ParseDoublePrefix(std::string_view(text), &used);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(parsed), std::bit_cast<std::uint64_t>(reference)) << text;
    EXPECT_EQ(used, text.size()) << text;
  };
  // The texts sit around the limits of exact arithmetic. 9007199254740993 is 2^53 + 1, a tie
  // between two doubles that rounds to the even one, 2^53; 1e22 is the last power of ten that a
  // double holds exactly. Nineteen nines fit in 64 unsigned bits and twenty do not, and zeros in
  // front of an exponent must not change it.
  for (const char* text : {"0",
                           "-0",
                           "+0.0",
                           "-0e5",
                           "0.5",
                           "5.",
                           ".5",
                           "10",
                           "-2",
                           "90",
                           "9007199254740992",
                           "9007199254740993",
                           "1e22",
                           "1e23",
                           "1.5e-22",
                           "1.5e-23",
                           "0.1",
                           "0.3",
                           "123.456",
                           "9999999999999999999",
                           "99999999999999999999",
                           "0.010000000000000000208",
                           "0.0000000000000000001",
                           "1e0022",
                           "1e-0005",
                           "1e00022",
                           "4.9406564584124654e-324",
                           "1.7976931348623157e308",
                           "100000000000000000000000"})
    expectLikeFromChars(text);
  std::mt19937_64 random(29);
  for (int n = 0; n < 200000; ++n) {
    // Up to 20 digits, the point anywhere, an exponent sometimes.
    const int digits = 1 + static_cast<int>(random() % 20);
    std::string text = random() % 2 ? "-" : "";
    // Ranges from 0 to digits: 0 puts the point before the first digit, and a value equal to
    // digits is never reached by the loop, which leaves a text without a point.
    const int point = static_cast<int>(random() % (digits + 1));
    for (int d = 0; d < digits; ++d) {
      if (d == point) text += '.';
      text += static_cast<char>('0' + random() % 10);
    }
    // Exponents run from -30 to 30, so they fall on both sides of the ±22 limit. With at most 20
    // digits the value stays far inside a double's range, and from_chars reports no range error.
    if (random() % 3 == 0) text += "e" + std::to_string(static_cast<int>(random() % 61) - 30);
    expectLikeFromChars(text);
  }
}

// One rounding of exact operands: the value every correct parser gives for
// the decimal text, or false where that no longer holds.
TEST(Numbers, ExactDecimalsAreTheParsedValues) {
  std::mt19937_64 random(53);
  std::vector<std::pair<std::uint64_t, int>> cases;
  // Both ends are included so that the first and the last entry of the power table are used, for
  // products as well as quotients.
  for (int exponent = -22; exponent <= 22; ++exponent) {
    for (const std::uint64_t mantissa : {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{7}, std::uint64_t{123456789},
                                         (std::uint64_t{1} << 53) - 1, std::uint64_t{1} << 53})
      cases.emplace_back(mantissa, exponent);
    // A shift of 11 to 60 bits leaves at most 53 of the 64, so each mantissa is below 2^53 and the
    // conversion must accept it. The varying shift gives short mantissas as well as long ones.
    for (int i = 0; i < 400; ++i) cases.emplace_back(random() >> (11 + random() % 50), exponent);
  }
  for (const auto& [mantissa, exponent] : cases) {
    // No case has a negative result, so an output left unwritten shows up as a mismatch.
    double value = -1.0;
    ASSERT_TRUE(ExactDecimalToDouble(mantissa, exponent, value));
    // Mantissa and exponent are written without a decimal separator, as in "7e-22", so strtod
    // reads the text alike in every locale.
    const std::string text = std::to_string(mantissa) + "e" + std::to_string(exponent);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(value), std::bit_cast<std::uint64_t>(std::strtod(text.c_str(), nullptr)))
        << text;
  }
  double unused = 0.0;
  // One step past each limit: 2^53 + 1 has no exact double, and 10^23 is not exact either, so a
  // single operation would no longer guarantee a correct rounding.
  EXPECT_FALSE(ExactDecimalToDouble((std::uint64_t{1} << 53) + 1, 0, unused));
  EXPECT_FALSE(ExactDecimalToDouble(1, 23, unused));
  EXPECT_FALSE(ExactDecimalToDouble(1, -23, unused));
}

TEST(Numbers, ParseIntPrefixClampsOverflow) {
  // Clamping does not shorten what is consumed: all 20 digits of the too large number count. The
  // smallest 64-bit value fits and must not be reported as an overflow, although its magnitude is
  // one more than the largest positive value.
  const struct {
    const char* text;
    std::int64_t value;
    std::size_t used;
    bool overflow;
  } cases[] = {
      {"42", 42, 2, false},
      {" -7x", -7, 3, false},
      {"12.9", 12, 2, false},
      {"x", 0, 0, false},
      {"99999999999999999999", INT64_MAX, 20, true},
      {"-9223372036854775808", INT64_MIN, 20, false},
  };
  for (const auto& c : cases) {
    std::size_t used = 99;
    // Starts as the opposite of the expected flag, so the parse has to write it in both cases,
    // also when nothing overflowed.
    bool overflow = !c.overflow;
    EXPECT_EQ(ParseIntPrefix(std::string_view(c.text), &used, &overflow), c.value) << c.text;
    EXPECT_EQ(used, c.used) << c.text;
    EXPECT_EQ(overflow, c.overflow) << c.text;
  }
}

TEST(Numbers, WholeTextParsesRejectTrailingGarbage) {
  EXPECT_EQ(ParseDouble(" 1.5 "), 1.5);
  EXPECT_FALSE(ParseDouble("1.5mm"));
  EXPECT_FALSE(ParseDouble(""));
  EXPECT_EQ(ParseInt(u"-12"), -12);
  EXPECT_FALSE(ParseInt(u"1.0"));
  // The "1" before U+00B7 would be a valid prefix; the whole-text parse has to refuse it because
  // of what follows.
  EXPECT_FALSE(ParseDouble(u"1\u00B75"));
}

// Digits beyond a double's range hold no value a whole-text parse can give:
// neither an infinity nor a zero stands for them. The prefix parse
// saturates like strtod, plain digits as well as exponents.
TEST(Numbers, WholeTextParsesRefuseNumbersBeyondADoublesRange) {
  // 400 nines are just below 10^400, far above the largest double of about 1.8 × 10^308. The
  // fraction below is 10^-401, far under the smallest one.
  const std::string manyDigits(400, '9');
  const std::string tinyFraction = "0." + std::string(400, '0') + "1";
  const struct {
    std::string text;
    // What the prefix parse gives for the same text: an infinity or a zero that keeps the sign.
    double prefix;
  } beyond[] = {
      {manyDigits, INFINITY},
      {"-" + manyDigits, -INFINITY},
      {manyDigits + ".5", INFINITY},
      {"0.001" + manyDigits + "e312", INFINITY},
      {"1e400", INFINITY},
      {"-1e99999999999999", -INFINITY},
      {"1e-400", 0.0},
      {"-1e-400", -0.0},
      {tinyFraction, 0.0},
      {manyDigits + "e-800", 0.0},
      {"2e-324", 0.0},
  };
  // 2e-324 lies below half of the smallest subnormal, about 4.94e-324, so it rounds to zero. The
  // long text ending in e312 is about 0.002 × 10^312, or 2 × 10^309: its leading zeros do not
  // bring it back into range.
  for (const auto& c : beyond) {
    EXPECT_FALSE(ParseDouble(c.text)) << c.text;
    EXPECT_FALSE(ParseDouble(std::u16string_view(Utf8ToUtf16(c.text)))) << c.text;
    std::size_t used = 0;
    const double prefix = ParseDoublePrefix(std::string_view(c.text), &used);
    // Compared as bits because -1e-400 must give -0.0, which == would accept as 0.0.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(prefix), std::bit_cast<std::uint64_t>(c.prefix)) << c.text;
    EXPECT_EQ(used, c.text.size()) << c.text;
  }
  // At the edges of the range, and zero however it is written.
  EXPECT_EQ(ParseDouble("1.7976931348623157e308"), std::numeric_limits<double>::max());
  EXPECT_EQ(ParseDouble("4.9406564584124654e-324"), std::numeric_limits<double>::denorm_min());
  // Zero digits lose nothing, so neither their number nor an exponent of -400 makes the text out
  // of range.
  EXPECT_EQ(ParseDouble(std::string(400, '0')), 0.0);
  EXPECT_EQ(ParseDouble("0e-400"), 0.0);
  // Digits and exponent are judged together: nearly 10^400 times 10^-390 is a plain 10^10, though
  // the digits alone would overflow.
  EXPECT_EQ(ParseDouble(manyDigits + "e-390"), 1e10);
}

TEST(Numbers, FormatMatchesPrintf) {
  // 1234.5 is an exact tie and rounds to the even 1234, and -0.0004 keeps its sign when its digits
  // round to zero. For 'G' with precision 15, 1e20 needs the exponent form because 20 is not below
  // 15. A 'g' precision of 0 counts as 1.
  const struct {
    double value;
    char conversion;
    int precision;
    const char* expected;
  } cases[] = {
      {12.5, 'f', 3, "12.500"},
      {-0.0004, 'f', 3, "-0.000"},
      {1234.5, 'f', 0, "1234"},
      {0.1, 'g', 20, "0.10000000149011611938"},  // float value widened
      {123456789.0, 'G', 15, "123456789"},
      {1e20, 'G', 15, "1E+20"},
      {1.5e-7, 'e', 3, "1.500e-07"},
      {2.0, 'g', 0, "2"},
  };
  for (const auto& c : cases) {
    // The row with this text stands for the float 0.1f widened to double, which differs from the
    // double 0.1 in the table.
    const double v = c.expected == std::string("0.10000000149011611938") ? double(0.1f) : c.value;
    EXPECT_EQ(FormatDouble(v, c.conversion, c.precision), c.expected);
  }
  EXPECT_EQ(FormatInt(-2050), "-2050");
}

TEST(Numbers, ShortestTextReadsBackToTheSameValue) {
  const struct {
    double value;
    const char* expected;
  } cases[] = {
      {0.1, "0.1"},    {-120.0, "-120"}, {-999999.0, "-999999"},
      {1e21, "1e+21"}, {5e-13, "5e-13"}, {-2.0943951023931953, "-2.0943951023931953"},
      {0.0, "0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatDoubleShortest(c.value), c.expected);
    // Exact equality is intended: the shortest text must lead back to the very same double, not to
    // a near one.
    EXPECT_EQ(ParseDouble(FormatDoubleShortest(c.value)), c.value) << c.expected;
  }
  EXPECT_EQ(FormatDoubleShortest(-std::numeric_limits<double>::infinity()), "-inf");
  EXPECT_EQ(FormatDoubleShortest(std::numeric_limits<double>::quiet_NaN()), "nan");
}

TEST(Numbers, NeverFollowTheCLibraryLocale) {
  qvtest::CommaLocale comma;
  QV_REQUIRE_COMMA_LOCALE(comma);
  EXPECT_EQ(FormatDouble(12.5, 'f', 2), "12.50");
  EXPECT_EQ(FormatDouble(0.25, 'g', 15), "0.25");
  EXPECT_EQ(ParseDouble("12.5"), 12.5);
  std::size_t used = 0;
  // A parse that took the comma as its separator would give 12.5 and use all four characters; 12.0
  // after two shows that the comma ended the number.
  EXPECT_EQ(ParseDoublePrefix(std::string_view("12,5"), &used), 12.0);
  EXPECT_EQ(used, 2u);
}

}  // namespace
