#include "engine/processing/optfile/corOptfileHeaderDate.h"

#include <cstdio>
#include <ctime>

#include "compat/text/numbers.h"

namespace {

// ctime's names, fixed: the user's locale must not change them.
constexpr const char* kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

constexpr long long kLastShowableYear = 9999;

// 31 December of the last year a four-digit text shows, 23:59:59 local time,
// with its weekday.
std::tm LastShowableDate() {
  std::tm last{};
  last.tm_year = static_cast<int>(kLastShowableYear - 1900);
  last.tm_mon = 11;
  last.tm_mday = 31;
  last.tm_hour = 23;
  last.tm_min = 59;
  last.tm_sec = 59;
  last.tm_isdst = -1;
  std::mktime(&last);  // fills in the weekday
  return last;
}

}  // namespace

utlBstring HeaderDateText(std::u16string_view milliseconds) {
  const std::u16string_view secondsText =
      milliseconds.size() > 3 ? milliseconds.substr(0, milliseconds.size() - 3) : std::u16string_view();
  const std::int64_t seconds = qvtext::ParseIntPrefix(secondsText);
  if (seconds < 0) return {};
  const auto time = static_cast<std::time_t>(seconds);
  std::tm local{};
  // A date later than the text can show gives the last one it can: the
  // header then still says "a long way off" rather than nothing.
  if (!localtime_r(&time, &local) || 1900LL + local.tm_year > kLastShowableYear) local = LastShowableDate();
  const long long year = 1900LL + local.tm_year;
  char text[32];
  std::snprintf(text, sizeof text, "%s %s %2d %02d:%02d:%02d %lld", kWeekdays[local.tm_wday % 7],
                kMonths[local.tm_mon % 12], local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, year);
  return utlBstring::FromUtf8(text);
}
