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
