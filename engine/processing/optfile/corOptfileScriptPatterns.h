#pragma once
// The patterns with which the reader finds the engine properties that an
// option file's script uses: the words `xml` and `node` outside string
// literals. Compiled once, with the reader.
#include <regex>

struct corOptfileScriptPatterns {
  // A line that uses the word "xml" (not part of a longer name).
  std::regex XmlWordPattern{"^(.*[^a-zA-Z0-9_])?xml([^a-zA-Z0-9_].*)?$"};
  // A line that uses the word "node".
  std::regex NodeWordPattern{"^(.*[^a-zA-Z0-9_])?node([^a-zA-Z0-9_].*)?$"};
  // String literals, removed before the words are looked for.
  std::regex SingleQuotedPattern{"'[^']*'"};
  std::regex DoubleQuotedPattern{"\"[^\"]*\""};
};
