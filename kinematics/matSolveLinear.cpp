#include "kinematics/matSolveLinear.h"

#include <cmath>

namespace {

constexpr double kSingular = 1e-12;

bool IsOne(double value) { return std::fabs(std::fabs(value) - 1.0) < kSingular; }
bool IsZero(double value) { return std::fabs(value) < kSingular; }

// u, v and w along x, y and z (either way round): the system is solved by
// reading off.
bool AreAxisAligned(const matVector3D& u, const matVector3D& v, const matVector3D& w) {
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

// The row without its u term, by subtracting the pivot row; as it is when
// it has none.
Row Reduced(const Row& row, const Row& pivot) {
  if (std::fabs(row.u) < kSingular) return row;
  const double k = pivot.u / row.u;
  return {0.0, row.v * k - pivot.v, row.w * k - pivot.w, row.b * k - pivot.b};
}

}  // namespace

int matSolveLinear2(double p, double q, double r, double s, double t, double w, double& u, double& v) {
  const double det = p * t - q * s;
  if (std::fabs(det) < kSingular) {
    u = v = 0.0;
    return 0;
  }
  u = (r * t - q * w) / det;
  v = (p * w - r * s) / det;
  return 1;
}

int matSolveLinear3(const matVector3D& u, const matVector3D& v, const matVector3D& w, const matVector3D& b,
                    matVector3D& out) {
  if (AreAxisAligned(u, v, w)) {
    out = matVector3D(b.x * u.x, b.y * v.y, b.z * w.z);
    return 1;
  }
  int pivotIndex = 0;
  while (pivotIndex < 3 && std::fabs(u.Component(pivotIndex)) < kSingular) ++pivotIndex;
  if (pivotIndex == 3) return 0;

  const Row pivot = RowOf(pivotIndex, u, v, w, b);
  const Row first = Reduced(RowOf(pivotIndex == 0 ? 1 : 0, u, v, w, b), pivot);
  const Row second = Reduced(RowOf(pivotIndex == 2 ? 1 : 2, u, v, w, b), pivot);
  double beta = 0.0, gamma = 0.0;
  if (!matSolveLinear2(first.v, first.w, first.b, second.v, second.w, second.b, beta, gamma)) return 0;
  out = matVector3D((pivot.b - pivot.v * beta - pivot.w * gamma) / pivot.u, beta, gamma);
  return 1;
}
