/*
 * Converts the engine's string to and from UTF-8 and formats integers, each by delegating to a
 * qvtext function.
 */
#include "engine/foundation/util/utlBstring.h"

#include "compat/text/numbers.h"
#include "compat/text/unicode.h"

std::string utlBstring::ToUtf8() const { return qvtext::Utf16ToUtf8(*this); }

utlBstring utlBstring::FromUtf8(std::string_view utf8) { return utlBstring(qvtext::Utf8ToUtf16(utf8)); }

utlBstring utlBstring::FromInt(std::int32_t value) { return utlBstring(qvtext::FormatIntU16(value)); }
