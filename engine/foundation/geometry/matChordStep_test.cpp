// The chord step and count of an arc, with the guards every linearising road
// relies on: no step where the arc has none, a bound where it would have
// too many, one chord for what is not a number.
#include "engine/foundation/geometry/matChordStep.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

struct ChordCase {
  const char* what;
  double sweep, radius, tolerance;
  double step;  // expected chord step, radians (0: none)
  int count;    // expected number of chords
};

// acos(1 - 0.01 / 10) = 0.044725..., so a half turn takes floor(π / it) + 1.
const double kOrdinaryStep = std::acos(1 - 0.01 / 10);
const int kOrdinaryHalfTurn = static_cast<int>(std::floor(kPi / kOrdinaryStep)) + 1;

const ChordCase kCases[] = {
    {"an ordinary half turn", kPi, 10, 0.01, kOrdinaryStep, kOrdinaryHalfTurn},
    {"clockwise: the count of the sweep's size", -kPi, 10, 0.01, kOrdinaryStep, kOrdinaryHalfTurn},
    {"no sweep: one chord", 0, 10, 0.01, kOrdinaryStep, 1},
    {"radius 0", kPi, 0, 0.01, 0, 1},
    {"a radius below the zero floor", kPi, 1e-13, 1e-14, 0, 1},
    {"a negative radius", kPi, -10, 0.01, 0, 1},
    {"tolerance equal to the diameter: a half turn per chord", kPi, 10, 20, kPi, 2},
    {"tolerance past the diameter", kPi, 10, 20.5, 0, 1},
    {"tolerance 0", kPi, 10, 0, 0, 1},
    {"a negative tolerance", kPi, 10, -0.01, 0, 1},
    {"NaN radius", kPi, kNaN, 0.01, 0, 1},
    {"NaN tolerance", kPi, 10, kNaN, 0, 1},
    {"NaN sweep", kNaN, 10, 0.01, kOrdinaryStep, 1},
    {"infinite sweep", kInfinity, 10, 0.01, kOrdinaryStep, 1},
    {"a huge radius: bounded", 2 * kPi, 1e6, 1e-8, std::acos(1 - 1e-8 / 1e6), 1000000},
};

class ChordStep : public ::testing::TestWithParam<ChordCase> {};

TEST_P(ChordStep, StepAndCountWithTheirGuards) {
  const ChordCase& c = GetParam();
  EXPECT_DOUBLE_EQ(matChordStep(c.radius, c.tolerance), c.step);
  EXPECT_EQ(matChordCount(c.sweep, c.radius, c.tolerance), c.count);
}

INSTANTIATE_TEST_SUITE_P(Cases, ChordStep, ::testing::ValuesIn(kCases));

// Each chord of an ordinary arc keeps its middle within the tolerance; the
// count asks no more than that: one chord fewer would sag by over a quarter
// of it (the step is taken on the whole chord's angle).
TEST(ChordStep, ChordsOfTheCountStayWithinTheTolerance) {
  const double radius = 10, tolerance = 0.01;
  for (const double sweep : {0.3, kPi / 2, kPi, 2 * kPi}) {
    const int count = matChordCount(sweep, radius, tolerance);
    const auto sag = [&](int chords) { return radius * (1 - std::cos(sweep / chords / 2)); };
    EXPECT_LE(sag(count), tolerance) << sweep;
    if (count > 1) {
      EXPECT_GT(sag(count - 1), tolerance / 4) << sweep;
    }
  }
}

}  // namespace
