#pragma once
// The header's dates: the option file keeps milliseconds since the start of
// 1970 (UTC) in decimal digits; the registers show them as the C library's
// ctime text of the local time, "Wed Jan  2 02:03:55 1980".
#include <string_view>

#include "engine/foundation/util/utlBstring.h"

// The ctime text (without its line feed) of the digits less their last three
// (milliseconds); fewer digits give second 0. A time before 1970 gives empty
// text; one whose year has more than four digits gives the last date the
// text can show, 31 December 9999 23:59:59. The text is English whatever the
// user's locale; times are 64-bit.
utlBstring HeaderDateText(std::u16string_view milliseconds);
