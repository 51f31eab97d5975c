#pragma once
// The tolerances of multi-axis work.
//
// The transformer owns one process-wide instance and hands the engine a raw
// pointer to it (ImxsTrsLink::GetTolerancesObjectPtr); the engine reads and
// writes the fields through that pointer, so this layout is shared by both
// libraries and its field order is fixed.
//
// Two directions count as the same when the angle between them is at most
// parallelFactor·angular, and as opposite when it differs from π by less.
#include <cmath>
#include <cstdint>
#include <numbers>

#include "engine/foundation/geometry/matVector3D.h"

class matTolerances {
 public:
  double linear = 0.0;                // positional tolerance
  double angular = 0.0;               // angular tolerance, radians
  double parallelFactor = 1.0;        // factor on `angular` in the parallelism tests
  double interpolationLinear = 0.0;   // chord tolerance of linearisation; always equal to `linear`
  double interpolationAngular = 0.0;  // angular step of linearisation: `angular`, never below 0.1 degree

  // The values a library gives its instance at load: SetFromDecimals (3, 3, 1)
  // and parallelFactor 1.0, that is linear 0.001, angular 0.001 degree and
  // the two linearisation values 0.001 and 0.1 degree.
  matTolerances();
  matTolerances(const matTolerances&) = default;
  matTolerances& operator=(const matTolerances&) = default;
  virtual ~matTolerances() = default;

  // Each setter takes a candidate only when it is greater than 1e-8; a
  // smaller, equal or NaN value leaves the tolerances as they are.
  //
  // linear := interpolationLinear := min(value, 0.5).
  void SetLinear(double value);
  // angular := min(radians, 0.5 degree);
  // interpolationAngular := max(angular, 0.1 degree).
  void SetAngular(double radians);
  // The angle at which a point at distance √(a² + b²) from the centre of
  // rotation moves by the linear tolerance, asin(linear / √(a² + b²)), as by
  // SetAngular. A reach shorter than the linear tolerance, or zero, changes
  // nothing.
  void SetAngularFromReach(double a, double b);
  // SetLinear (1 / 10^linearDecimals) when linearDecimals ≥ 0;
  // SetAngular ((1 − 0.9825467074800567·inDegrees) / 10^angularDecimals) when
  // angularDecimals ≥ 0. The degree factor for inDegrees 1 is
  // 0.01745329251994332, a hair above π/180: the engine's defaults are
  // defined with it.
  void SetFromDecimals(std::int32_t linearDecimals, std::int32_t angularDecimals, std::int32_t inDegrees);

  // The transformer's form: SetLinear (1 / 10^linearExponent) when
  // linearExponent ≥ 0; SetAngular ((inDegrees ? π/180 : 1) / 10^angularExponent)
  // when angularExponent ≥ 0. Unlike SetFromDecimals it uses π/180 itself.
  void SetFromExponents(std::int32_t linearExponent, std::int32_t angularExponent, std::int32_t inDegrees);
  // The transformer's defaults: SetFromExponents (3, 3, 1) and parallel
  // factor 1.0.
  void SetDefaults();
  // Values below 1.0 are ignored.
  void SetParallelFactor(double value);

  double& GetLinear() { return linear; }
  double& GetInterpolationLinear() { return interpolationLinear; }
  double& GetInterpolationAngular() { return interpolationAngular; }

  // The nearest multiple of `angular`, halves rounded away from zero.
  double RoundToAngular(double value) const;

  // Direction tests within parallelFactor·angular. A zero vector has no
  // direction: it is parallel to nothing.
  // Inline, as the multi-axis processors ask them several times a move; the
  // arctangent only where the tangent leaves the answer open.
  bool IsParallel(const matVector3D& a, const matVector3D& b) const { return IsParallel(matAngleParts(a, b)); }
  bool IsParallel(const matAngleParts& parts) const {
    const double tolerance = parallelFactor * angular;
    if (parts.IsSurelyBeyond(tolerance)) return false;
    if (parts.IsSurelyWithin(tolerance)) return true;
    return IsParallelAt(parts.Angle());
  }
  bool IsSameDirection(const matVector3D& a, const matVector3D& b) const { return IsParallel(a, b) && a.Dot(b) > 0.0; }
  // The sign first: no angle to measure for directions that do not point apart.
  bool IsOppositeDirection(const matVector3D& a, const matVector3D& b) const {
    return a.Dot(b) < 0.0 && IsParallel(a, b);
  }
  // The same tests for a caller that knows `angle`, a.AngleTo(b), already.
  // Whether the angle lies within the tolerance of 0 or of π.
  bool IsParallelAt(double angle) const {
    const double tolerance = parallelFactor * angular;
    return angle < tolerance || std::fabs(std::numbers::pi - angle) < tolerance;
  }
  bool IsOppositeDirectionAt(const matVector3D& a, const matVector3D& b, double angle) const {
    return IsParallelAt(angle) && a.Dot(b) < 0.0;
  }
};
