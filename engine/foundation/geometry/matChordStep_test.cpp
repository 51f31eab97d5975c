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
  double sweep, radius, tolerance, resolution;
  double step;  // expected chord step, radians (0: none)
  int count;    // expected number of chords
};

// The chord whose sagitta is 0.01 on a radius of 10 spans 2·acos(0.999) =
// 0.08945 rad: a half turn takes 35.1 of them, so 36. Written with three
// decimals, the sagitta keeps 0.01 less half a digit in each axis.
const double kOrdinaryStep = 2 * std::acos(1 - 0.01 / 10);
const double kWrittenSag = 0.01 - 0.0005 * std::sqrt(3.0);
const double kWrittenStep = 2 * std::acos(1 - kWrittenSag / 10);

const ChordCase kCases[] = {
    {"an ordinary half turn", kPi, 10, 0.01, 0, kOrdinaryStep, 36},
    {"written with three decimals", kPi, 10, 0.01, 0.001, kWrittenStep, 37},
    {"clockwise: the count of the sweep's size", -kPi, 10, 0.01, 0.001, kWrittenStep, 37},
    {"a whole turn of R20 at 0.01", 2 * kPi, 20, 0.01, 0, 2 * std::acos(1 - 0.01 / 20), 100},
    {"a whole turn of R20 at 0.01, written with three decimals", 2 * kPi, 20, 0.01, 0.001,
     2 * std::acos(1 - kWrittenSag / 20), 104},
    // Finer than the written digits can keep: half the tolerance.
    {"a tolerance of a digit", kPi, 10, 0.001, 0.001, 2 * std::acos(1 - 0.0005 / 10), 158},
    {"no sweep: one chord", 0, 10, 0.01, 0.001, kWrittenStep, 1},
    {"radius 0", kPi, 0, 0.01, 0.001, 0, 1},
    {"a radius below the zero floor", kPi, 1e-13, 1e-14, 0, 0, 1},
    {"a negative radius", kPi, -10, 0.01, 0.001, 0, 1},
    {"a sag equal to the diameter: one chord sags by it however far round", kPi, 10, 20, 0, 2 * kPi, 1},
    {"tolerance past the diameter", kPi, 10, 20.5, 0.001, 0, 1},
    {"tolerance 0", kPi, 10, 0, 0.001, 0, 1},
    {"a negative tolerance", kPi, 10, -0.01, 0.001, 0, 1},
    {"NaN radius", kPi, kNaN, 0.01, 0.001, 0, 1},
    {"NaN tolerance", kPi, 10, kNaN, 0.001, 0, 1},
    {"NaN resolution: no margin", kPi, 10, 0.01, kNaN, kOrdinaryStep, 36},
    {"NaN sweep", kNaN, 10, 0.01, 0.001, kWrittenStep, 1},
    {"infinite sweep", kInfinity, 10, 0.01, 0.001, kWrittenStep, 1},
    // 1 − 1e-8 / 1e9 is 1 in double precision: the step must not vanish.
    {"a tolerance a tiny share of the radius", 1e-6, 1e9, 1e-8, 0, 4 * std::sqrt(0.5e-17), 112},
    {"a huge radius: bounded", 2 * kPi, 1e6, 1e-8, 0, 4 * std::sqrt(0.5e-14), 1000000},
};

class ChordStep : public ::testing::TestWithParam<ChordCase> {};

TEST_P(ChordStep, StepAndCountWithTheirGuards) {
  const ChordCase& c = GetParam();
  EXPECT_NEAR(matChordStep(c.radius, matChordSag(c.tolerance, c.resolution)), c.step, 1e-12 * c.step) << c.what;
  EXPECT_EQ(matChordCount(c.sweep, c.radius, c.tolerance, c.resolution), c.count) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, ChordStep, ::testing::ValuesIn(kCases));

// How far the middle of the first of `chords` equal chords over `sweep`
// lies from the arc: measured on the points, not by the step's formula.
double Sag(double radius, double sweep, int chords) {
  const double angle = sweep / chords;
  const double mx = (radius + radius * std::cos(angle)) / 2, my = radius * std::sin(angle) / 2;
  return radius - std::hypot(mx, my);
}

// The count is the fewest chords that keep the tolerance as written: each
// chord's middle, moved by the output's rounding (half a digit in each of
// three axes), stays within it, and with one chord fewer it could leave it.
TEST(ChordStep, TheCountIsTheFewestChordsThatKeepTheToleranceWritten) {
  const struct {
    double radius, tolerance, resolution;
  } arcs[] = {{10, 0.01, 0.001},   {20, 0.01, 0.001}, {3, 0.001, 0.0001}, {0.5, 0.01, 0.001},
              {5000, 0.01, 0.001}, {120, 0.001, 0},   {10, 0.01, 0}};
  for (const auto& arc : arcs) {
    const double rounding = 0.5 * std::sqrt(3.0) * arc.resolution;
    for (const double sweep : {0.3, kPi / 2, kPi, 2 * kPi, -2.5}) {
      SCOPED_TRACE(testing::Message() << "R" << arc.radius << " t" << arc.tolerance << " at " << arc.resolution
                                      << ", sweep " << sweep);
      const int count = matChordCount(sweep, arc.radius, arc.tolerance, arc.resolution);
      EXPECT_LE(Sag(arc.radius, std::fabs(sweep), count) + rounding, arc.tolerance + 1e-12);
      if (count > 1) {
        EXPECT_GT(Sag(arc.radius, std::fabs(sweep), count - 1) + rounding, arc.tolerance);
      }
    }
  }
}

}  // namespace
