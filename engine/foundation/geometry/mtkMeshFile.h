#pragma once
// The machine parts' triangle-mesh models, as the joints carry them: one
// mtkMeshFile per model named in the machine-tool definition, read from its
// kbf file on first use (kinematics/mtkKbfReader.h). The engine never reads
// them; they are declared here because a joint holds its models.
#include <array>
#include <cstdint>
#include <vector>

#include "engine/foundation/geometry/matVector3D.h"
#include "engine/foundation/geometry/mtkBoundBox.h"
#include "engine/foundation/util/utlBstring.h"

// One vertex: its normal ((0, 0, 0) when the file gives none) and its point.
struct mtkMeshVertex {
  matVector3D normal;
  matVector3D point;
};

// One mesh of a file: vertices and triangles as read.
class mtkMeshBlock {
 public:
  std::int32_t hasNormals = 0;  // 1 when the file gives a normal per vertex
  std::int32_t vertexCount = 0;
  std::int32_t triangleCount = 0;
  std::vector<mtkMeshVertex> vertices;
  // Zero-based vertex indices, three per triangle, not checked against the
  // vertex count: whoever draws skips a triangle that points past it.
  std::vector<std::array<std::uint32_t, 3>> triangles;
  mtkBoundBox bounds;             // of the vertex points
  std::uint32_t displayList = 0;  // the drawing's display list, 0 = none
};

class mtkMeshFile {
 public:
  enum State : std::int32_t {
    kEmpty = 0,   // nothing named, or the file failed to parse: not tried again
    kNamed = 1,   // path and colour set, not read yet
    kLoaded = 2,  // blocks read
  };

  std::int32_t state = kEmpty;
  std::array<std::uint8_t, 3> colour{};  // red, green, blue
  utlBstring path;                       // as the definition gave it
  utlBstring header;                     // the header text of the read file
  std::vector<mtkMeshBlock> blocks;      // in file order
  mtkBoundBox bounds;                    // of all blocks
};
