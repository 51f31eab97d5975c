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
// the set it was handed before. The values are copied while both sets have
// one, without counting them first; when the sizes turn out to differ, the
// set is assigned whole over what was copied.
inline void mxsCopyAxes(const mtkMachineCoordSet& from, mtkMachineCoordSet& to) {
  if (&from == &to) return;
  if (!mtkSameShortText(from.names, to.names)) to.names = from.names;
  auto value = from.values.begin();
  const auto end = from.values.end();
  auto target = to.values.begin();
  const auto targetEnd = to.values.end();
  for (; value != end && target != targetEnd; ++value, ++target) *target = *value;
  if (value == end && target == targetEnd) return;
  mxsMakeRoom(from, to);
  to.values = from.values;
}

inline void mxsCopyPosition(const mtkPosition& from, mtkPosition& to) {
  mxsMakeRoom(from.axes, to.axes);
  to = from;
}
