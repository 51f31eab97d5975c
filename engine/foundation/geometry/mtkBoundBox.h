#pragma once
// An axis-aligned box in the meshes' own coordinates: of a mesh block's
// points, of a mesh file's blocks, of a joint's files and of the chain's
// joints. It sits inside the joint and chain layouts shared with the engine
// (see mtkKinematicChain.h), so its members and their order are fixed.
#include <cstdint>

#include "engine/foundation/geometry/matVector3D.h"

class mtkBoundBox {
 public:
  std::int32_t empty = 1;  // 1: no point yet
  double minX = 0.0;
  double minY = 0.0;
  double minZ = 0.0;
  double maxX = 0.0;
  double maxY = 0.0;
  double maxZ = 0.0;

  void Clear() { *this = mtkBoundBox(); }
  // Grows the box to hold the point; an empty box becomes that point.
  void AddPoint(const matVector3D& point);
  // Grows the box to hold the other one; an empty other box changes nothing.
  void Unite(const mtkBoundBox& other);
};
