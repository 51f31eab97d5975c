#pragma once
// The drawing data that joints and the chain carry for the transformer: the
// machine parts' triangle-mesh models and their bounding boxes. The engine
// never reads them; they are declared here because they sit inside the joint
// and chain layouts shared with the transformer (see mtkKinematicChain.h).
#include <cstdint>

// An axis-aligned box in the meshes' own coordinates.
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
};

// One mesh model file of a machine part, loaded and drawn by the
// transformer's mesh code, which defines its members here.
class mtkMeshFile {};
