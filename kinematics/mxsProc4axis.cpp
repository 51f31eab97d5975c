/*
 * Turns an aim direction into a value of one rotary axis, treating the directions that axis can
 * give the tool as a cone around it. The cone is recorded on first need from the chain's pose,
 * then reused by both the move calculation and the arc search while needsInit is zero. After the
 * other axes move, a new recording must therefore be requested first.
 */
#include "kinematics/mxsProc4axis.h"

#include <cmath>
#include <numbers>

#include "engine/foundation/geometry/matNumericFloors.h"
#include "engine/foundation/util/utlInfoOutput.h"
#include "engine/foundation/util/utlReportedError.h"
#include "kinematics/matGlobalTolerances.h"
#include "kinematics/matTrigEquationSolver.h"
#include "kinematics/mxsProcessorResults.h"
#include "kinematics/mxsVectorTests.h"

namespace {

constexpr std::int32_t kTwoRotaryAxes = 5;  // the chain's kinematic type from two rotary axes on

}  // namespace

int mxsLastRotaryRecord(const mtkInternalCoordSet& set) {
  for (int i = mtkInternalCoordSet::kSize - 1; i >= 0; --i)
    if (set[i].type == mtkJointRotary) return i;
  return -1;
}

bool mxsTryWrapIntoLimits(const mtkJointCoord& record, double& v) {
  // The trial runs on a copy, so a failed wrap cannot disturb v.
  double wrapped = v;
  if (record.WrapIntoLimits(wrapped) == 0) return false;
  v = wrapped;
  return true;
}

void mxsProc4axis::Reset() {
  axis = tool0 = perpendicular = axial = matVector3D();
  baseValue = coneAngle = 0.0;
  needsInit = 1;
}

int mxsProc4axis::Init(const matVector3D& axisDirection, const matVector3D& tool, double base) {
  axis = axisDirection;
  tool0 = tool;
  // Both failure returns leave needsInit as it was, though axis and tool0 are already overwritten;
  // the callers here come in with it set, so the next call records again.
  if (mxsIsParallelStrict(axis, tool)) return 0;
  coneAngle = tool.AngleTo(axis);
  const double c = std::cos(coneAngle);
  if (matGlobalTolerances().IsParallel(tool, axis)) return 0;
  // Splitting by the cosine needs unit vectors: a tool 30 degrees from z gives an axial part of
  // 0.866 and a perpendicular part 0.5 long.
  axial = axis * c;
  perpendicular = tool - axial;
  needsInit = 0;
  baseValue = base;
  return 1;
}

int mxsProc4axis::Solve(const matVector3D& aim, double& angle) const {
  const double a = axis.AngleTo(aim);
  if (matGlobalTolerances().RoundToAngular(a - coneAngle) != 0.0) return 0;
  const matVector3D p = aim - axial;
  angle = p.AngleTo(perpendicular);
  // AngleTo is unsigned, so the triple product supplies the side: about z, from x to -y measures
  // 90 and becomes -90.
  if (mxsTripleProduct(axis, perpendicular, p) < 0.0) angle = -angle;
  return 1;
}

void mxsProc4axis::FailInit() const {
  if (messages) {
    if (chain->kinematicType >= kTwoRotaryAxes)
      messages->Error(1, 235,
                      u"Can't initialise %1 calculation engine for reduced result kinematics for the current machine "
                      u"state as axes is locked.",
                      u"4-axis");
    else
      messages->Error(1, 207, u"Can't initialise %1 calculation engine. Machine kinematics is configured incorrectly",
                      u"4-axis");
  }
  // Thrown even without a message sink; Calculate relies on this before it dereferences the joint.
  throw utlReportedError();
}

int mxsProc4axis::Calculate(const matVector3D& aim, const matVector3D& startVector, const mtkInternalCoordSet& free,
                            mtkPosition& out, const std::int32_t* rapid) {
  const matVector3D v = chain->GetToolVector();
  if (!matGlobalTolerances().IsSameDirection(v, startVector)) return mxsUnsolved;

  // Answered before the cone is needed, so an unchanged direction succeeds even where the tool
  // lies along the axis.
  if (mxsIsEqualVector(aim, startVector)) {
    out.coords.Merge(free);
    out.space.vector = aim;
    out.singular = out.computed = 0;
    return mxsSolved;
  }

  const int index = mxsLastRotaryRecord(free);
  const utlSafePointer<mtkJoint> joint = chain->JointAt(index);
  if (index < 0 || !joint) FailInit();
  const mtkJointCoord& record = free[index];
  if (needsInit != 0) {
    chain->UpdateJointFrames();  // the axis is the joint's world direction
    if (Init(joint->world.vector, v, record.value) == 0) FailInit();
  }

  double angle = 0.0;
  if (Solve(aim, angle) == 0) return mxsUnsolved;
  out.space.vector = aim;
  double value = baseValue + angle;

  int result = mxsSolved;
  if (record.NormalizeNear(value, record.value) == 0) {
    result = mxsBeyondLimits;
    // A null rapid counts as a feed move. With limits -100 to 300 and the axis at 280, an aim at
    // 320 becomes -40 on a feed move; a rapid one keeps 320 and reports it beyond the limits.
    if (!(rapid && (*rapid != 0)) && mxsTryWrapIntoLimits(record, value)) result = mxsSolvedUnlinearized;
  }
  out.coords[index].SetValue(value);
  out.singular = out.computed = 0;
  return result;
}

double mxsProc4axis::ReachableOnArc(const matVector3D& a, const mtkInternalCoordSet& coordinates, const matVector3D& b,
                                    double t0, matVector3D& direction) {
  // With a cone already recorded, coordinates is not read; otherwise the chain is moved to it and
  // left there.
  if (needsInit != 0) {
    chain->SetCoordinates(coordinates, mtkKinematicChain::kAllAxes);
    const matVector3D v = chain->GetToolVector();
    chain->UpdateJointFrames();
    const int index = mxsLastRotaryRecord(coordinates);
    const utlSafePointer<mtkJoint> joint = chain->JointAt(index);
    const matVector3D freeAxis = joint && index >= 0 ? joint->world.vector : matVector3D();
    const double value = index >= 0 ? coordinates[index].value : 0.0;
    if (Init(freeAxis, v, value) == 0) {
      direction = matGlobalTolerances().IsSameDirection(v, freeAxis) ? freeAxis : freeAxis * -1.0;
      return kParallelToAxis;
    }
  }

  matVector3D n = a.Cross(b);
  n.Normalize();
  const matVector3D z(0, 0, 1);
  // This half-turn lays the arc's plane on z = 0, and being its own inverse it also brings the
  // candidates back.
  const matVector3D r = mxsHalfTurnOnto(n, z);
  const matVector3D w = axis.RotateAroundAxis(r, std::numbers::pi);
  const double c = std::cos(coneAngle);

  // Here the equation below would read 0 = c, true only for a tool square to the axis; the whole
  // arc is then reachable and t0 itself is returned.
  if (std::fabs(w.x) < matZeroTolerance && std::fabs(w.y) < matZeroTolerance) {
    // The axis is normal to the plane of a and b.
    if (std::fabs(c) >= matZeroTolerance) return kNotOnArc;
    direction = a + t0 * (b - a);  // the tool sweeps that plane
    direction.Normalize();
    return t0;
  }

  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  // Unit directions (x, y, 0) at the cone angle to w: for a 30 degree cone about z and an arc from
  // z to x, y = 0.866 and x = ±0.5, of which one lies a third along the arc.
  const int roots = matTrigEquationSolver().Solve(w.x, w.y, c, 1.0, x1, y1, x2, y2);
  if (roots == matTrigEquationSolver::kNoSolution) return kNotOnArc;
  const matVector3D candidates[2] = {matVector3D(x1, y1, 0).RotateAroundAxis(r, std::numbers::pi),
                                     matVector3D(x2, y2, 0).RotateAroundAxis(r, std::numbers::pi)};
  const int count = roots == matTrigEquationSolver::kTwoSolutions ? 2 : 1;

  int taken = -1;
  double fraction = 0.0;
  for (int k = 0; k < count; ++k) {
    double t = 0.0;
    if (mxsArcFraction(a, b, candidates[k], t) == 0) continue;
    // On a tie the earlier candidate stays.
    if (taken < 0 || std::fabs(t - t0) < std::fabs(fraction - t0)) {
      taken = k;
      fraction = t;
    }
  }
  if (taken < 0) return kNotOnArc;
  direction = candidates[taken];
  return fraction;
}
