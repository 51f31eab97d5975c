/*
 * Checks the plane angle at its edges, namely the sign, the wrap across the negative x axis, half
 * turns and near-zero input, and that a prepared direction gives the same answers as the free
 * function.
 */
#include "kinematics/mxsVectorTests.h"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

namespace {

constexpr double pi = std::numbers::pi;

TEST(mxsPlanarAngle, TurnsTheFirstDirectionIntoTheSecondWithinAHalfTurnEitherWay) {
  const struct {
    const char* why;
    double x1, y1, x2, y2, angle;
  } cases[] = {
      {"a quarter turn left", 1, 0, 0, 1, pi / 2},
      {"a quarter turn right", 0, 1, 1, 0, -pi / 2},
      {"across the negative x axis: the short way", -1, -0.001, -1, 0.001, -0.002},
      {"a half turn is +pi, never -pi", 1, 0, -1, 0, pi},
      {"a half turn from below the x axis", 0, -1, 0, 1, pi},
      {"lengths do not count", 3, 0, 0, 0.5, pi / 2},
      {"a zero first direction", 1e-13, 0, 0, 1, 0},
      {"a zero second direction", 1, 0, 0, -1e-13, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // The expected -0.002 is itself rounded from -2 atan(0.001), so the comparison needs some
    // room.
    EXPECT_NEAR(mxsPlanarAngle(c.x1, c.y1, c.x2, c.y2), c.angle, 1e-5);
    // Measured from a direction prepared once, to several directions.
    const mxsPlanarDirection from(c.x1, c.y1);
    EXPECT_EQ(from.AngleTo(c.x2, c.y2), mxsPlanarAngle(c.x1, c.y1, c.x2, c.y2));
    // The second direction turned a quarter left, measured from the same prepared object.
    EXPECT_EQ(from.AngleTo(-c.y2, c.x2), mxsPlanarAngle(c.x1, c.y1, -c.y2, c.x2));
  }
}

}  // namespace
