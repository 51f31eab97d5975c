/*
 * Fills the tolerances from plain values, from a reach or from numbers of decimals. Each
 * conversion ends in SetLinear or SetAngular, which refuse candidates that are too small or NaN,
 * cap the rest and update the matching linearisation value. The linear and the angular half are
 * judged separately, so one call can change one and leave the other.
 */
#include "engine/foundation/geometry/matTolerances.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/foundation/geometry/matNumericFloors.h"
#include "engine/foundation/geometry/matVector3D.h"

namespace {

constexpr double kMaxLinear = 0.5;
constexpr double kMaxAngular = 0.008726646259971648;            // 0.5 degree
constexpr double kMinStepAngular = 0.0017453292519943296;       // 0.1 degree
constexpr double kDegreeFactorComplement = 0.9825467074800567;  // 1 − this is the degree factor
constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;

// 10^exponent by repeated squaring.
double PowerOfTen(std::int32_t exponent) {
  double result = 1.0, base = 10.0;
  // For exponent 5, binary 101, the result takes 10 and then 10^4. Callers exclude negative
  // exponents, which the unsigned conversion would turn into huge ones.
  for (std::uint32_t e = static_cast<std::uint32_t>(exponent); e != 0; e >>= 1) {
    if ((e & 1u) != 0u) result *= base;
    base *= base;
  }
  return result;
}

}  // namespace

matTolerances::matTolerances() {
  // Both candidates pass the 1e-8 floor, so none of the four fields keeps its initial 0.
  SetFromDecimals(3, 3, 1);
  parallelFactor = 1.0;
}

void matTolerances::SetLinear(double value) {
  // Written as a negated > so that NaN is refused too.
  if (!(value > matSmallestTolerance)) return;
  linear = interpolationLinear = std::min(value, kMaxLinear);
}

void matTolerances::SetAngular(double radians) {
  if (!(radians > matSmallestTolerance)) return;
  angular = std::min(radians, kMaxAngular);
  // Can exceed `angular`: 0.0005 radians is kept there, while the step becomes 0.1 degree.
  interpolationAngular = std::max(angular, kMinStepAngular);
}

void matTolerances::SetAngularFromReach(double a, double b) {
  const double reach = std::sqrt(a * a + b * b);
  if (!(reach > 0.0)) return;
  SetAngular(std::asin(linear / reach));  // NaN beyond a reach of `linear`
}

void matTolerances::SetFromDecimals(std::int32_t linearDecimals, std::int32_t angularDecimals, std::int32_t inDegrees) {
  if (linearDecimals >= 0) SetLinear(1.0 / std::pow(10.0, linearDecimals));
  // inDegrees is a multiplier and must be 0 or 1; 2 would give a negative candidate, which
  // SetAngular drops.
  if (angularDecimals >= 0) SetAngular((1.0 - kDegreeFactorComplement * inDegrees) / std::pow(10.0, angularDecimals));
}

void matTolerances::SetFromExponents(std::int32_t linearExponent, std::int32_t angularExponent,
                                     std::int32_t inDegrees) {
  if (linearExponent >= 0) SetLinear(1.0 / PowerOfTen(linearExponent));
  if (angularExponent >= 0) SetAngular((inDegrees != 0 ? kRadiansPerDegree : 1.0) / PowerOfTen(angularExponent));
}

void matTolerances::SetDefaults() {
  SetFromExponents(3, 3, 1);
  parallelFactor = 1.0;
}

void matTolerances::SetParallelFactor(double value) {
  if (value >= 1.0) parallelFactor = value;
}

double matTolerances::RoundToAngular(double value) const {
  // With `angular` 0.001, the value 0.0025 is 2.5 steps and becomes floor(3.0) = 3 steps.
  // `angular` must not be 0.
  const double steps = value / angular;
  return (steps >= 0.0 ? std::floor(steps + 0.5) : std::ceil(steps - 0.5)) * angular;
}
