#pragma once
// The 5-axis engine: the values of two free rotary axes that turn the tool to
// an aim direction. The first axis u1 (first in chain order) carries the
// second u2, which carries the tool t: turning them by a1 and a2 gives
// R(u1, a1)·R(u2, a2)·t. The engine records u1, u2 and t once and works in a
// frame in which u1 is z, where the first angle is a plane angle and the
// condition on it one equation on the circle that u2 sweeps.
//
// Where the cone that the tool sweeps about u2 passes through u1 (or its
// opposite) the first angle is undetermined: the machine's singular
// direction.
#include <cstdint>

#include "engine/foundation/geometry/matVector3D.h"
#include "engine/foundation/geometry/mtkKinematicChain.h"
#include "engine/foundation/geometry/mtkPosition.h"
#include "engine/foundation/util/utlSafePointer.h"
#include "kinematics/mxsRecentResults.h"
#include "kinematics/mxsVectorTests.h"

class mtkKinematicsReader;
class utlInfoOutput;

class mxsProc5axis {
 public:
  utlSafePointer<mtkKinematicChain> chain;
  utlSafePointer<mtkKinematicsReader> reader;
  matVector3D firstAxis;          // u1 when recorded
  matVector3D secondAxis;         // u2 then
  matVector3D tool;               // t then
  matVector3D halfTurnAxis;       // r: a half-turn about it carries u1 onto z (zero: none needed)
  matVector3D zAxis;              // u1 in the turned frame
  matVector3D secondAxisRotated;  // U, u2 in the turned frame
  matVector3D toolRotated;        // T, t in the turned frame
  matVector3D singularRotated;    // w, the singular direction in the turned frame
  matVector3D singularDirection;  // S, the singular direction
  double singularAngle = 0.0;     // a second-axis value that puts the tool on S
  double period = 0.0;            // π or 2π: the period of those second-axis values
  std::int32_t hasSingular = 0;
  std::int32_t needsInit = 1;
  utlSafePointer<utlInfoOutput> messages;
  std::int32_t firstIndex = -1;  // the free rotary records, −1 until found
  std::int32_t secondIndex = -1;

  mxsProc5axis(mtkKinematicChain* machine, mtkKinematicsReader* definitionReader);
  virtual ~mxsProc5axis() = default;
  mxsProc5axis(const mxsProc5axis&) = delete;
  mxsProc5axis& operator=(const mxsProc5axis&) = delete;

  // The geometry forgotten (hasSingular stays until the next recording).
  void Reset();
  void RequestInit() { needsInit = 1; }

  // Records the machine: 0 when an axis, or the tool, is zero, or when the
  // axes or the second axis and the tool are parallel. A stored recording is
  // kept when u1, u2 or t equals its stored value.
  virtual int Init(const matVector3D& u1, const matVector3D& u2, const matVector3D& t);
  // Whether the second axis moving from a to b meets the requirement:
  // +1 it must not reach or cross a singular value, −1 it must, 0 anything.
  virtual int CheckSingularCrossing(double a, double b, const int* requirement) const;

  // The two solutions of an aim given in the turned frame: 1 solved, 0 out
  // of reach, 2 the first angle cannot be decided.
  int Solve(const matVector3D& aim, double& a11, double& a21, double& a12, double& a22) const;
  // The two solutions of a unit aim off the singular direction; an aim just
  // outside the reachable band is taken onto its edge. v and w become the
  // tool directions of the two solutions. 0 when out of reach; an
  // undecidable first angle is reported (239) and raised.
  int SolveRegularPosition(matVector3D& v, matVector3D& w, double& a11, double& a21, double& a12, double& a22);
  // R(u1, a1)·R(u2, a2)·t.
  matVector3D ToolDirection(double a1, double a2) const;
  int IsSingularAt(double a2) const;
  // Whether v lies along S (which ≠ 0) or along w (which = 0).
  int IsOnSingular(const matVector3D& v, int which) const;
  // 2 with v set onto ±S and a2 the second-axis value for it; 0 when v is
  // not along S.
  int SnapToSingular(matVector3D& v, double& a2) const;
  // 2 when the tool, turning on the shorter great circle from a to b, passes
  // the singular direction; 1 otherwise.
  int PassesThroughSingular(const matVector3D& a, const matVector3D& b) const;
  // The first-axis value, near the record's value and within its limits,
  // that stands the second axis square to d's projection on the plane
  // normal to the first axis; 0 when none fits.
  double FirstAxisAtSingularity(const matVector3D& d, const mtkJointCoord& record) const;

  // The engine's entry (the multi-axis processor's result codes): the two
  // free rotary records of A turned so that the tool points to `aim`, from
  // `start`. C holds the rotary coordinates of the processor's start set,
  // used when the reference position holds rotary values.
  int Calculate(const matVector3D& aim, mtkPosition& start, const mtkInternalCoordSet& a, mtkInternalCoordSet& c,
                mtkPosition& out, int referenceHasRotary, const std::int32_t* rapid, int check);

  // Steps of Calculate.
  static int FindRotaryPair(std::int32_t& first, std::int32_t& second, const mtkInternalCoordSet& a);
  static void SetResult(mtkPosition& out, const matVector3D& v, const mtkInternalCoordSet* set, std::int32_t singular);
  // Takes one of two solutions by their statuses (2 within the limits, 4
  // needs no subdivision, others unusable), travel, margin to the limits
  // and positive travel: 1 or 2, 0 when neither is usable. The status of
  // the one taken ends in status1.
  // The status of one solution (2, 4 or 5), each value brought near its
  // working value, or one turn towards its limits where the move allows.
  // A value beyond its limits makes the solution so, whatever the other needs.
  static int SolutionStatus(double& first, double& second, const mtkJointCoord& working1, const mtkJointCoord& working2,
                            bool rapid, bool startSingular);
  static int ChooseSolution(int& status1, int& status2, double a11, double a21, double a12, double a22, double current1,
                            double current2, mtkJointCoord& out1, mtkJointCoord& out2);

 private:
  // Angles to S by second-axis value, as the parts they are told from, for
  // the recording they were measured with: the axes, the tool and S.
  struct AnglesToSingular {
    matVector3D first, second, tool, singular;
    mxsRecentResults<mxsExactNumber, matAngleParts, 8> byValue;
  };
  // A member axis made a unit vector for the value it was last made from:
  // the members are public, and a changed one is made afresh.
  class PreparedAxis {
   public:
    const matTurnAxis& For(const matVector3D& axis) {
      if (!matIsIdentical(axis, source_)) {
        source_ = axis;
        turn_ = matTurnAxis(axis);
        noTurn_ = turn_.TurnBy(matTurnAngle(0.0));
      }
      return turn_;
    }
    // The turn by 0 about that axis, which measuring at a second-axis value takes.
    const matTurn& NoTurnFor(const matVector3D& axis) {
      For(axis);
      return noTurn_;
    }

   private:
    matVector3D source_;
    matTurnAxis turn_;
    matTurn noTurn_;
  };
  // The tool turned about the second axis by a value, for the recording it
  // was turned with.
  struct TurnedTool {
    double a2 = 0.0;
    matVector3D second, tool;
    bool IsIdenticalTo(const TurnedTool& o) const {
      return matIsIdentical(a2, o.a2) && matIsIdentical(second, o.second) && matIsIdentical(tool, o.tool);
    }
  };
  // The turns of the engine's steps: the recording's axes, the angles of
  // the latest solutions (a solution and its tool direction turn by the
  // same first angle) and the tool turned to their second angles (a
  // solution's tool direction and its test against S turn it alike).
  struct Turns {
    PreparedAxis first, second, halfTurn, z;
    mxsRecentResults<mxsExactNumber, matTurnAngle, 4> angles;
    mxsRecentResults<TurnedTool, matVector3D, 2> turnedTools;
    matVector3D planarFrom;  // U, whose plane direction the first angles are measured from
    mxsPlanarDirection planar;
  };
  const matTurnAngle Angle(double angle) const;
  // R(u2, a2)·t.
  matVector3D TurnToolBySecond(double a2) const;
  // The first angle of a second-axis direction (x, y) in the turned frame.
  double FirstAngleOf(double x, double y) const;
  mutable Turns turns_;
  // Calculate's working copies of the two free rotary records.
  mtkJointCoord working_[2];

  [[noreturn]] void Fail(int number, const char16_t* format, const char16_t* argument = nullptr) const;
  // The angles from ToolDirection(0, a2) to S for the recording as it now
  // stands. CheckSingularCrossing asks for the same second-axis values again
  // within a move and from one move to the next.
  AnglesToSingular& KnownAnglesToSingular() const;
  bool IsSingularAt(AnglesToSingular& known, double a2) const;
  mutable AnglesToSingular anglesToSingular_;
  // The working copy of A's record k, out's record k, C's value when the
  // reference holds rotary values, and joint k's axis.
  matVector3D PrepareAxis(int k, const mtkInternalCoordSet& a, mtkJointCoord& working, int referenceHasRotary,
                          mtkInternalCoordSet& c, double& referenceValue) const;
};
