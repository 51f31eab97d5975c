#pragma once
// Copies of positions and axis sets that reuse the target's storage. A
// double-ended queue assigned to while empty inserts at its front and so
// wanders through its blocks, taking a new one every few dozen moves; growing
// it at the back first keeps every later copy in place.
#include <algorithm>

#include "engine/foundation/geometry/mtkPosition.h"

inline void mxsMakeRoom(const mtkMachineCoordSet& from, mtkMachineCoordSet& to) {
  if (to.values.size() < from.values.size()) to.values.resize(from.values.size());
}

inline void mxsCopyAxes(const mtkMachineCoordSet& from, mtkMachineCoordSet& to) {
  mxsMakeRoom(from, to);
  to = from;
}

inline void mxsCopyPosition(const mtkPosition& from, mtkPosition& to) {
  mxsMakeRoom(from.axes, to.axes);
  to = from;
}
