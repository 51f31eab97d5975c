#pragma once
// Copies of positions and axis sets that reuse the target's storage. A
// double-ended queue assigned to while empty inserts at its front and so
// wanders through its blocks, taking a new one every few dozen moves; growing
// it at the back first keeps every later copy in place.
#include <algorithm>
#include <cstddef>

#include "engine/foundation/geometry/mtkPosition.h"
#include "engine/foundation/geometry/mtkSameShortText.h"

inline void mxsMakeRoom(const mtkMachineCoordSet& from, mtkMachineCoordSet& to) {
  if (to.values.size() < from.values.size()) to.values.resize(from.values.size());
}

// A set of as many values as the target's is copied value by value, and
// its letters only when they differ: most copies hand a machine's set to
// the set it was handed before.
inline void mxsCopyAxes(const mtkMachineCoordSet& from, mtkMachineCoordSet& to) {
  if (&from == &to) return;
  if (!mtkSameShortText(from.names, to.names)) to.names = from.names;
  const std::size_t count = from.values.size();
  if (to.values.size() != count) {
    mxsMakeRoom(from, to);
    to.values = from.values;
    return;
  }
  auto target = to.values.begin();
  for (auto value = from.values.begin(), end = from.values.end(); value != end; ++value, ++target) *target = *value;
}

inline void mxsCopyPosition(const mtkPosition& from, mtkPosition& to) {
  mxsMakeRoom(from.axes, to.axes);
  to = from;
}
