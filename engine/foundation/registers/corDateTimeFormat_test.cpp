/*
 * Checks the two steps from a display format to printed text with tables of input and expected
 * result. One test compares the pattern DateFormatForDisplay leaves in its argument; the other
 * prints patterns for one fixed time, then runs a display form through both functions.
 */
#include "engine/foundation/registers/corDateTimeFormat.h"

#include <string>

#include <gtest/gtest.h>

namespace {

TEST(DateFormatForDisplay, ConvertsDisplayFormsToPatterns) {
  const struct {
    std::u16string display;
    std::u16string pattern;
  } cases[] = {
      {u"dd.mm.yyyy HH:MM", u"%d.%m.%Y %H:%M"},
      {u"HH:MM:SS", u"%H:%M:%S"},
      {u"h:M t", u"%#I:%#M %p"},
      {u"hh:mm", u"%I:%m"},
      {u"HH:H", u"%H:H"},  // a lone H is a letter where HH is used
      {u"SS S", u"%S S"},
      {u"S", u"%#S"},
      {u"d/m/yy", u"%#d/%#m/%y"},
      {u"mmm", u"%mm"},
      {u"yyy", u"%yy"},
      {u"a A b B", u"%a %A %b %B"},
      {u"System Date", u"%x"},
      {u"System Time", u"%X"},
      {u"System Date System Time hh", u"%x %X %I"},
      {u"100%", u"100%%"},
      {u"%d", u"%%%#d"},  // a produced pattern is never matched again
      {u"T x Y", u"T x Y"},
      {u"", u""},
  };
  for (const auto& c : cases) {
    // The call rewrites its argument, so it gets a copy and c.display stays whole for the failure
    // message.
    utlBstring format = c.display;
    DateFormatForDisplay(format);
    EXPECT_EQ(format, c.pattern) << utlBstring(c.display).ToUtf8();
  }
}

TEST(FormatDateTime, SpellsNoLeadingZeroForTheCLibrary) {
  std::tm time{};
  // tm counts years from 1900 and months from 0, so this is 5 March 2024, 07:08:09; single digits
  // show whether a leading zero is dropped.
  time.tm_year = 2024 - 1900;
  time.tm_mon = 2;
  time.tm_mday = 5;
  time.tm_hour = 7;
  time.tm_min = 8;
  time.tm_sec = 9;
  time.tm_wday = 2;
  const struct {
    std::u16string pattern;
    std::u16string text;
  } cases[] = {
      {u"%d.%m.%Y %H:%M:%S", u"05.03.2024 07:08:09"},
      {u"%#d.%#m.%y", u"5.3.24"},
      {u"%#I:%#M:%#S %p", u"7:8:9 AM"},
      {u"%#H", u"7"},
      {u"%%#d", u"%#d"},
      {u"100%%", u"100%"},
      {u"", u""},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatDateTime(c.pattern, time), c.text) << utlBstring(c.pattern).ToUtf8();

  utlBstring format = u"d.m.yyyy h:MM t";
  DateFormatForDisplay(format);
  EXPECT_EQ(FormatDateTime(format, time), u"5.3.2024 7:08 AM");
}

}  // namespace
