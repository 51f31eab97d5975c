#pragma once
// Test helper for the kinematics check (KinematicsCheck.h): what an NC
// program of the 5-axis example machine asks the axes to do, block by
// block, and the points of the CLDATA toolpath it came from.
#include <string>
#include <vector>

#include "tests/programs/testing/CldataRecords.h"
#include "tests/programs/testing/ExampleMachineKinematics.h"

namespace qvtest {

// The position a motion block leaves the axes at.
struct NcPosition {
  std::string block;  // its N word
  bool rapid = false;
  // After a tool change, the rapid that sets X, Y and the rotary axes and
  // leaves Z where the changer left it: at no point of the toolpath.
  bool positioning = false;
  // The first block that moves after a tool change: the machine comes from
  // the changer, not from where the block before left it.
  bool afterToolChange = false;
  MachineAxes axes;
  double feed = 0;           // the F in force (modal), 0 before any
  bool feedWritten = false;  // the block has an F word of its own
};

struct NcReading {
  std::vector<NcPosition> positions;
  std::string problem;
};

// The positions of the blocks that move (G0 and G1 with X, Y, Z, A or C);
// a problem names a block this reading cannot follow (arcs, drilling
// cycles, incremental positions). Blocks going to the reference point
// (G28) are no toolpath positions and are left out.
NcReading ReadNcPositions(const std::string& nc);

// A point of the toolpath: a FROM or a GOTO point with its tool axis.
struct PathPoint {
  ToolPose pose;
  bool rapid = false;
  bool from = false;  // a FROM point: where the toolpath starts, with or without
                      // a block of its own
  int record = 0;     // its place in the CLDATA file
  int tool = 0;
  double toolLength = 0;
  double feed = 0;  // the FEDRAT in force, 0 before any
};

struct CldataPath {
  std::vector<PathPoint> points;
  std::string problem;
};

// The FROM and GOTO points of the records in order; a problem names a
// record whose motion is not made of points (circles, splines, cycles).
CldataPath ReadCldataPath(const std::vector<CldataRecord>& records);

// Texts for messages: numbers with four decimals, "(x, y, z)", and a point
// with its record ("record 5 (GOTO (0.0000, 0.0000, 50.0000))").
std::string NumberText(double value);
std::string VectorText(const Vector3& v);
std::string Describe(const PathPoint& point);

}  // namespace qvtest
