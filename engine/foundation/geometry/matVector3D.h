#pragma once
// A 3-D vector or point of doubles, the value type of all engine and
// transformer geometry. Angles are radians.
//
// This class is part of the memory the engine shares with the multi-axis
// transformer (see mtkKinematicChain.h): both libraries compile this one
// definition, so its members and their order are fixed.
#include <cmath>

#include "engine/foundation/geometry/matNumericFloors.h"

// The "angle" of a degenerate direction: 2π, a value no real angle takes.
inline constexpr double matUndefinedAngle = 6.283185307179586;

class matVector3D {
 public:
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;

  matVector3D() = default;
  matVector3D(double xValue, double yValue, double zValue) : x(xValue), y(yValue), z(zValue) {}
  matVector3D(const matVector3D&) = default;
  matVector3D& operator=(const matVector3D&) = default;
  virtual ~matVector3D() = default;

  double Dot(const matVector3D& o) const { return x * o.x + y * o.y + z * o.z; }
  // this × o.
  matVector3D Cross(const matVector3D& o) const {
    return matVector3D(y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x);
  }
  double SquaredLength() const { return x * x + y * y + z * z; }
  double Length() const { return std::sqrt(SquaredLength()); }

  // Divides by the length when it is at least 1e-12; a shorter vector stays
  // as it is.
  void Normalize() {
    const double length = Length();
    if (length >= matZeroTolerance) {
      x /= length;
      y /= length;
      z /= length;
    }
  }
  // True when each component lies within the tolerance of zero (inclusive).
  bool IsZero(double tolerance) const {
    return std::fabs(x) <= tolerance && std::fabs(y) <= tolerance && std::fabs(z) <= tolerance;
  }
  // The angle between the two directions in [0, π]; matUndefinedAngle when
  // either squared length is below 1e-14, so a degenerate vector is neither
  // parallel nor opposite to anything.
  double AngleTo(const matVector3D& other) const {
    constexpr double kDegenerate = 1e-14;  // squared length
    if (SquaredLength() < kDegenerate) return matUndefinedAngle;
    if (other.SquaredLength() < kDegenerate) return matUndefinedAngle;
    return std::atan2(Cross(other).Length(), Dot(other));
  }
  // This vector turned by `angle` (right-handed) about `axis` through the
  // origin; unchanged when the axis is zero within 1e-12.
  matVector3D RotateAroundAxis(const matVector3D& axis, double angle) const;

  void SetZero() { x = y = z = 0.0; }
  // x, y, z for 0, 1, 2; x for any other index.
  double& Component(int index) { return index == 1 ? y : index == 2 ? z : x; }
  double Component(int index) const { return index == 1 ? y : index == 2 ? z : x; }

  friend matVector3D operator+(const matVector3D& a, const matVector3D& b) {
    return matVector3D(a.x + b.x, a.y + b.y, a.z + b.z);
  }
  friend matVector3D operator-(const matVector3D& a, const matVector3D& b) {
    return matVector3D(a.x - b.x, a.y - b.y, a.z - b.z);
  }
  friend matVector3D operator*(double s, const matVector3D& v) { return matVector3D(s * v.x, s * v.y, s * v.z); }
  friend matVector3D operator*(const matVector3D& v, double s) { return matVector3D(v.x * s, v.y * s, v.z * s); }
  // No guard against 0.
  friend matVector3D operator/(const matVector3D& v, double s) { return matVector3D(v.x / s, v.y / s, v.z / s); }
  // Exact comparison, component by component.
  friend bool operator==(const matVector3D& a, const matVector3D& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
};

// What AngleTo works out before its arctangent: enough to place the angle
// against a small tolerance without it, and Angle() gives AngleTo's value.
struct matAngleParts {
  double crossSquared = 0.0;  // |a × b|²
  double dot = 0.0;           // a · b
  bool degenerate = true;     // either squared length below AngleTo's 1e-14

  matAngleParts() = default;
  matAngleParts(const matVector3D& a, const matVector3D& b)
      : crossSquared(a.Cross(b).SquaredLength()),
        dot(a.Dot(b)),
        degenerate(a.SquaredLength() < 1e-14 || b.SquaredLength() < 1e-14) {}
  double Angle() const { return degenerate ? matUndefinedAngle : std::atan2(std::sqrt(crossSquared), dot); }

  // Without the arctangent: whether the angle lies certainly within `limit`
  // of 0 or of π (of π when the dot is negative), or certainly farther than
  // `limit` from both. With t = |a × b| / |a · b|, the tangent of the angle
  // from the nearer of 0 and π: t < limit/2 puts that angle below limit/2,
  // t > 2·limit above 1.9·limit (for a limit up to 0.1). The factor two
  // leaves room for the rounding of the parts, of the arctangent and, from
  // a limit of 1e-12 up, of π − angle. Both answer false where only the
  // arctangent can tell, and for a limit outside [1e-12, 0.1] or anything
  // not a number.
  bool IsSurelyWithin(double limit) const {
    return IsDecidable(limit) && !degenerate && crossSquared < 0.25 * (limit * limit * dot * dot);
  }
  bool IsSurelyBeyond(double limit) const {
    return IsDecidable(limit) && crossSquared > 4.0 * (limit * limit * dot * dot);
  }

 private:
  static bool IsDecidable(double limit) { return limit >= 1e-12 && limit <= 0.1; }
};

// The sine and cosine of a turn, worked out once for a turn applied to
// several vectors.
struct matTurnAngle {
  double s = 0.0, c = 1.0, t = 0.0;  // sine, cosine, 1 − cosine

  matTurnAngle() = default;  // no turn
  // glibc's sincos gives sin's and cos's values in one call.
  explicit matTurnAngle(double angle) {
    ::sincos(angle, &s, &c);
    t = 1.0 - c;
  }
};

// A turn about a unit axis as RotateAroundAxis applies it: its matrix worked
// out once, for a turn applied to several vectors.
class matTurn {
 public:
  matTurn() = default;  // none: Apply gives its vector back, as a zero axis does
  matTurn(const matVector3D& n, const matTurnAngle& a) : none_(false) {
    const double s = a.s, c = a.c, t = a.t;
    m_[0] = c + t * n.x * n.x;
    m_[1] = t * n.x * n.y - s * n.z;
    m_[2] = t * n.x * n.z + s * n.y;
    m_[3] = t * n.x * n.y + s * n.z;
    m_[4] = c + t * n.y * n.y;
    m_[5] = t * n.y * n.z - s * n.x;
    m_[6] = t * n.x * n.z - s * n.y;
    m_[7] = t * n.y * n.z + s * n.x;
    m_[8] = c + t * n.z * n.z;
  }

  matVector3D Apply(const matVector3D& v) const {
    if (none_) return v;
    return matVector3D(m_[0] * v.x + m_[1] * v.y + m_[2] * v.z, m_[3] * v.x + m_[4] * v.y + m_[5] * v.z,
                       m_[6] * v.x + m_[7] * v.y + m_[8] * v.z);
  }

 private:
  double m_[9] = {};
  bool none_ = true;
};

// The axis of RotateAroundAxis made a unit vector once, for an axis that
// turns many vectors: Turn gives RotateAroundAxis's result bit for bit
// without normalising the axis again.
class matTurnAxis {
 public:
  matTurnAxis() = default;  // a zero axis: turns nothing
  explicit matTurnAxis(const matVector3D& axis) : unit_(axis), zero_(axis.IsZero(matZeroTolerance)) {
    if (!zero_) unit_.Normalize();
  }

  matTurn TurnBy(const matTurnAngle& angle) const { return zero_ ? matTurn() : matTurn(unit_, angle); }
  matVector3D Turn(const matVector3D& v, double angle) const {
    return zero_ ? v : TurnBy(matTurnAngle(angle)).Apply(v);
  }
  matVector3D Turn(const matVector3D& v, const matTurnAngle& angle) const { return TurnBy(angle).Apply(v); }

 private:
  matVector3D unit_;
  bool zero_ = true;
};

inline matVector3D matVector3D::RotateAroundAxis(const matVector3D& axis, double angle) const {
  return matTurnAxis(axis).Turn(*this, angle);
}
