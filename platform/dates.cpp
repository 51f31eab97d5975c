// Dates: seconds since 1970 (32-bit at the interface, 64-bit inside), date
// arrays and the fixed English date texts.
#include <limits.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

#include <ostream>

#include "platform/sysport.h"
#include "platform/sysport_detail.h"
#include "platform/ut_date.h"

namespace {

// Indexed by tm_wday (0 is Sunday) and tm_mon (0 is January). Each name has three letters, which
// the fixed offsets in ddate_body depend on.
constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

bool fits_int(time_t t) { return t >= INT_MIN && t <= INT_MAX; }

// False when the C library cannot express the moment as a date. localtime_r, unlike localtime, is
// not required to read TZ again, hence the tzset in the local branch.
bool split(time_t seconds, bool utc, struct tm& parts) {
  if (utc) return gmtime_r(&seconds, &parts) != nullptr;
  tzset();  // a changed TZ counts
  return localtime_r(&seconds, &parts) != nullptr;
}

}  // namespace

// Writes seven numbers: year, month from 1, day, hour, minute, second and a millisecond that is 0
// because whole seconds come in. 1593597600 in UTC gives 2020, 7, 1, 10, 0, 0, 0. If the split
// fails all seven become -1.
void sysport_detail::date_array(time_t seconds, bool utc, int* date) {
  if (!date) return;
  struct tm parts {};
  if (!split(seconds, utc, parts)) {
    for (int i = 0; i < 7; ++i) date[i] = -1;
    return;
  }
  const int values[7] = {
      parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec, 0};
  memcpy(date, values, sizeof values);
}

namespace {

// The classic 24-character text in English (never strftime, which follows
// LC_TIME); false for a year of other than four digits.
bool classic_text(const struct tm& parts, char (&text)[26]) {
  long year = parts.tm_year + 1900L;
  // A four-digit year keeps the text at 24 characters, and the range checks protect the two name
  // tables.
  if (year < 1000 || year > 9999 || parts.tm_wday < 0 || parts.tm_wday > 6 || parts.tm_mon < 0 || parts.tm_mon > 11)
    return false;
  // The width in %3d supplies both the blank after the month and the padding of the day, as in
  // "Jul  1".
  snprintf(text, sizeof text, "%s %s%3d %.2d:%.2d:%.2d %ld", kDays[parts.tm_wday], kMonths[parts.tm_mon], parts.tm_mday,
           parts.tm_hour, parts.tm_min, parts.tm_sec, year);
  return true;
}

// On false the text may be left unwritten, so both callers fill in blanks themselves.
bool now_text(char (&text)[26]) {
  struct tm parts {};
  return split(time(nullptr), false, parts) && classic_text(parts, text);
}

void apdate_body(char* field, size_t length) {
  if (!field) return;
  char text[26];
  if (!now_text(text)) memset(text, ' ', 24);
  text[24] = '\n';
  // The classic text, its line feed and terminator: 26 bytes, at most the field's.
  char full[26];
  memcpy(full, text, 25);
  full[25] = '\0';
  // A short field gets a cut text without a terminator; in a longer one the bytes after the 26th
  // keep their content, unlike ddate_body, which fills the whole field.
  memcpy(field, full, length < sizeof full ? length : sizeof full);
}

void ddate_body(char* field, size_t length) {
  if (!field) return;
  char text[26];
  char out[20];
  if (now_text(text)) {
    // dd Mmm yyyy hh.mm.ss from the classic text's pieces.
    memcpy(out, text + 8, 2);
    // The pieces are cut with the blank in front of them, which supplies the separators. "Wed Jul
    // 1 12:00:00 2020" becomes " 1 Jul 2020 12.00.00", and the last step turns Jul into JUL.
    memcpy(out + 2, text + 3, 4);
    memcpy(out + 6, text + 19, 5);
    memcpy(out + 11, text + 10, 3);
    out[14] = '.';
    memcpy(out + 15, text + 14, 2);
    out[17] = '.';
    memcpy(out + 18, text + 17, 2);
  } else {
    memset(out, ' ', sizeof out);
  }
  sysport_detail::fill_field(field, length, out, sizeof out);
  for (size_t i = 0; i < length; ++i) field[i] = sysport_detail::to_upper(field[i]);
}

}  // namespace

extern "C" {

void ut_date_array(int seconds, int utc, int* date) { sysport_detail::date_array(seconds, utc != 0, date); }

// Returns 1 with the result, or 0 with *seconds set to 0. The year in the array must be 1970 or
// later, yet the result can be negative: midnight of 1 January 1970 in central Europe is -3600.
int ut_date_seconds(const int* date, int flag, int* seconds) {
  if (seconds) *seconds = 0;
  if (!date || !seconds) return 0;
  // A 0-based month of INT_MIN - 1 would overflow before any conversion.
  if (date[0] < 1970 || date[1] == INT_MIN) return 0;
  struct tm parts {};
  parts.tm_year = date[0] - 1900;
  parts.tm_mon = date[1] - 1;
  parts.tm_mday = date[2];
  parts.tm_hour = date[3];
  parts.tm_min = date[4];
  // The seventh element, the millisecond, is not read.
  parts.tm_sec = date[5];
  // Flag 0: the converted date's own daylight-saving state, found by mktime.
  parts.tm_isdst = flag ? 0 : -1;
  // The first hour of 1970 is taken as standard time whatever the flag says.
  if (date[0] == 1970 && date[1] == 1 && date[2] == 1 && date[3] == 0) parts.tm_isdst = 0;
  tzset();
  // mktime reads the fields as local time and carries values out of range over, so 31 April
  // becomes 1 May and month 13 the next January.
  time_t result = mktime(&parts);
  if (result == static_cast<time_t>(-1) || !fits_int(result)) return 0;
  *seconds = static_cast<int>(result);
  return 1;
}

// The int length goes through field_length first, as it may be negative; the form with the
// underscore hands its size_t straight to the same body.
void apdate(char* field, int field_length) { apdate_body(field, sysport_detail::field_length(field_length)); }
void apdate_(char* field, size_t field_length) { apdate_body(field, field_length); }

void ddate(char* field, int field_length) { ddate_body(field, sysport_detail::field_length(field_length)); }
void ddate_(char* field, size_t field_length) { ddate_body(field, field_length); }

}  // extern "C"

// A non-zero flag asks for UTC. A clock beyond 32 bits gives seven times -1, the same mark as a
// failed split.
void ut_date_current(int flag, int* date) {
  time_t now = time(nullptr);
  if (!fits_int(now)) {
    if (date)
      for (int i = 0; i < 7; ++i) date[i] = -1;
    return;
  }
  sysport_detail::date_array(now, flag != 0, date);
}

int ut_date_current() {
  time_t now = time(nullptr);
  return fits_int(now) ? static_cast<int>(now) : -1;
}

void ut_date_string(int seconds, int utc, utString& text) {
  struct tm parts {};
  char classic[26];
  try {
    // 32-bit seconds lie between 1901 and 2038, so the four-digit limit on the year is met here.
    text = split(seconds, utc != 0, parts) && classic_text(parts, classic) ? utString(classic) : utString("");
  } catch (...) {
  }
}

void ut_date_print(std::ostream& stream, const int* date) {
  static const char* const kLabels[7] = {"year:         ", "month:        ", "day of month: ", "hour:         ",
                                         "minute:       ", "second:       ", "millisecond:  "};
  try {
    stream << "ut_date_print {" << std::endl;
    // A null date prints seven zeros.
    for (int i = 0; i < 7; ++i) stream << kLabels[i] << (date ? date[i] : 0) << std::endl;
    stream << "}" << std::endl;
  } catch (...) {
  }
}
