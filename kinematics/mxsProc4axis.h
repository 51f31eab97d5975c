#pragma once
// The 4-axis engine: the value of the one free rotary axis that turns the
// tool to an aim direction. While that axis turns, the tool sweeps a cone
// about it; the cone is recorded once (axis, the tool at a known axis
// value, their angle) and every aim becomes a signed angle about the axis
// from the recorded tool.
//
// It also finds, for retract and reconfigure, the direction that the free
// axis can reach on the arc between two tool directions.
#include <cstdint>

#include "engine/foundation/geometry/matVector3D.h"
#include "engine/foundation/geometry/mtkKinematicChain.h"
#include "engine/foundation/geometry/mtkPosition.h"
#include "engine/foundation/util/utlSafePointer.h"

class mtkKinematicsReader;
class utlInfoOutput;

class mxsProc4axis {
 public:
  // ReachableOnArc when the tool is parallel to the free axis.
  static constexpr double kParallelToAxis = 101.0;
  static constexpr double kNotOnArc = -1.0;

  utlSafePointer<mtkKinematicChain> chain;
  utlSafePointer<mtkKinematicsReader> reader;
  matVector3D axis;
  matVector3D tool0;          // the tool at baseValue
  double baseValue = 0.0;     // radians
  double coneAngle = 0.0;     // between tool0 and the axis
  matVector3D perpendicular;  // tool0 without its component along the axis
  matVector3D axial;          // that component
  std::int32_t needsInit = 1;
  utlSafePointer<utlInfoOutput> messages;

  mxsProc4axis(mtkKinematicChain* machine, mtkKinematicsReader* definitionReader)
      : chain(machine), reader(definitionReader) {}
  virtual ~mxsProc4axis() = default;
  mxsProc4axis(const mxsProc4axis&) = delete;
  mxsProc4axis& operator=(const mxsProc4axis&) = delete;

  // The cone forgotten; recorded again at the next call.
  void Reset();
  void RequestInit() { needsInit = 1; }

  // The free coordinate of `free` (its last rotary record) turned so that
  // the tool points to `aim`, into the same record of `out`. The chain
  // stands at the start position. Returns the processor's result codes:
  // 1 no solution (no message), 2 solved, 4 fits only one whole turn
  // towards the limits (feed moves), 5 beyond the limits.
  int Calculate(const matVector3D& aim, const matVector3D& startVector, const mtkInternalCoordSet& free,
                mtkPosition& out, const std::int32_t* rapid);

  // The tool direction, on the arc from a to b, that the last rotary axis
  // of `coordinates` reaches with the others where they stand, nearest to
  // the fraction t0: its fraction of the arc, kNotOnArc, or kParallelToAxis
  // (then `direction` is the axis, turned to the tool's side).
  double ReachableOnArc(const matVector3D& a, const mtkInternalCoordSet& coordinates, const matVector3D& b, double t0,
                        matVector3D& direction);

  // Records the cone: 0 when turning about the axis cannot change the tool.
  int Init(const matVector3D& axisDirection, const matVector3D& tool, double base);
  // The signed angle about the axis from tool0 to the aim: 0 when the aim
  // is not on the cone.
  int Solve(const matVector3D& aim, double& angle) const;

 private:
  [[noreturn]] void FailInit() const;
};

// The index of the last rotary record of the set; −1 when there is none.
int mxsLastRotaryRecord(const mtkInternalCoordSet& set);
// v brought onto the limits by one whole turn when it then fits them; v
// stays as it is otherwise.
bool mxsTryWrapIntoLimits(const mtkJointCoord& record, double& v);
