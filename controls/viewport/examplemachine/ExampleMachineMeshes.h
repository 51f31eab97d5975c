#pragma once
// The meshes of the example five-axis machine (examples/mill5axis_ac.mtd):
// a fixed bed with column, the A cradle, the rotary table C, the X, Y and Z
// slides and the head, each written where it stands with every axis at 0,
// since meshes are drawn as their files store them. Boxes and finely
// divided cylinders, with normals, wound counter-clockwise seen from outside.
#include <array>
#include <string>
#include <vector>

#include "kinematics/testing/KbfWriter.h"

struct ExamplePartMesh {
  std::string file;           // mill5axis_ac_<part>.kbf
  std::array<int, 3> colour;  // as the definition gives it
  qvtest::KbfFile mesh;
};

std::vector<ExamplePartMesh> ExampleMachineMeshes();
