#pragma once
// Test helper: the forward kinematics of the 5-axis example machine
// (examples/mill5axis_ac.mtd, the same chain as the listing in
// examples/mill5axis_ac.qvopt), written from its machine-tool definition to
// read that machine's NC programs back. It shares nothing with the
// transformer: a second reading of the same definition.
namespace qvtest {

struct Vector3 {
  double x = 0, y = 0, z = 0;
};

inline constexpr double kDegree = 3.14159265358979323846 / 180.0;

Vector3 operator+(const Vector3& a, const Vector3& b);
Vector3 operator-(const Vector3& a, const Vector3& b);
Vector3 operator*(double s, const Vector3& a);
double Dot(const Vector3& a, const Vector3& b);
double Length(const Vector3& a);
Vector3 Normalised(const Vector3& a);
Vector3 Cross(const Vector3& a, const Vector3& b);
// The angle between two directions, in radians.
double AngleBetween(const Vector3& a, const Vector3& b);

// The words of one NC position: X, Y, Z in millimetres, A and C in degrees.
struct MachineAxes {
  double x = 0, y = 0, z = 0, a = 0, c = 0;
};

// Where the tool stands on the part: its tip and its direction (from the tip
// towards the spindle), in part coordinates.
struct ToolPose {
  Vector3 tip;
  Vector3 direction;
};

// The head's gauge point above the Z slide's zero (head_attach_point Z="100").
constexpr double kHeadGaugeLength = 100.0;

// The tool tip in machine coordinates for slide values X, Y, Z and a tool
// of the given length.
Vector3 MachineToolTip(const Vector3& slides, double toolLength);

// The slide values an NC position asks for when its X, Y and Z words are
// the tool tip (mapoPointType "tool_tip" of the option file: the slides plus
// the tip's place with every axis at zero). The words then do not depend on
// the tool: the control adds each tool's length itself, through the length
// offset (G43 H) that the first move after each tool change selects.
Vector3 SlidesForToolTipWords(const MachineAxes& words, double toolLength);

// A point of the machine's space carried back onto the part, which the
// cradle (A) and the rotary table (C) have turned.
Vector3 PartPointOf(const Vector3& machinePoint, double a, double c);

// The tool's pose on the part for an NC position read with the tool_tip
// output (the tool length then cancels out; it is kept to walk the chain).
ToolPose PartToolPose(const MachineAxes& words, double toolLength);

// How far a part point lies from the rotary axes at a position, for the
// effect of the rotary words' rounding on the tip.
double DistanceFromAAxis(const Vector3& machinePoint);
double DistanceFromCAxis(const Vector3& partPoint);

}  // namespace qvtest
