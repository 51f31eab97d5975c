#include "engine/processing/optfile/corOptfileHeaderDate.h"

#include <cstdio>
#include <ctime>

#include "compat/text/numbers.h"

namespace {

// ctime's names, fixed: the user's locale must not change them.
constexpr const char* kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace

utlBstring HeaderDateText(std::u16string_view milliseconds) {
  const std::u16string_view secondsText =
      milliseconds.size() > 3 ? milliseconds.substr(0, milliseconds.size() - 3) : std::u16string_view();
  const std::int64_t seconds = qvtext::ParseIntPrefix(secondsText);
  if (seconds < 0) return {};
  const auto time = static_cast<std::time_t>(seconds);
  std::tm local{};
  if (!localtime_r(&time, &local)) return {};
  const long long year = 1900LL + local.tm_year;
  if (year > 9999) return {};
  char text[32];
  std::snprintf(text, sizeof text, "%s %s %2d %02d:%02d:%02d %lld", kWeekdays[local.tm_wday % 7],
                kMonths[local.tm_mon % 12], local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, year);
  return utlBstring::FromUtf8(text);
}
