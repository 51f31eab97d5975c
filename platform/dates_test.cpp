/*
 * Tests the conversions between seconds, date arrays and English date texts, through their C and
 * C++ entries. Tables with a fixed time zone cover both directions of the conversion, including
 * the limits of 32 bits, summer time and fields out of range. The functions that read the clock
 * cannot be compared with fixed values, so their results are checked by bounds, by a character
 * pattern and by marker bytes around the field. Two tests also run under a locale with a decimal
 * comma, where the texts must stay the same.
 */
#include <limits.h>
#include <string.h>
#include <time.h>

#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "compat/testing/locale_guard.h"
#include "compat/testing/temp_folder.h"
#include "platform/sysport.h"
#include "platform/ut_date.h"

namespace {

// A rule written out in POSIX form, so no zone database is needed. The sign is reversed there: -1
// means one hour ahead of UTC. Summer time runs from the last Sunday of March to the last Sunday
// of October.
constexpr const char* kCentralEurope = "CET-1CEST,M3.5.0,M10.5.0/3";

// The same second is read as UTC and as local time: 1593597600 is 10 o'clock in UTC and 12 o'clock
// in central European summer time. The two ends of int check dates on both sides of 1970.
TEST(Dates, ArrayOfSeconds) {
  qvtest::EnvironmentGuard env;
  env.Set("TZ", kCentralEurope);
  struct Case {
    int seconds, utc;
    int want[7];
  } cases[] = {
      {0, 1, {1970, 1, 1, 0, 0, 0, 0}},           {0, 0, {1970, 1, 1, 1, 0, 0, 0}},
      {1593597600, 1, {2020, 7, 1, 10, 0, 0, 0}}, {1593597600, 0, {2020, 7, 1, 12, 0, 0, 0}},
      {INT_MAX, 1, {2038, 1, 19, 3, 14, 7, 0}},   {INT_MIN, 1, {1901, 12, 13, 20, 45, 52, 0}},
  };
  for (const Case& c : cases) {
    int date[7];
    ut_date_array(c.seconds, c.utc, date);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(date[i], c.want[i]) << c.seconds << " [" << i << "]";
  }
}

// Noon on 1 July 2020 shows the effect of the flag: with 0 it is summer time and gives 1593597600,
// with 1 it is read as standard time and gives 1593601200, one hour more.
TEST(Dates, SecondsOfArrays) {
  qvtest::EnvironmentGuard env;
  struct Case {
    const char* tz;
    int date[7];
    int flag, ok, seconds;
  } cases[] = {
      {"UTC0", {1970, 1, 1, 0, 0, 0, 0}, 1, 1, 0},
      {"UTC0", {1969, 12, 31, 23, 59, 59, 0}, 1, 0, 0},
      {"UTC0", {2001, 9, 9, 1, 46, 40, 999}, 0, 1, 1000000000},  // the millisecond is ignored
      {"UTC0", {2021, 4, 31, 0, 0, 0, 0}, 0, 1, 1619827200},     // 31 April rolls over to 1 May
      {"UTC0", {2020, 13, 1, 0, 0, 0, 0}, 0, 1, 1609459200},     // month 13: January of the next year
      {"UTC0", {2020, INT_MIN, 1, 0, 0, 0, 0}, 0, 0, 0},
      {"UTC0", {2038, 1, 19, 3, 14, 7, 0}, 0, 1, INT_MAX},
      {"UTC0", {2038, 1, 19, 3, 14, 8, 0}, 0, 0, 0},  // past 32 bits: fails, never wraps
      {"UTC0", {2100, 1, 1, 0, 0, 0, 0}, 0, 0, 0},
      // A July date in central Europe is summer time whatever today is.
      {kCentralEurope, {2020, 7, 1, 12, 0, 0, 0}, 0, 1, 1593597600},
      {kCentralEurope, {2020, 1, 1, 12, 0, 0, 0}, 0, 1, 1577876400},
      // Flag non-zero keeps standard time.
      {kCentralEurope, {2020, 7, 1, 12, 0, 0, 0}, 1, 1, 1593601200},
      {kCentralEurope, {1970, 1, 1, 0, 0, 0, 0}, 0, 1, -3600},
  };
  for (const Case& c : cases) {
    env.Set("TZ", c.tz);
    // A value that no case expects, so a failing call that forgets to store 0 is noticed.
    int seconds = 12345;
    EXPECT_EQ(ut_date_seconds(c.date, c.flag, &seconds), c.ok) << c.tz << " " << c.date[0] << "-" << c.date[1];
    EXPECT_EQ(seconds, c.seconds) << c.tz << " " << c.date[0] << "-" << c.date[1];
  }
}

// The comma locale would show month or day names taken from the locale instead of the fixed
// English ones.
TEST(Dates, ClassicText) {
  qvtest::EnvironmentGuard env;
  env.Set("TZ", kCentralEurope);
  qvtest::CommaLocale locale;
  QV_REQUIRE_COMMA_LOCALE(locale);
  struct Case {
    int seconds, utc;
    const char* want;
  } cases[] = {
      {0, 1, "Thu Jan  1 00:00:00 1970"},
      {0, 0, "Thu Jan  1 01:00:00 1970"},
      {1593597600, 0, "Wed Jul  1 12:00:00 2020"},
      {1000000000, 1, "Sun Sep  9 01:46:40 2001"},
  };
  for (const Case& c : cases) {
    utString text("old");
    ut_date_string(c.seconds, c.utc, text);
    ASSERT_TRUE(text.valid());
    EXPECT_STREQ(text.text(), c.want);
    EXPECT_EQ(text.length(), 24);
  }
}

TEST(Dates, Print) {
  std::ostringstream out;
  const int date[7] = {2020, 7, 1, 12, 0, 5, 0};
  ut_date_print(out, date);
  // The labels are padded to 14 characters, so the values start in one column.
  EXPECT_EQ(out.str(),
            "ut_date_print {\nyear:         2020\nmonth:        7\nday of month: 1\nhour:         12\n"
            "minute:       0\nsecond:       5\nmillisecond:  0\n}\n");
}

TEST(Dates, PresentMoment) {
  int before = static_cast<int>(time(nullptr));
  int now = ut_date_current();
  // Not an equality, because the clock may move to the next second between the two calls.
  EXPECT_GE(now, before);
  int date[7];
  ut_date_current(1, date);
  EXPECT_GE(date[0], 2024);
  EXPECT_EQ(date[6], 0);
}

bool IsUpperDdate(const std::string& text) {
  // DD MMM YYYY HH.MM.SS, the day blank-padded.
  if (text.size() != 20) return false;
  // 9 stands for a digit, # for a digit or a blank, A for a capital letter; other characters stand
  // for themselves.
  const char* pattern = "#9 AAA 9999 99.99.99";
  for (size_t i = 0; i < 20; ++i) {
    char p = pattern[i], c = text[i];
    bool ok = p == '9'   ? (c >= '0' && c <= '9')
              : p == '#' ? (c == ' ' || (c >= '0' && c <= '9'))
              : p == 'A' ? (c >= 'A' && c <= 'Z')
                         : c == p;
    if (!ok) return false;
  }
  return true;
}

// The field is filled with '#' before the calls, so the first '#' left after the text shows where
// writing stopped.
TEST(Dates, FixedFieldTexts) {
  qvtest::CommaLocale locale;
  QV_REQUIRE_COMMA_LOCALE(locale);
  char field[40];
  memset(field, '#', sizeof field);
  ddate(field, 20);
  EXPECT_TRUE(IsUpperDdate(std::string(field, 20))) << std::string(field, 20);
  EXPECT_EQ(field[20], '#');
  memset(field, '#', sizeof field);
  ddate_(field, 24);
  EXPECT_TRUE(IsUpperDdate(std::string(field, 20))) << std::string(field, 24);
  // Beyond the 20 characters of the text the field is padded with blanks, without a terminator.
  EXPECT_EQ(std::string(field + 20, 4), "    ");
  EXPECT_EQ(field[24], '#');
  memset(field, '#', sizeof field);
  ddate(field, 5);
  EXPECT_EQ(field[5], '#');
  // No expectation follows: a negative length just has to return normally.
  ddate(field, -1);

  memset(field, '#', sizeof field);
  apdate(field, 40);
  // The text takes 0 to 23, then come the line feed and the terminator; the rest of the 40 bytes
  // stays untouched.
  EXPECT_EQ(field[24], '\n');
  EXPECT_EQ(field[25], '\0');
  EXPECT_EQ(field[26], '#');
  EXPECT_EQ(strlen(field), 25u);
  memset(field, '#', sizeof field);
  apdate_(field, 10);
  // Position 9 holds the last digit of the day, so the cut text must use the whole field of 10,
  // with no terminator stored behind it.
  EXPECT_NE(field[9], '#');
  EXPECT_EQ(field[10], '#');
}

}  // namespace
