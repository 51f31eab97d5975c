/*
 * Checks which candidates the tolerance setters take, how they cap them and which fields they
 * leave alone, then the rounding and the direction tests. The setter tests start from one known
 * state, make one call and compare all five fields, so an unwanted change shows as well as a
 * missing one. The last two tests hold IsParallel, with its shortcuts by the tangent, against
 * IsParallelAt on the measured angle, first over a grid of awkward angles and then over random
 * pairs.
 */
#include "engine/foundation/geometry/matTolerances.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <utility>

#include <gtest/gtest.h>

#include "engine/foundation/geometry/matVector3D.h"

namespace {

// The same literals as the limits in the implementation, so that capped results can be compared
// exactly.
constexpr double kHalfDegree = 0.008726646259971648;
constexpr double kTenthDegree = 0.0017453292519943296;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The order of the braced lists below: the three tolerances first, then the two linearisation
// values.
struct Values {
  double linear, angular, parallelFactor, interpolationLinear, interpolationAngular;
};

// Exact equality on purpose: the two degree factors in use differ only in about the last digits of
// a double.
void ExpectValues(const matTolerances& t, const Values& v) {
  EXPECT_EQ(t.linear, v.linear);
  EXPECT_EQ(t.angular, v.angular);
  EXPECT_EQ(t.parallelFactor, v.parallelFactor);
  EXPECT_EQ(t.interpolationLinear, v.interpolationLinear);
  EXPECT_EQ(t.interpolationAngular, v.interpolationAngular);
}

// A starting point that differs from every value a setter writes.
matTolerances Start() {
  matTolerances t;
  t.linear = t.interpolationLinear = 0.25;
  // 0.004 lies between 0.1 and 0.5 degree, so both angular fields hold the same value, as
  // SetAngular would leave them.
  t.angular = 0.004;
  t.interpolationAngular = 0.004;
  t.parallelFactor = 2.0;
  return t;
}
// Must repeat what Start sets. As an expected result it means that the call changed nothing.
constexpr Values kStart{0.25, 0.004, 2.0, 0.25, 0.004};

TEST(matTolerances, ConstructionGivesTheLoadTimeValues) {
  // SetFromDecimals (3, 3, 1) and parallel factor 1.0.
  ExpectValues(matTolerances(), {0.001, 1.745329251994332e-05, 1.0, 0.001, kTenthDegree});
}

TEST(matTolerances, SetLinearTakesValuesAboveTheSmallestAndClampsAtAHalf) {
  // The angular pair and the parallel factor keep their starting values in each row: SetLinear
  // writes the two linear fields only.
  const struct {
    double value;
    Values after;
  } cases[] = {
      {1e-8, kStart},  // not above 1e-8: nothing changes
      {0.0, kStart},
      {-1.0, kStart},
      {kNaN, kStart},
      {1.1e-8, {1.1e-8, 0.004, 2.0, 1.1e-8, 0.004}},
      {0.01, {0.01, 0.004, 2.0, 0.01, 0.004}},
      {0.5, {0.5, 0.004, 2.0, 0.5, 0.004}},
      {0.7, {0.5, 0.004, 2.0, 0.5, 0.004}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "SetLinear " << c.value);
    matTolerances t = Start();
    t.SetLinear(c.value);
    ExpectValues(t, c.after);
  }
}

TEST(matTolerances, SetAngularClampsAtHalfADegreeAndStepsAtLeastATenth) {
  // The rows cross both limits. 0.0005 is below 0.1 degree, so only the step is raised; 0.003 lies
  // between the limits and goes to both fields; 0.02 is above half a degree and is cut in both.
  const struct {
    double value;
    Values after;
  } cases[] = {
      {1e-8, kStart},
      {-0.001, kStart},
      {kNaN, kStart},
      {0.0005, {0.25, 0.0005, 2.0, 0.25, kTenthDegree}},
      {0.003, {0.25, 0.003, 2.0, 0.25, 0.003}},
      {0.02, {0.25, kHalfDegree, 2.0, 0.25, kHalfDegree}},
      {kHalfDegree, {0.25, kHalfDegree, 2.0, 0.25, kHalfDegree}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "SetAngular " << c.value);
    matTolerances t = Start();
    t.SetAngular(c.value);
    ExpectValues(t, c.after);
  }
}

TEST(matTolerances, SetFromDecimals) {
  // The row (4, 1, 1) gives 0.001745329251994332, a hair above the 0.1 degree floor, so the step
  // takes the angular value itself and not kTenthDegree. In the row (9, 9, 0) both candidates are
  // 1e-9 and both are refused.
  const struct {
    int linearDecimals, angularDecimals, inDegrees;
    Values after;
  } cases[] = {
      {-1, 4, 0, {0.25, 0.0001, 2.0, 0.25, kTenthDegree}},  // linear unchanged
      {2, -1, 0, {0.01, 0.004, 2.0, 0.01, 0.004}},          // angular unchanged
      {-1, -1, 1, kStart},
      {0, 0, 0, {0.5, kHalfDegree, 2.0, 0.5, kHalfDegree}},  // 1 and 1 radian, clamped
      {3, 3, 1, {0.001, 1.745329251994332e-05, 2.0, 0.001, kTenthDegree}},
      {4, 1, 1, {0.0001, 0.001745329251994332, 2.0, 0.0001, 0.001745329251994332}},
      {9, 9, 0, kStart},  // both 1e-9: too small
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "SetFromDecimals " << c.linearDecimals << ", " << c.angularDecimals << ", "
                                      << c.inDegrees);
    matTolerances t = Start();
    t.SetFromDecimals(c.linearDecimals, c.angularDecimals, c.inDegrees);
    ExpectValues(t, c.after);
  }
}

TEST(matTolerances, SetAngularFromReach) {
  // With the linear tolerance 0.001.
  const struct {
    // The reach 0.0005 asks for asin(2), which is NaN, and SetAngular refuses it; the reach 1e6
    // gives a proper angle that is under the 1e-8 floor. Both leave the state alone, by different
    // routes.
    double a, b;
    bool changes;
  } cases[] = {
      {3, 4, true},             // reach 5: asin(0.0002)
      {0, 200, true},           // asin(5e-6)
      {0.1, 0, true},           // asin(0.01), clamped at half a degree
      {0.001, 0, true},         // a reach of exactly the linear tolerance: π/2, clamped
      {0, 0, false},            // zero reach
      {0.0003, 0.0004, false},  // a reach shorter than the linear tolerance: no number
      {1e6, 0, false},          // asin(1e-9): too small
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "reach " << c.a << ", " << c.b);
    matTolerances t = Start();
    // Written to the field directly, so interpolationLinear stays 0.25; the check at the end of
    // the loop then shows that the call touches neither linear value.
    t.linear = 0.001;
    t.SetAngularFromReach(c.a, c.b);
    if (c.changes) {
      // Repeats the arithmetic of the method step by step, so that the results can be equal to the
      // last bit. For 3 and 4 the reach is 5 and the angle asin(0.0002), below 0.1 degree, so the
      // step is raised while the angle is kept.
      const double expected = std::min(std::asin(0.001 / std::sqrt(c.a * c.a + c.b * c.b)), kHalfDegree);
      EXPECT_EQ(t.angular, expected);
      EXPECT_EQ(t.interpolationAngular, std::max(expected, kTenthDegree));
    } else {
      EXPECT_EQ(t.angular, 0.004);
      EXPECT_EQ(t.interpolationAngular, 0.004);
    }
    EXPECT_EQ(t.linear, 0.001);
    EXPECT_EQ(t.interpolationLinear, 0.25);
  }
}

TEST(matTolerances, SetFromExponentsUsesPiOver180) {
  constexpr double kDegree = std::numbers::pi / 180.0;
  // In the row (7, 16, 0) the linear 1e-7 is taken while the angular 1e-16 is refused. Exponent 16
  // has a single bit set, the fifth, so the power comes from repeated squaring alone.
  const struct {
    int linearExponent, angularExponent, inDegrees;
    Values after;
  } cases[] = {
      {3, 3, 1, {0.001, 1.7453292519943295e-05, 2.0, 0.001, kTenthDegree}},
      {4, -1, 1, {0.0001, 0.004, 2.0, 0.0001, 0.004}},  // angular unchanged
      {-1, 4, 0, {0.25, 0.0001, 2.0, 0.25, kTenthDegree}},
      {0, 0, 1, {0.5, kHalfDegree, 2.0, 0.5, kHalfDegree}},  // 1 and 1 degree, clamped
      {2, 1, 1, {0.01, kDegree / 10, 2.0, 0.01, kDegree / 10}},
      {8, 9, 0, kStart},  // not above 1e-8: neither changes
      {7, 16, 0, {1e-7, 0.004, 2.0, 1e-7, 0.004}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "SetFromExponents " << c.linearExponent << ", " << c.angularExponent << ", "
                                      << c.inDegrees);
    matTolerances t = Start();
    t.SetFromExponents(c.linearExponent, c.angularExponent, c.inDegrees);
    ExpectValues(t, c.after);
  }
  // The engine's decimal form and the transformer's exponent form differ in
  // their degree factor.
  matTolerances decimals = Start(), exponents = Start();
  decimals.SetFromDecimals(0, 2, 1);
  exponents.SetFromExponents(0, 2, 1);
  // The two values part only around the sixteenth significant digit, so a comparison with a margin
  // would not tell the forms apart.
  EXPECT_EQ(decimals.angular, 0.0001745329251994332);
  EXPECT_EQ(exponents.angular, kDegree / 100);
}

TEST(matTolerances, SetDefaultsAndTheParallelFactor) {
  matTolerances t = Start();
  t.SetDefaults();
  ExpectValues(t, {0.001, std::numbers::pi / 180.0 / 1000.0, 1.0, 0.001, kTenthDegree});

  // One object goes through the rows in order, starting from the 1.0 of SetDefaults, so a refused
  // factor shows the one before it. The step from 2.5 to 1.5 shows that a factor can also be
  // lowered.
  const struct {
    double factor, after;
  } factors[] = {{0.5, 1.0}, {0.999, 1.0}, {kNaN, 1.0}, {1.0, 1.0}, {2.5, 2.5}, {1.5, 1.5}};
  for (const auto& c : factors) {
    t.SetParallelFactor(c.factor);
    EXPECT_EQ(t.parallelFactor, c.after) << "factor " << c.factor;
  }
  // The accessors refer to the fields.
  t.GetLinear() = 0.02;
  t.GetInterpolationLinear() = 0.03;
  t.GetInterpolationAngular() = 0.04;
  // Three different numbers, so an accessor that referred to a neighbouring field would be
  // noticed.
  EXPECT_EQ(t.linear, 0.02);
  EXPECT_EQ(t.interpolationLinear, 0.03);
  EXPECT_EQ(t.interpolationAngular, 0.04);
}

TEST(matTolerances, RoundToAngularRoundsHalvesAwayFromZero) {
  matTolerances t;
  // Set directly to a round step, so that the rows can be read as multiples: 0.0025 is 2.5 steps
  // and goes to 3, 0.0024 is 2.4 steps and goes to 2.
  t.angular = 0.001;
  const struct {
    double value, rounded;
  } cases[] = {
      {0.0025, 0.003}, {-0.0025, -0.003}, {0.0024, 0.002}, {-0.0024, -0.002},
      {0.0, 0.0},      {0.00049, 0.0},    {0.0005, 0.001}, {-0.0005, -0.001},
  };
  // Compared within a few units in the last place, since a whole number times 0.001 need not be
  // the double nearest to the decimal written in the row.
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(t.RoundToAngular(c.value), c.rounded) << "value " << c.value;
  t.SetDefaults();
  // Exact here, because the expected value is formed by the same multiplication as the result.
  EXPECT_EQ(t.RoundToAngular(2.5 * t.angular), 3 * t.angular);
  EXPECT_EQ(t.RoundToAngular(-2.5 * t.angular), -3 * t.angular);
}

TEST(matTolerances, DirectionTestsWithinTheParallelFactorTimesTheAngularTolerance) {
  matTolerances t;
  t.angular = 0.001;
  t.parallelFactor = 2.0;  // tolerance 0.002 radians
  const matVector3D x(1, 0, 0);
  // The vectors have different lengths, as only direction may count. The rows with 0.0019 and
  // 0.0021 lie just inside and just outside 0.002; for angles this small the tangent and the angle
  // agree far more closely than that gap.
  const struct {
    const char* name;
    matVector3D b;
    bool parallel, same, opposite;
  } cases[] = {
      {"same", {2, 0, 0}, true, true, false},
      {"opposite", {-3, 0, 0}, true, false, true},
      {"within the tolerance", {1, 0.0019, 0}, true, true, false},
      {"beyond the tolerance", {1, 0.0021, 0}, false, false, false},
      {"nearly opposite", {-1, 0.0019, 0}, true, false, true},
      {"square", {0, 1, 0}, false, false, false},
      {"zero vector", {0, 0, 0}, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(t.IsParallel(x, c.b), c.parallel);
    EXPECT_EQ(t.IsSameDirection(x, c.b), c.same);
    EXPECT_EQ(t.IsOppositeDirection(x, c.b), c.opposite);
  }
  // The tolerance is worked out from the fields at each call, so a change made directly to a field
  // takes effect at once.
  t.parallelFactor = 1.0;  // now 0.0019 radians is too far
  EXPECT_FALSE(t.IsParallel(x, matVector3D(1, 0.0019, 0)));
}

// The parallelism test decides by the tangent where it can and by the
// arctangent otherwise; either way as the angle itself decides. Pairs at
// angles from a hundredth of the tolerance to a hundred times it, from 0 and
// from π, around every multiple that borders a shortcut, of short and long
// vectors, for tolerances inside and outside the range the tangent decides.
TEST(matTolerances, TheParallelismTestAnswersAsTheAngleDoes) {
  // Crowded around 0.5, 1 and 2 times the tolerance, with values just to either side of each.
  const double multiples[] = {0.0,       0.01, 0.3, 0.4999, 0.5, 0.5001, 0.9, 0.9999999, 1.0,
                              1.0000001, 1.5,  1.9, 1.999,  2.0, 2.001,  2.1, 3.0,       100.0};
  const double tolerances[] = {1e-13, 1e-12, 1.7453292519943295e-05, 1e-3, 0.01, 0.1, 0.2};
  const double lengths[] = {1e-7, 1.0, 3e4};
  const matVector3D axes[] = {{1, 0, 0}, {0.6, 0.8, 0}, {0.2, -0.3, 0.9327379053088815}};
  // Count the pairs settled by a shortcut and those left to the arctangent.
  int decided = 0, asked = 0;
  for (const double tolerance : tolerances) {
    matTolerances t;
    t.angular = tolerance;
    t.parallelFactor = 1.0;
    for (const double multiple : multiples)
      for (const double from : {0.0, std::numbers::pi})
        for (const double length : lengths)
          for (const matVector3D& axis : axes) {
            // Perpendicular to `axis`, so that turning by an angle moves the vector by that same
            // angle; about a slanted normal it would move by less. The X axis stands in for an
            // axis along Z, whose cross product with Z is zero.
            const matVector3D normal =
                axis.Cross(matVector3D(0, 0, 1)).IsZero(1e-9) ? matVector3D(1, 0, 0) : axis.Cross(matVector3D(0, 0, 1));
            // The largest turn, 100 times 0.2, is 20 radians and goes round more than three times.
            // That does no harm, since the expected answer is taken from the measured angle and
            // not from `multiple`.
            const double angle = from == 0.0 ? multiple * tolerance : from - multiple * tolerance;
            const matVector3D a = axis * length;
            // The factor 1.7 gives the two vectors different lengths, so a shortcut that assumed
            // equal ones would fail.
            const matVector3D b = a.RotateAroundAxis(normal, angle) * 1.7;
            SCOPED_TRACE(::testing::Message() << tolerance << " " << multiple << " " << from << " " << length);
            // Measured and not derived from `multiple`: at exactly 1.0 times the tolerance,
            // rounding in the rotation may put the pair on either side.
            const bool expected = t.IsParallelAt(a.AngleTo(b));
            EXPECT_EQ(t.IsParallel(a, b), expected);
            const matAngleParts parts(a, b);
            // NaN is unequal to itself, so an angle that is not a number needs its own way
            // through.
            EXPECT_TRUE(parts.Angle() == a.AngleTo(b) || std::isnan(a.AngleTo(b)));
            // A shortcut may leave the question open, but where it claims to be sure it must agree
            // with the angle. The two claims are therefore checked in one direction only.
            if (parts.IsSurelyWithin(tolerance)) {
              EXPECT_TRUE(expected);
            }
            if (parts.IsSurelyBeyond(tolerance)) {
              EXPECT_FALSE(expected);
            }
            // A surely small angle from 0 is within the tolerance.
            if (parts.dot > 0.0 && parts.IsSurelyWithin(tolerance)) {
              EXPECT_LE(a.AngleTo(b), tolerance);
            }
            (parts.IsSurelyWithin(tolerance) || parts.IsSurelyBeyond(tolerance) ? decided : asked)++;
          }
  }
  // Without these two counts the loop would also pass if the shortcuts never decided, or if they
  // decided each pair and the arctangent was never reached.
  EXPECT_GT(decided, 0);
  EXPECT_GT(asked, 0);  // near the tolerance the arctangent still decides

  // Vectors without a direction, and numbers that are none.
  matTolerances t;
  const matVector3D x(1, 0, 0), tiny(1e-8, 0, 0), nan(kNaN, 0, 0);
  for (const auto& [a, b] :
       {std::pair{x, tiny}, std::pair{tiny, x}, std::pair{x, matVector3D()}, std::pair{x, nan}, std::pair{nan, nan}}) {
    // No answer is written down for these pairs; the test asks only that both routes agree, and
    // that no shortcut claims such a pair to be parallel.
    EXPECT_EQ(t.IsParallel(a, b), t.IsParallelAt(a.AngleTo(b)));
    EXPECT_FALSE(matAngleParts(a, b).IsSurelyWithin(t.angular));
  }
  EXPECT_FALSE(t.IsParallel(x, tiny));
}

// Random pairs at angles spread over many orders of magnitude below and
// above the tolerance, from 0 and from π: the answer is the angle's.
TEST(matTolerances, TheParallelismTestAnswersAsTheAngleDoesForRandomPairs) {
  // A fixed seed, so that a failing pair comes up again on the next run.
  std::mt19937_64 random(29);
  // The exponent is spread evenly, so angles run from 1e-14 to 1 radian with equal weight for each
  // power of ten. The default tolerance, about 1.7e-5, falls inside that range, and both answers
  // occur often.
  std::uniform_real_distribution<double> unit(-1.0, 1.0), exponent(-14.0, 0.0);
  for (const double factor : {1.0, 1.4142135623730951, 2.0}) {
    matTolerances t;
    t.parallelFactor = factor;
    for (int i = 0; i < 20000; ++i) {
      const matVector3D a(unit(random), unit(random), unit(random));
      // A cross product with `a` is perpendicular to it, so the turn below is the full angle
      // between the two vectors.
      matVector3D normal = a.Cross(matVector3D(unit(random), unit(random), unit(random)));
      const double small = std::pow(10.0, exponent(random));
      // Odd rounds test near 0, even rounds near π.
      const double angle = i % 2 ? small : std::numbers::pi - small;
      // The length factor runs from 0 up to 2 and is not negative, so it never turns `b` round to
      // the opposite side.
      const matVector3D b = a.RotateAroundAxis(normal, angle) * (1.0 + unit(random));
      // ASSERT ends the test at the first mismatch, instead of reporting up to 20000 of them for
      // each factor.
      ASSERT_EQ(t.IsParallel(a, b), t.IsParallelAt(a.AngleTo(b))) << i;
    }
  }
}

}  // namespace
