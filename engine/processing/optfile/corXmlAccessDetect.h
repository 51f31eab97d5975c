#pragma once
// How much of the input's XML program model an option file's script needs:
// a line that uses the engine's property `node` needs the whole document
// ("full"), one that uses `xml` the reduced model ("simplified"). Comments
// and quoted strings do not count.
#include <string_view>

#include "engine/foundation/util/utlBstring.h"
#include "engine/processing/optfile/corOptfileReader.h"
#include "engine/processing/optfile/corOptfileScript.h"

// The level that `script` needs, starting from `level` (only lowered).
corOptfileReader::XmlAccess DetectScriptXmlAccess(std::u16string_view script, const corScriptCommentMarkers& markers,
                                                  corOptfileReader::XmlAccess level);

// Whether `word` stands alone in the line: at its start or after a
// character other than a letter, digit or underscore, and at its end or
// before such a character. Case-sensitive.
bool HasStandaloneWord(std::u16string_view line, std::u16string_view word);

// Removes every quoted span from one `quote` to the next, first to last.
void RemoveQuotedSpans(utlBstring& line, char16_t quote);
