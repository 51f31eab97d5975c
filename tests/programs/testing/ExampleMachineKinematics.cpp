#include "tests/programs/testing/ExampleMachineKinematics.h"

#include <algorithm>
#include <cmath>

namespace qvtest {

namespace {

// The table chain of the definition: bed -> cradle (A) -> rotary table (C)
// -> table, where the part is fixed (table_attach_point PART="table"). With
// every axis at 0 the part's coordinates are the machine's.
// cradle: <simple_rotary X="0" Y="0" Z="50" I="1" J="0" K="0"/>: A turns
// about the x direction through (0, 0, 50).
const Vector3 kAAxisPoint{0, 0, 50};
// rotary table: <simple_rotary I="0" J="0" K="1"/> (no origin: (0, 0, 0)):
// C turns about the table's z direction through its origin.
// A rotary joint turns what it carries by the right-hand rule about its
// direction; example-mill5axis's NC agrees (A30 tilts the tool towards +Y
// of the part at C0).

// The head chain: bed -> X slide (I="1") -> Y slide (J="1") -> Z slide
// (K="1") -> head, whose gauge point stands kHeadGaugeLength above the Z
// slide's zero and whose tool points along K="1" (head_attach_point
// Z="100" I="0" J="0" K="1"). The head does not turn: the tool always points
// along the machine's +z.
const Vector3 kToolDirection{0, 0, 1};

Vector3 TurnedAboutX(const Vector3& v, double degrees) {
  const double s = std::sin(degrees * kDegree), c = std::cos(degrees * kDegree);
  return {v.x, c * v.y - s * v.z, s * v.y + c * v.z};
}

Vector3 TurnedAboutZ(const Vector3& v, double degrees) {
  const double s = std::sin(degrees * kDegree), c = std::cos(degrees * kDegree);
  return {c * v.x - s * v.y, s * v.x + c * v.y, v.z};
}

}  // namespace

Vector3 operator+(const Vector3& a, const Vector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vector3 operator-(const Vector3& a, const Vector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vector3 operator*(double s, const Vector3& a) { return {s * a.x, s * a.y, s * a.z}; }
double Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double Length(const Vector3& a) { return std::sqrt(Dot(a, a)); }
Vector3 Cross(const Vector3& a, const Vector3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

Vector3 Normalised(const Vector3& a) {
  const double length = Length(a);
  return length > 0 ? (1.0 / length) * a : a;
}
double AngleBetween(const Vector3& a, const Vector3& b) {
  // atan2 of the cross and dot products stays exact for small angles.
  const Vector3 u = Normalised(a), v = Normalised(b);
  const Vector3 cross{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
  return std::atan2(Length(cross), Dot(u, v));
}

Vector3 MachineToolTip(const Vector3& slides, double toolLength) {
  return slides + (kHeadGaugeLength * kToolDirection) - (toolLength * kToolDirection);
}

Vector3 SlidesForToolTipWords(const MachineAxes& words, double toolLength) {
  const Vector3 tipAtZero = MachineToolTip({}, toolLength);
  return Vector3{words.x, words.y, words.z} - tipAtZero;
}

Vector3 PartPointOf(const Vector3& machinePoint, double a, double c) {
  // The machine point of a part point p is A(C(p)); undo A, then C.
  const Vector3 onCradle = TurnedAboutX(machinePoint - kAAxisPoint, -a) + kAAxisPoint;
  return TurnedAboutZ(onCradle, -c);
}

ToolPose PartToolPose(const MachineAxes& words, double toolLength) {
  const Vector3 tip = MachineToolTip(SlidesForToolTipWords(words, toolLength), toolLength);
  ToolPose pose;
  pose.tip = PartPointOf(tip, words.a, words.c);
  pose.direction = TurnedAboutZ(TurnedAboutX(kToolDirection, -words.a), -words.c);
  return pose;
}

double DistanceFromAAxis(const Vector3& machinePoint) {
  return std::hypot(machinePoint.y - kAAxisPoint.y, machinePoint.z - kAAxisPoint.z);
}

double DistanceFromCAxis(const Vector3& partPoint) { return std::hypot(partPoint.x, partPoint.y); }

}  // namespace qvtest
