#pragma once
// Replacing a short text that changes on every step (a command code): the
// general assignment handles overlap and growth for every call, while a
// text of the same length can simply be copied over in place.
#include <string>
#include <string_view>

namespace qvtext {

inline void AssignText(std::u16string& to, std::u16string_view from) {
  if (from.size() == to.size()) {
    // Unit by unit: a copy onto itself stays harmless, and a code of a few
    // units needs no call.
    char16_t* const units = to.data();
    for (std::size_t i = 0; i < from.size(); ++i) units[i] = from[i];
    return;
  }
  to.assign(from);
}

}  // namespace qvtext
