#pragma once
// Small linear systems: a displacement expressed in the directions of three
// linear axes, and the 2×2 systems that reduces to.
#include "engine/foundation/geometry/matVector3D.h"

// p·u + q·v = r and s·u + t·v = w by Cramer's rule. Returns 1; with a
// determinant below 1e-12 in magnitude both unknowns become 0 and it
// returns 0.
int matSolveLinear2(double p, double q, double r, double s, double t, double w, double& u, double& v);

// out = (α, β, γ) with α·u + β·v + γ·w = b. Returns 1, or 0 when u is zero
// or the reduced 2×2 system is singular (out is then not to be used).
int matSolveLinear3(const matVector3D& u, const matVector3D& v, const matVector3D& w, const matVector3D& b,
                    matVector3D& out);

// matSolveLinear3 for one set of directions and many right-hand sides: the
// pivot, the reduction factors and the determinant, which depend on the
// directions alone, are worked out once; every right-hand side then takes
// the same operations as in matSolveLinear3, so the same bits come out.
class matLinear3Solver {
 public:
  void Prepare(const matVector3D& u, const matVector3D& v, const matVector3D& w);
  // As matSolveLinear3 with the prepared directions and `b`.
  int Solve(const matVector3D& b, matVector3D& out) const;
  // Whether Solve succeeds; it depends on the directions alone.
  bool Solvable() const { return solvable_; }

 private:
  // One of the two rows reduced by the pivot row: its coefficients, and the
  // factor its right-hand side is multiplied by before the pivot's is
  // subtracted (none when the row had no u term).
  struct ReducedRow {
    int index = 0;
    bool reduced = false;
    double k = 0.0, v = 0.0, w = 0.0;
  };
  bool solvable_ = false;
  bool aligned_ = false;
  int pivotIndex_ = 0;
  double pivotU_ = 0.0, pivotV_ = 0.0, pivotW_ = 0.0;
  ReducedRow first_, second_;
  double determinant_ = 0.0;
  matVector3D diagonal_;  // u.x, v.y and w.z of axis-aligned directions
};
