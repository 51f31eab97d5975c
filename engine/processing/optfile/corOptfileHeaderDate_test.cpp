/*
 * Feeds digit strings to HeaderDateText and compares the whole text it gives back. The
 * parameterized fixture holds a UtcZone for as long as a case runs, because the function shows
 * local time and the expected texts are written in UTC. One more test repeats a date under a comma
 * locale, with its own UtcZone, to show that the names stay English.
 */
#include "engine/processing/optfile/corOptfileHeaderDate.h"

#include <gtest/gtest.h>

#include <string>

#include "compat/testing/locale_guard.h"
#include "engine/processing/optfile/testing/UtcZone.h"

namespace {

struct DateCase {
  const char* name;
  std::u16string_view milliseconds;
  std::u16string_view text;
};

class HeaderDates : public testing::TestWithParam<DateCase> {
 protected:
  qvtest::UtcZone utc;
};

TEST_P(HeaderDates, ReadAsCtimeText) { EXPECT_EQ(HeaderDateText(GetParam().milliseconds), GetParam().text); }

// In "315626abc999" the last three characters go first and the prefix 315626 is left: 3 days and
// 56426 seconds, so 4 January, 15:40:26.
INSTANTIATE_TEST_SUITE_P(
    Cases, HeaderDates,
    testing::Values(DateCase{"Absent", u"", u"Thu Jan  1 00:00:00 1970"},
                    DateCase{"ThreeDigitsOnly", u"999", u"Thu Jan  1 00:00:00 1970"},
                    DateCase{"MillisecondsAreDropped", u"315626635999", u"Wed Jan  2 02:03:55 1980"},
                    DateCase{"TwoDigitDay", u"1700000000000", u"Tue Nov 14 22:13:20 2023"},
                    DateCase{"After2038", u"4102444800000", u"Fri Jan  1 00:00:00 2100"},
                    DateCase{"LeadingDigitsOnly", u"315626abc999", u"Sun Jan  4 15:40:26 1970"},
                    DateCase{"Before1970", u"-1000", u""},
                    DateCase{"NotANumber", u"yesterday", u"Thu Jan  1 00:00:00 1970"},
                    DateCase{"LastShowableSecond", u"253402300799000", u"Fri Dec 31 23:59:59 9999"},
                    DateCase{"YearPastFourDigits", u"253402300800000", u"Fri Dec 31 23:59:59 9999"},
                    DateCase{"FarBeyond", u"999999999999999999", u"Fri Dec 31 23:59:59 9999"},
                    DateCase{"BeyondSixtyFourBits", u"99999999999999999999999", u"Fri Dec 31 23:59:59 9999"}),
    [](const auto& info) { return info.param.name; });

TEST(HeaderDatesInAnotherLocale, StayEnglish) {
  qvtest::UtcZone utc;
  qvtest::CommaLocale german;
  QV_REQUIRE_COMMA_LOCALE(german);
  EXPECT_EQ(HeaderDateText(u"315626635000"), u"Wed Jan  2 02:03:55 1980");
}

}  // namespace
