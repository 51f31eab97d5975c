#pragma once
// The values of the machine axes: one letter per axis (the first letter of
// the axis's joint name, each letter once) and one value per letter, in the
// order in which the transformer builds the set.
//
// The transformer writes sets that the engine owns (the register map's set,
// a workplane record's set) through raw pointers, and a set is the first
// member of a machine position (mtkPosition.h), so this layout is shared by
// both libraries. No virtual operations.
#include <deque>

#include "engine/foundation/util/utlBstring.h"

class mtkMachineCoordSet {
 public:
  utlBstring names;
  std::deque<double> values;

  // Empty text, no values.
  void Clear() {
    names.clear();
    values.clear();
  }
};
