/*
 * Converts Bstr to and from UTF-8; FromUtf8 gives a non-null string even for empty input.
 */
#include "compat/object/bstr.h"

#include "compat/text/unicode.h"

namespace qvcom {

Bstr Bstr::FromUtf8(std::string_view utf8) { return Bstr(qvtext::Utf8ToUtf16(utf8)); }

std::string Bstr::ToUtf8() const { return qvtext::Utf16ToUtf8(text_); }

}  // namespace qvcom
