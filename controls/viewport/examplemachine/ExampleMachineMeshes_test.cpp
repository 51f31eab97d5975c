// The example machine's meshes: every triangle faces the way its normals
// point (culled faces would leave holes), the machine fills the box the
// preview frames, and the files are what the transformer reads.
#include "controls/viewport/examplemachine/ExampleMachineMeshes.h"

#include <algorithm>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "controls/viewport/testing/ExampleMachineFiles.h"

namespace {

TEST(ExampleMachineMeshes, EveryTriangleIsWoundTowardsItsNormals) {
  for (const ExamplePartMesh& part : ExampleMachineMeshes()) {
    SCOPED_TRACE(part.file);
    for (const qvtest::KbfBlock& block : part.mesh.blocks) {
      ASSERT_EQ(block.normals.size(), block.points.size());
      ASSERT_LE(block.points.size(), 65536u);  // 16-bit indices
      int wrong = 0;
      for (const auto& t : block.triangles) {
        const matVector3D& a = block.points[t[0]];
        matVector3D face = (block.points[t[1]] - a).Cross(block.points[t[2]] - a);
        ASSERT_GT(face.Length(), 1e-9);
        face.Normalize();
        for (const std::uint32_t corner : t)
          if (face.Dot(block.normals[corner]) < 0.9) ++wrong;
      }
      EXPECT_EQ(wrong, 0);
    }
  }
}

TEST(ExampleMachineMeshes, AboutTwentyThousandTrianglesAroundTheOrigin) {
  std::size_t triangles = 0;
  double low[3] = {1e9, 1e9, 1e9}, high[3] = {-1e9, -1e9, -1e9};
  for (const ExamplePartMesh& part : ExampleMachineMeshes())
    for (const qvtest::KbfBlock& block : part.mesh.blocks) {
      triangles += block.triangles.size();
      for (const matVector3D& p : block.points)
        for (int axis = 0; axis < 3; ++axis) {
          low[axis] = std::min(low[axis], p.Component(axis));
          high[axis] = std::max(high[axis], p.Component(axis));
        }
    }
  EXPECT_GT(triangles, 18000u);
  EXPECT_LT(triangles, 22000u);
  // Centred on the rotary table's top, which the first view looks at.
  for (int axis = 0; axis < 3; ++axis) EXPECT_NEAR(low[axis] + high[axis], 0.0, 1e-9) << axis;
}

TEST(ExampleMachineMeshes, TheStagedTemplatesHoldEveryFileTheDefinitionNames) {
  for (const ExamplePartMesh& part : ExampleMachineMeshes()) {
    EXPECT_EQ(std::filesystem::file_size(qvtest::kExampleTemplates / part.file), part.mesh.Bytes().size()) << part.file;
    EXPECT_NE(qvtest::ExampleMachineText().find("Quorvel:" + part.file), std::string::npos) << part.file;
  }
}

}  // namespace
