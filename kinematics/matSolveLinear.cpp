/*
 * Solves two equations by Cramer's rule, and three by eliminating one unknown and solving the two
 * that remain. matSolveLinear3 is simply a Prepare followed by a Solve; keeping the solver saves
 * repeating the work on the directions. Prepare has to come first, as Solve on a fresh solver
 * returns 0.
 */
#include "kinematics/matSolveLinear.h"

#include <cmath>

#include "engine/foundation/geometry/matNumericFloors.h"

namespace {

bool IsOne(double value) { return std::fabs(std::fabs(value) - 1.0) < matZeroTolerance; }
bool IsZero(double value) { return std::fabs(value) < matZeroTolerance; }

// u, v and w along x, y and z (either way round): the system is solved by
// reading off.
bool AreAxisAligned(const matVector3D& u, const matVector3D& v, const matVector3D& w) {
  // All nine components count: (1, 1, 0) has a 1 in the right place but is no axis.
  return IsOne(u.x) && IsOne(v.y) && IsOne(w.z) && IsZero(u.y) && IsZero(u.z) && IsZero(v.x) && IsZero(v.z) &&
         IsZero(w.x) && IsZero(w.y);
}

// One row of the system: α·u + β·v + γ·w = b along one coordinate.
struct Row {
  double u, v, w, b;
};

Row RowOf(int i, const matVector3D& u, const matVector3D& v, const matVector3D& w, const matVector3D& b) {
  return {u.Component(i), v.Component(i), w.Component(i), b.Component(i)};
}

}  // namespace

int matSolveLinear2(double p, double q, double r, double s, double t, double w, double& u, double& v) {
  // For 2u + v = 5 and u + 3v = 10 the determinant is 5, u = (15 − 10) / 5 = 1 and v = (20 − 5) /
  // 5 = 3.
  const double det = p * t - q * s;
  if (std::fabs(det) < matZeroTolerance) {
    u = v = 0.0;
    return 0;
  }
  u = (r * t - q * w) / det;
  v = (p * w - r * s) / det;
  return 1;
}

int matSolveLinear3(const matVector3D& u, const matVector3D& v, const matVector3D& w, const matVector3D& b,
                    matVector3D& out) {
  matLinear3Solver solver;
  solver.Prepare(u, v, w);
  return solver.Solve(b, out);
}

void matLinear3Solver::Prepare(const matVector3D& u, const matVector3D& v, const matVector3D& w) {
  aligned_ = AreAxisAligned(u, v, w);
  solvable_ = true;
  if (aligned_) {
    // The entries are 1 or −1 within the tolerance, so Solve can multiply by them where the
    // equations call for a division.
    diagonal_ = matVector3D(u.x, v.y, w.z);
    return;
  }
  // Takes the first coordinate in which u is not near zero, which need not be its largest.
  pivotIndex_ = 0;
  while (pivotIndex_ < 3 && std::fabs(u.Component(pivotIndex_)) < matZeroTolerance) ++pivotIndex_;
  if (pivotIndex_ == 3) {
    solvable_ = false;
    return;
  }
  const Row pivot = RowOf(pivotIndex_, u, v, w, matVector3D());
  pivotU_ = pivot.u;
  pivotV_ = pivot.v;
  pivotW_ = pivot.w;
  // Reduced() without the right-hand side, which Solve reduces alike.
  const auto reduce = [&](int index) {
    const Row row = RowOf(index, u, v, w, matVector3D());
    ReducedRow out;
    out.index = index;
    out.reduced = !(std::fabs(row.u) < matZeroTolerance);
    // A row without a u term already belongs to the smaller system, and the factor below would
    // divide by nearly zero.
    if (!out.reduced) {
      out.v = row.v;
      out.w = row.w;
      return out;
    }
    // Scales the row's u term to the pivot's so that subtraction cancels it: pivot row (2, 1, 0)
    // and row (4, 6, 2) give k = 0.5, v = 2, w = 1.
    out.k = pivot.u / row.u;
    out.v = row.v * out.k - pivot.v;
    out.w = row.w * out.k - pivot.w;
    return out;
  };
  // The two rows other than the pivot, in ascending order: 1 and 2, 0 and 2, or 0 and 1.
  first_ = reduce(pivotIndex_ == 0 ? 1 : 0);
  second_ = reduce(pivotIndex_ == 2 ? 1 : 2);
  // matSolveLinear2's determinant of the reduced rows.
  determinant_ = first_.v * second_.w - first_.w * second_.v;
  if (std::fabs(determinant_) < matZeroTolerance) solvable_ = false;
}

int matLinear3Solver::Solve(const matVector3D& b, matVector3D& out) const {
  if (aligned_) {
    out = matVector3D(b.x * diagonal_.x, b.y * diagonal_.y, b.z * diagonal_.z);
    return 1;
  }
  if (!solvable_) return 0;
  const double pivotB = b.Component(pivotIndex_);
  const auto reducedB = [&](const ReducedRow& row) {
    const double rowB = b.Component(row.index);
    return row.reduced ? rowB * row.k - pivotB : rowB;
  };
  const double r = reducedB(first_), s = reducedB(second_);
  // matSolveLinear2 with p, q = first_.v, first_.w and s, t = second_.v, second_.w.
  const double beta = (r * second_.w - first_.w * s) / determinant_;
  const double gamma = (first_.v * s - r * second_.v) / determinant_;
  // Puts beta and gamma back into the pivot row to get the first unknown.
  out = matVector3D((pivotB - pivotV_ * beta - pivotW_ * gamma) / pivotU_, beta, gamma);
  return 1;
}
