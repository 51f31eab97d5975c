#pragma once
// Readable failure messages for geometry values in the tests.
#include <ostream>

#include "engine/foundation/geometry/matMatrix3D.h"
#include "engine/foundation/geometry/matVector3D.h"

inline void PrintTo(const matVector3D& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ", " << v.z << ")"; }

inline void PrintTo(const matMatrix3D& m, std::ostream* os) {
  *os << "[";
  for (int i = 0; i < 9; ++i) *os << m.m[i] << (i == 8 ? "]" : i % 3 == 2 ? "; " : ", ");
}
