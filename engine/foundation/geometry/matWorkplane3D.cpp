/*
 * Converts points and directions between parent and workplane coordinates and reads Euler angles
 * off the axes. Points take the origin into account, directions only the axes. The way out uses
 * the transpose as the inverse of the axes matrix, so a round trip returns its input only for
 * orthonormal axes.
 */
#include "engine/foundation/geometry/matWorkplane3D.h"

#include <cmath>
#include <utility>

matVector3D matWorkplane3D::PointToLocal(const matVector3D& p) const {
  const bool zeroOrigin = origin.IsZero(matZeroTolerance);
  if (axes.IsIdentity()) return zeroOrigin ? p : p - origin;
  // The origin comes off before the turn, and PointFromLocal adds it after turning back. With the
  // origin (10, 0, 0) and X = (0, 1, 0), the point (10, 1, 0) becomes (0, 1, 0) and then (1, 0,
  // 0).
  return zeroOrigin ? axes * p : axes * (p - origin);
}

matVector3D matWorkplane3D::PointFromLocal(const matVector3D& q) const {
  const bool zeroOrigin = origin.IsZero(matZeroTolerance);
  if (axes.IsIdentity()) return zeroOrigin ? q : q + origin;
  return zeroOrigin ? axes.Transpose() * q : axes.Transpose() * q + origin;
}

matVector3D matWorkplane3D::VectorToLocal(const matVector3D& v) const { return axes.IsIdentity() ? v : axes * v; }

matVector3D matWorkplane3D::VectorFromLocal(const matVector3D& v) const {
  return axes.IsIdentity() ? v : axes.Transpose() * v;
}

// Ken Shoemake's Euler angle extraction (Graphics Gems IV), applied to the
// rotation R = axesᵀ whose columns are the workplane's axes.
matVector3D matWorkplane3D::GetAngles(int order) const {
  // All bits of -1 are set, so undecoded it would read as a rotating, repeated, odd order.
  if (order == -1) order = 0;
  const bool rotatingFrame = (order & 1) != 0;
  const bool repetition = (order & 2) != 0;
  const int parity = (order >> 2) & 1;
  static constexpr int kSafe[4] = {0, 1, 2, 0};
  // The fourth entry is needed because i + 1 reaches 3 when the first axis is Z. Parity swaps j
  // and k: order 0 gives 0, 1, 2 and order 4 gives 0, 2, 1.
  static constexpr int kNext[4] = {1, 2, 0, 1};
  const int i = kSafe[(order >> 3) & 3];
  const int j = kNext[i + parity];
  const int k = kNext[i + 1 - parity];
  // R[a][b] = axes[b][a].
  auto R = [this](int row, int column) { return axes.At(column, row); };

  constexpr double kEpsilon = 1.9073486328125e-06;  // 16 × the single-precision epsilon
  double x, y, z;
  if (repetition) {
    const double s = std::sqrt(R(i, j) * R(i, j) + R(i, k) * R(i, k));
    if (s > kEpsilon) {
      x = std::atan2(R(i, j), R(i, k));
      y = std::atan2(s, R(i, i));
      z = std::atan2(R(j, i), -R(k, i));
    } else {
      // With s near 0 the first and last turns share one axis and only their combination is known,
      // so z is set to 0 and x takes it all: X, Y, X angles of 0.3, 0, 0.5 come back as 0.8, 0, 0.
      x = std::atan2(-R(j, k), R(j, j));
      y = std::atan2(s, R(i, i));
      z = 0.0;
    }
  } else {
    // This root is never negative, which keeps the middle angle within [-π/2, π/2].
    const double c = std::sqrt(R(i, i) * R(i, i) + R(j, i) * R(j, i));
    if (c > kEpsilon) {
      x = std::atan2(R(k, j), R(k, k));
      y = std::atan2(-R(k, i), c);
      z = std::atan2(R(j, i), R(i, i));
    } else {
      x = std::atan2(-R(j, k), R(j, j));
      y = std::atan2(-R(k, i), c);
      z = 0.0;
    }
  }
  if (parity != 0) {
    x = -x;
    y = -y;
    z = -z;
  }
  // The swap comes last, so on rotating axes the angle zeroed in the degenerate branches ends up
  // in x.
  if (rotatingFrame) std::swap(x, z);
  return matVector3D(x, y, z);
}
