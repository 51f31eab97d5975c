#pragma once
// The date functions on utString and streams, and the two forms of
// ut_date_current (the ones on C types are in sysport.h).
#include <iosfwd>

#include "compat/basics/ut_string.h"
#include "platform/sysport.h"

// The present moment as a date array (UTC when flag is non-zero).
SYSPORT_API void ut_date_current(int flag, int* date);
// The present moment in seconds; -1 once it no longer fits 32 bits.
SYSPORT_API int ut_date_current();
// "Www Mmm dd hh:mm:ss yyyy" in English, UTC or local; empty when the time
// cannot be converted.
SYSPORT_API void ut_date_string(int seconds, int utc, utString& text);
SYSPORT_API void ut_date_print(std::ostream& stream, const int* date);
