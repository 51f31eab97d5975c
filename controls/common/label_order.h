#pragma once
// The order of the labels the tree controls sort by: compared without regard
// to case (each code point simply case-folded), then ordinally by code
// point. Equal labels keep their order when sorted stably.
#include <string_view>

namespace qvctl {

// Below zero, zero or above zero as `a` sorts before, with or after `b`.
int CompareLabels(std::u16string_view a, std::u16string_view b);

inline bool LabelLess(std::u16string_view a, std::u16string_view b) { return CompareLabels(a, b) < 0; }

}  // namespace qvctl
