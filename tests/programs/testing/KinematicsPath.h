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
  // An arc (G2, G3): the plane's first and second machine axes turn about
  // `centre` (its coordinates in that plane) from where the block before
  // left them, the third moves linearly (a helix); `plane` 0 G17 (X, Y), 1
  // G18 (Z, X), 2 G19 (Y, Z).
  bool arc = false;
  bool clockwise = false;
  int plane = 0;
  double centre[2] = {0, 0};
};

struct NcReading {
  std::vector<NcPosition> positions;
  std::string problem;
};

// The positions of the blocks that move (G0 and G1 with X, Y, Z, A or C,
// and arcs); a drilling cycle's hole is read as the control makes it: over
// the hole at the height the tool stands at, down at rapid to R (first up
// to R where the tool stands lower), at the cycle's feed to Z, and back at
// rapid to R (G99) or to the height the cycle started at (G98), each a
// position of the hole's block. A problem names a block this reading cannot
// follow (incremental positions, a cycle's hole block that turns A or C).
// Blocks going to the reference point (G28) are no toolpath positions and
// are left out.
NcReading ReadNcPositions(const std::string& nc);

// A point of the toolpath: a FROM or a GOTO point with its tool axis.
struct PathPoint {
  ToolPose pose;
  bool rapid = false;
  bool holeBottom = false;  // a drilling cycle's hole bottom: the control returns up its axis
  bool from = false;        // a FROM point: where the toolpath starts, with or without
                            // a block of its own
  int record = 0;           // its place in the CLDATA file
  int tool = 0;
  double toolLength = 0;
  double feed = 0;  // the FEDRAT in force, 0 before any
  // The end of a CIRCLE: the tip turns from the point before about `axis`
  // (a unit vector, counter-clockwise about it) through `centre` at
  // `radius`, by `sweep` radians (a whole turn where it ends where it
  // began), moving along the axis in proportion (a helix).
  bool arc = false;
  Vector3 centre, axis;
  double radius = 0, sweep = 0;
  // Where the CAM's circle starts: the CAM point before it (a hole's own
  // point after a drilling cycle, not its bottom).
  Vector3 camStart;
  // The CAM's tool axes along the circle, from the start's to the end's:
  // where each point stands (radians turned from the start, as `sweep`)
  // and the tool's direction there. Between two of them the tool turns
  // from the one to the other as the tip goes round.
  struct ToolAlong {
    double angle = 0;
    Vector3 direction;
  };
  std::vector<ToolAlong> toolsAlong;
};

struct CldataPath {
  std::vector<PathPoint> points;
  std::string problem;
};

// The FROM and GOTO points of the records in order, with the ends of
// circles; a drilling cycle's hole gives two points along the hole's axis
// (the tool axis, or the workplane's z for three words): its R point above
// the top at the cycle's clearance, reached at rapid, and its bottom the
// cycle's depth below the top, cut at the cycle's feed. The top is a height
// along that axis (HOLETOP, of the hole's toolpath and tool), else the
// hole's point. A problem names a record whose motion is not made of points
// (splines, surface normals).
CldataPath ReadCldataPath(const std::vector<CldataRecord>& records);

// Texts for messages: numbers with four decimals, "(x, y, z)", and a point
// with its record ("record 5 (GOTO (0.0000, 0.0000, 50.0000))").
std::string NumberText(double value);
std::string VectorText(const Vector3& v);
std::string Describe(const PathPoint& point);

}  // namespace qvtest
