#pragma once
// Bit-for-bit equality of geometry values, so that -0 and +0 differ: the same
// arithmetic on identical values gives identical results, which is what a
// result remembered for its inputs must rely on.
#include <bit>
#include <cstdint>

#include "engine/foundation/geometry/matMatrix3D.h"
#include "engine/foundation/geometry/matVector3D.h"

inline bool matIsIdentical(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

inline bool matIsIdentical(const matVector3D& a, const matVector3D& b) {
  return matIsIdentical(a.x, b.x) && matIsIdentical(a.y, b.y) && matIsIdentical(a.z, b.z);
}

inline bool matIsIdentical(const matMatrix3D& a, const matMatrix3D& b) {
  for (int k = 0; k < 9; ++k)
    if (!matIsIdentical(a.m[k], b.m[k])) return false;
  return true;
}
