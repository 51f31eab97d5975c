#pragma once
// The filter mask a page gives the open and save dialogs: fields each ended
// by a line feed, description and pattern in turn ("CLDATA\n*.cut;*.cl\n").
// Two line feeds in a row count as one, the last field needs none, and a
// last description without pattern is dropped.
#include <string>
#include <string_view>
#include <vector>

#include "controls/popups/qvlPopupViews.h"

struct qvlFileMaskPair {
  std::u16string description;
  std::u16string pattern;  // as written: "*.cut;*.cl"
};

std::vector<qvlFileMaskPair> ParseFileMask(std::u16string_view mask);

// The default extension of the pair numbered `index` (1 the first; 0 also
// the first): its pattern without the first two characters, up to the
// first ";" ("*.cut;*.cl" gives "cut"). None for a pattern that then begins
// with "*" ("*.*") or an index past the last pair.
std::u16string DefaultExtensionOf(const std::vector<qvlFileMaskPair>& pairs, int index);

// A pattern field as shell patterns that match letters in either case:
// split at ";", "*.cut" as "*.[cC][uU][tT]", "*.*" as "*" (names without a
// dot included), "[" taken literally.
std::vector<std::u16string> MatchPatternsOf(std::u16string_view pattern);

// The filters of the dialog, one per pair, named by its description.
std::vector<qvlpopups::FileFilter> FileFiltersOf(const std::vector<qvlFileMaskPair>& pairs);
