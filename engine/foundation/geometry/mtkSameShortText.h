#pragma once
// Names and axis letters of joint records and axis sets are a few
// characters, and most copies hand a record the text it holds already: the
// copies compare them in place, where utlSameText's library call would cost
// more than the comparison itself.
#include <cstddef>

#include "engine/foundation/util/utlBstring.h"

inline bool mtkSameShortText(const utlBstring& a, const utlBstring& b) {
  const std::size_t length = a.size();
  if (b.size() != length) return false;
  const char16_t* x = a.data();
  const char16_t* y = b.data();
  for (std::size_t i = 0; i < length; ++i)
    if (x[i] != y[i]) return false;
  return true;
}
