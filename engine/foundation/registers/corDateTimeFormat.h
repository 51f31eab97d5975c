#pragma once
// Date and time formats. The option file and the engine's GetCurDate give a
// display form ("dd.mm.yyyy HH:MM"); the date and time registers print
// through a strftime pattern made from it.
#include <ctime>
#include <string_view>

#include "engine/foundation/util/utlBstring.h"

// Rewrites a display-form format in place into a strftime pattern
// ("dd.mm.yyyy HH:MM" becomes "%d.%m.%Y %H:%M"). A one-letter field such as
// "H" counts only where the format has no two-letter form ("HH") of it; it
// becomes a pattern without leading zero ("%#H"). Any other text stays
// literal, a "%" included.
void DateFormatForDisplay(utlBstring& format);

// Formats a time through such a pattern. "%#" (no leading zero) is spelled
// "%-" for the C library, which has no "#" flag.
utlBstring FormatDateTime(std::u16string_view pattern, const std::tm& time);
