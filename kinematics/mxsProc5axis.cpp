// The 5-axis engine's geometry: recording the machine, the two solutions of
// an aim, and the tests about the singular direction.
#include "kinematics/mxsProc5axis.h"

#include <cmath>
#include <numbers>

#include "engine/foundation/geometry/matIdentical.h"
#include "engine/foundation/geometry/matNumericFloors.h"
#include "engine/foundation/util/utlInfoOutput.h"
#include "engine/foundation/util/utlReportedError.h"
#include "kinematics/matGlobalTolerances.h"
#include "kinematics/matTrigEquationSolver.h"
#include "kinematics/mxsVectorTests.h"

namespace {

constexpr double kPi = std::numbers::pi;
// A period up to this is a half-turn: S and −S are both singular.
constexpr double kHalfTurnPeriod = 3.141592663589793;

bool IsZeroVector(const matVector3D& v) { return v.IsZero(matZeroTolerance); }

// How near the singular direction a tool direction counts as on it. Snapped
// there, the machine writes the singular pose in place of the asked one, so
// the nearness is that of a direction the rotary words cannot tell apart
// (well within a thousandth of a degree), not the tolerance of the cut: a
// toolpath that passes farther from it is followed, the first axis turning.
constexpr double kOnSingular = 1e-6;

bool IsOnSingularDirection(const matAngleParts& parts) {
  if (parts.IsSurelyBeyond(kOnSingular)) return false;
  if (parts.IsSurelyWithin(kOnSingular)) return true;
  const double angle = parts.Angle();
  return angle < kOnSingular || std::fabs(kPi - angle) < kOnSingular;
}

bool IsOnSingularDirection(const matVector3D& v, const matVector3D& singular) {
  return IsOnSingularDirection(matAngleParts(v, singular));
}

const matTurnAngle kHalfTurn(kPi);

// The solver holds no state between equations: one serves every engine.
const matTrigEquationSolver& EquationSolver() {
  static const matTrigEquationSolver solver;
  return solver;
}

// Whether the angle lies on the angular grid point of `target`.
bool OnGridPoint(double angle, double target) {
  const matTolerances& tolerances = matGlobalTolerances();
  return tolerances.RoundToAngular(angle) == tolerances.RoundToAngular(target);
}

}  // namespace

mxsProc5axis::mxsProc5axis(mtkKinematicChain* machine, mtkKinematicsReader* definitionReader)
    : chain(machine), reader(definitionReader) {
  Reset();
}

void mxsProc5axis::Reset() {
  firstAxis = secondAxis = tool = halfTurnAxis = zAxis = matVector3D();
  secondAxisRotated = toolRotated = singularRotated = singularDirection = matVector3D();
  singularAngle = period = 0.0;
  needsInit = 1;
  firstIndex = secondIndex = -1;
}

int mxsProc5axis::Init(const matVector3D& u1, const matVector3D& u2, const matVector3D& t) {
  firstIndex = secondIndex = -1;
  if (IsZeroVector(u1) || IsZeroVector(u2) || IsZeroVector(t)) {
    needsInit = 1;
    return 0;
  }
  // Only a successful recording leaves its vectors stored (a failed one
  // clears them), so a match here is always with a usable recording.
  if (mxsIsEqualVector(u1, firstAxis) || mxsIsEqualVector(u2, secondAxis) || mxsIsEqualVector(t, tool)) {
    needsInit = 0;
    return 1;
  }

  Reset();
  firstAxis = u1;
  secondAxis = u2;
  tool = t;
  firstAxis.Normalize();
  secondAxis.Normalize();
  tool.Normalize();

  matTolerances& tolerances = matGlobalTolerances();
  double alpha = firstAxis.AngleTo(secondAxis);
  if (alpha > kPi / 2) alpha = kPi - alpha;
  tolerances.SetParallelFactor(2 * std::cos(alpha / 2));
  if (tolerances.IsParallel(firstAxis, secondAxis) || tolerances.IsParallel(secondAxis, tool)) {
    Reset();
    return 0;
  }

  zAxis = matVector3D(0, 0, 1);
  halfTurnAxis = mxsHalfTurnOnto(firstAxis, zAxis);
  secondAxisRotated = secondAxis.RotateAroundAxis(halfTurnAxis, kPi);
  toolRotated = tool.RotateAroundAxis(halfTurnAxis, kPi);

  period = singularAngle = 0.0;
  hasSingular = 0;
  singularRotated = singularDirection = matVector3D();
  const double s1 = zAxis.AngleTo(secondAxisRotated);
  const double s2 = secondAxisRotated.AngleTo(toolRotated);
  if (std::fabs(s1 - s2) < matZeroTolerance) {
    hasSingular = 1;
    singularRotated = matVector3D(0, 0, 1);
  } else if (std::fabs(s1 + s2 - kPi) < matZeroTolerance) {
    hasSingular = 1;
    singularRotated = matVector3D(0, 0, -1);
  } else {
    needsInit = 0;
    return 1;
  }

  period = std::fabs(s1 - kPi / 2) < matZeroTolerance ? kPi : 2 * kPi;
  singularDirection = singularRotated.RotateAroundAxis(halfTurnAxis, kPi);
  const matVector3D& u = secondAxisRotated;
  const double k = toolRotated.Dot(u);
  const matVector3D from = toolRotated - k * u, to = singularRotated - k * u;
  singularAngle = from.AngleTo(to);
  // The angle is unsigned; it turns the other way about U when the normal
  // of the two projections points against U. A whole multiple of π needs no sign.
  const double turns = std::round(matGlobalTolerances().RoundToAngular(singularAngle) / kPi);
  if (!OnGridPoint(singularAngle, turns * kPi) && OnGridPoint(u.AngleTo(from.Cross(to)), kPi))
    singularAngle = -singularAngle;
  needsInit = 0;
  return 1;
}

const matTurnAngle mxsProc5axis::Angle(double angle) const {
  return turns_.angles.Get(mxsExactNumber{angle}, [angle] { return matTurnAngle(angle); });
}

double mxsProc5axis::FirstAngleOf(double x, double y) const {
  const matVector3D& u = secondAxisRotated;
  if (!matIsIdentical(u, turns_.planarFrom)) {
    turns_.planarFrom = u;
    turns_.planar = mxsPlanarDirection(u.x, u.y);
  }
  return turns_.planar.AngleTo(x, y);
}

matVector3D mxsProc5axis::TurnToolBySecond(double a2) const {
  return turns_.turnedTools.Get(TurnedTool{a2, secondAxis, tool},
                                [&] { return turns_.second.For(secondAxis).Turn(tool, Angle(a2)); });
}

matVector3D mxsProc5axis::ToolDirection(double a1, double a2) const {
  const matVector3D turned = TurnToolBySecond(a2);
  if (matIsIdentical(a1, 0.0)) return turns_.first.NoTurnFor(firstAxis).Apply(turned);
  return turns_.first.For(firstAxis).Turn(turned, Angle(a1));
}

mxsProc5axis::AnglesToSingular& mxsProc5axis::KnownAnglesToSingular() const {
  AnglesToSingular& known = anglesToSingular_;
  if (!matIsIdentical(known.first, firstAxis) || !matIsIdentical(known.second, secondAxis) ||
      !matIsIdentical(known.tool, tool) || !matIsIdentical(known.singular, singularDirection)) {
    known.first = firstAxis;
    known.second = secondAxis;
    known.tool = tool;
    known.singular = singularDirection;
    known.byValue.Clear();
  }
  return known;
}

bool mxsProc5axis::IsSingularAt(AnglesToSingular& known, double a2) const {
  const matAngleParts parts =
      known.byValue.Get(mxsExactNumber{a2}, [&] { return matAngleParts(ToolDirection(0.0, a2), singularDirection); });
  return IsOnSingularDirection(parts);
}

int mxsProc5axis::IsSingularAt(double a2) const {
  return (hasSingular != 0) && IsSingularAt(KnownAnglesToSingular(), a2) ? 1 : 0;
}

int mxsProc5axis::IsOnSingular(const matVector3D& v, int which) const {
  if (hasSingular == 0) return 0;
  return IsOnSingularDirection(v, which != 0 ? singularDirection : singularRotated) ? 1 : 0;
}

int mxsProc5axis::SnapToSingular(matVector3D& v, double& a2) const {
  if (!IsOnSingularDirection(v, singularDirection)) return 0;
  if (v.Dot(singularDirection) > 0.0) {
    v = singularDirection;
    a2 = singularAngle;
  } else {
    v = singularDirection * -1.0;
    a2 = period + singularAngle;
  }
  return 2;
}

int mxsProc5axis::Solve(const matVector3D& aim, double& a11, double& a21, double& a12, double& a22) const {
  const matVector3D& u = secondAxisRotated;
  const double c = u.Dot(toolRotated) - aim.z * u.z;
  const double d = 1.0 - u.z * u.z;
  double x[2] = {0, 0}, y[2] = {0, 0};
  const int roots = EquationSolver().Solve(aim.x, aim.y, c, d, x[0], y[0], x[1], y[1]);
  if (roots == matTrigEquationSolver::kNoSolution) return 0;
  if (roots == matTrigEquationSolver::kUndecided) return 2;

  double* const first[2] = {&a11, &a12};
  double* const second[2] = {&a21, &a22};
  const double along = toolRotated.Dot(u);
  const matTurnAxis& turnAboutZ = turns_.z.For(zAxis);
  for (int k = 0; k < 2; ++k) {
    // V: the second axis after the first axis turned.
    const matVector3D v(x[k], y[k], u.z);
    *first[k] = FirstAngleOf(x[k], y[k]);
    const matVector3D m = turnAboutZ.Turn(toolRotated, Angle(*first[k]));
    const matVector3D p = v * along;
    const matVector3D fromP = m - p, aimFromP = aim - p;
    double angle = fromP.AngleTo(aimFromP);
    if (mxsTripleProduct(v, fromP, aimFromP) < 0.0) angle = -angle;
    *second[k] = angle;
  }
  return 1;
}

int mxsProc5axis::SolveRegularPosition(matVector3D& v, matVector3D& w, double& a11, double& a21, double& a12,
                                       double& a22) {
  matVector3D aim = turns_.halfTurn.For(halfTurnAxis).Turn(v, kHalfTurn);
  int s = Solve(aim, a11, a21, a12, a22);
  if (s == 0) {
    // Just outside the band of directions the machine reaches: its edge.
    double s2 = secondAxisRotated.AngleTo(toolRotated);
    double s1 = zAxis.AngleTo(secondAxisRotated);
    if (s2 > kPi / 2) {
      s1 = kPi - s1;
      s2 = kPi - s2;
    }
    const double lo = s1 - s2, hi = s1 + s2;
    const double phi = zAxis.AngleTo(aim);
    const matTolerances& tolerances = matGlobalTolerances();
    double target = 0.0;
    if (tolerances.RoundToAngular(lo - phi) == 0.0) target = lo;
    else if (tolerances.RoundToAngular(phi - hi) == 0.0)
      target = hi;
    else
      return 0;
    aim = zAxis.RotateAroundAxis(zAxis.Cross(aim), target);
    aim.Normalize();
    s = Solve(aim, a11, a21, a12, a22);
    if (s == 0) return 0;
  }
  if (s == 2) Fail(239, u"Failed to process a singular position - NC Program Tolerance is too accurate.");
  v = ToolDirection(a11, a21);
  w = ToolDirection(a12, a22);
  return 1;
}

double mxsProc5axis::FirstAxisAtSingularity(const matVector3D& d, const mtkJointCoord& record) const {
  const matVector3D turned = d.RotateAroundAxis(halfTurnAxis, kPi);
  if (IsZeroVector(turned)) return 0.0;
  const matVector3D p[2] = {matVector3D(turned.y, -turned.x, 0), matVector3D(-turned.y, turned.x, 0)};
  if (IsZeroVector(p[1])) return record.value;

  const double reference = record.value;
  double alpha[2];
  bool fits[2];
  for (int k = 0; k < 2; ++k) {
    double a = mxsPlanarAngle(secondAxisRotated.x, secondAxisRotated.y, p[k].x, p[k].y);
    while (a - reference > kPi) a -= 2 * kPi;
    while (a - reference <= -kPi) a += 2 * kPi;
    fits[k] = (record.NormalizeNear(a, reference) != 0) || (record.WrapIntoLimits(a) != 0);
    alpha[k] = a;
  }
  if (!fits[0] && !fits[1]) return 0.0;
  if (fits[0] != fits[1]) return fits[0] ? alpha[0] : alpha[1];
  return std::fabs(alpha[1] - reference) < std::fabs(alpha[0] - reference) ? alpha[1] : alpha[0];
}

int mxsProc5axis::PassesThroughSingular(const matVector3D& a, const matVector3D& b) const {
  if ((hasSingular == 0) || mxsIsParallelStrict(a, b)) return 1;
  matVector3D n = a.Cross(b);
  n.Normalize();
  const matVector3D& s = singularDirection;
  matVector3D p = s - n * s.Dot(n);
  if (IsZeroVector(p)) return 1;
  p.Normalize();
  // p between a and b, the cheaper test first; and S in the plane of a and b.
  if (!(a.Cross(p).Dot(p.Cross(b)) > 0.0)) return 1;
  if (!IsOnSingularDirection(p, s)) return 1;
  if (period <= kHalfTurnPeriod) return 2;
  return mxsTripleProduct(a, p, n) >= 0.0 ? 2 : 1;
}

int mxsProc5axis::CheckSingularCrossing(double a, double b, const int* requirement) const {
  const int required = requirement ? *requirement : 0;
  if ((hasSingular == 0) || required == 0) return 1;
  AnglesToSingular& known = KnownAnglesToSingular();
  if (IsSingularAt(known, a) || IsSingularAt(known, b)) return required == 1 ? 0 : 1;
  const double ka = std::floor((a - singularAngle) / period);
  const double kb = std::floor((b - singularAngle) / period);
  if (ka == kb) return required == -1 ? 0 : 1;
  return required == 1 ? 0 : 1;
}

void mxsProc5axis::Fail(int number, const char16_t* format, const char16_t* argument) const {
  if (messages) messages->Error(1, number, format, argument);
  throw utlReportedError();
}
