#pragma once
// Backslash escapes of NC texts: \f \n \r \t \v, \xHH (two upper-case
// hexadecimal digits) for any character up to 255, and a backslash before
// any other character stands for that character ("\\" is one backslash).
// A "\x" without two such digits and a closing backslash stay as they are.
// "\x00" gives a real NUL inside the text.
#include "engine/foundation/util/utlBstring.h"

// Resolves the escapes in place, left to right, each character once.
utlBstring& UnescapeText(utlBstring& text);
// The same for a text of the HTML debug listing, whose markup is already in
// place: a character that an escape gives is data, so & < > ' and the
// double quote given by "\xHH" become their entities.
utlBstring& UnescapeListingText(utlBstring& text);

// The inverse for data: every backslash from `from` on is doubled, so that
// UnescapeText gives the text back as it was.
void corProtectBackslashes(utlBstring& text, std::size_t from = 0);
