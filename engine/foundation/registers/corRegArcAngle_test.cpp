/*
 * Feeds arcs with known angles to an arc angle register and reads back its start and end angle, in
 * degrees. The fixture sets the public range fields before each arc, because SetFromArc applies
 * them while it computes; a later change would not touch angles already stored.
 */
#include "engine/foundation/registers/corRegArcAngle.h"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "engine/foundation/registers/corSharedData.h"
#include "engine/foundation/registers/testing/RecordingOutput.h"

namespace {

using qvtest::ExpectRaised;
using qvtest::RecordingOutput;

class ArcAngleTest : public ::testing::Test {
 protected:
  corSharedData shared;
  RecordingOutput output;
  // Declared after shared and output, whose addresses it takes, so that it is destroyed before
  // them.
  corRegArcAngle aa{u"AA", &shared, &output};

  void Degrees(double origin, double minimum, double maximum) {
    aa.Scale = 180 / std::numbers::pi;
    aa.Origin = origin;
    aa.Minimum = minimum;
    aa.Maximum = maximum;
  }
  double Start() { return aa.GetRealEx(0, 1, 0, 0, 1); }
  double End() { return aa.GetRealEx(0, 1, 0, 1, 1); }
};

// The range binds the start angle, and the end moves by the same whole turns. For "start above the
// maximum" the angles 90 and 180 become -270 and -180, although -270 lies below the minimum.
TEST_F(ArcAngleTest, AnglesFromTheArcInTheirRange) {
  const struct {
    const char* what;
    double origin, minimum, maximum;
    double s1, s2, e1, e2;
    int direction;
    double start, end;
  } cases[] = {
      {"quarter counter-clockwise", 0, 0, 360, 1, 0, 0, 1, 1, 0, 90},
      {"quarter clockwise", 0, 0, 360, 1, 0, 0, 1, 0, 0, -270},
      {"start below the minimum", 0, 0, 360, 0, -1, 1, 0, 1, 270, 360},
      // asin(0.8) is 53.130102354155978 degrees.
      {"steep chord takes asin", 0, -180, 180, -0.6, 0.8, -0.6, -0.8, 1, 126.869897645844, 233.130102354156},
      {"origin shifts both", 90, 0, 360, 1, 0, 0, 1, 1, 270, 360},
      {"start above the maximum", 0, -180, 0, 0, 1, -1, 0, 1, -270, -180},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Degrees(c.origin, c.minimum, c.maximum);
    aa.SetFromArc(c.s1, c.s2, 0, 0, c.e1, c.e2, 1, c.direction, 3);
    EXPECT_NEAR(Start(), c.start, 1e-9);
    EXPECT_NEAR(End(), c.end, 1e-9);
  }
  EXPECT_EQ(aa.IsUpdated(0), 0);
  // Still the table's last arc: -270 - (-180) = -90.
  EXPECT_NEAR(aa.GetRealEx(0, 2, 0, 0, 1), -90, 1e-9);  // mode 2: start minus end
}

TEST_F(ArcAngleTest, DegenerateArcsGiveNumbers) {
  Degrees(0, 0, 360);
  // Without a positive radius the quotient is 0, so both angles come from acos(0), 90 degrees.
  aa.SetFromArc(1, 0, 0, 0, 0, 1, 0, 1, 3);  // zero radius
  EXPECT_FALSE(std::isnan(Start()));
  EXPECT_FALSE(std::isnan(End()));
  aa.SetFromArc(1, 0, 0, 0, 0, 1, -2, 1, 3);
  EXPECT_FALSE(std::isnan(Start()));

  // A huge origin ends at once instead of turning for ever.
  Degrees(1e300, 0, 360);
  aa.SetFromArc(1, 0, 0, 0, 0, 1, 1, 1, 3);
  EXPECT_TRUE(std::isfinite(Start()));
  Degrees(-1e18, 0, 360);
  aa.SetFromArc(1, 0, 0, 0, 0, 1, 1, 1, 3);
  // Near 1e18 neighbouring doubles lie 128 apart, so no exact angle can be expected here.
  EXPECT_GE(Start(), 0);
}

TEST_F(ArcAngleTest, OnlyZeroIsAssigned) {
  Degrees(0, 0, 360);
  aa.SetFromArc(1, 0, 0, 0, 0, 1, 1, 1, 3);
  const auto report = ExpectRaised(output, 4, [&] { aa.SetReal(5.0, 3, 0); });
  EXPECT_EQ(report.args, std::vector<std::u16string>{u"AA"});
  // The refused 5.0 is reported before a field changes, so the earlier end angle stays.
  EXPECT_NEAR(End(), 90, 1e-9);
  aa.SetReal(0.0, 3, 0);
  EXPECT_EQ(Start(), 0);
  EXPECT_EQ(End(), 0);
  EXPECT_EQ(aa.IsUpdated(0), 0);  // up to date, but never output
  // The mark is already 1, so this call adds just the record that an output was made, which
  // IsUpdated also asks for.
  aa.SetUpdated(1, 0);
  EXPECT_EQ(aa.IsUpdated(0), 1);
  EXPECT_EQ(aa.SetRealEx(4.0, 3, 1, 0, 0, 0, 0), 0);  // ignored
  EXPECT_EQ(Start(), 0);
  ExpectRaised(output, 70, [&] { aa.SetLong(1); });
  EXPECT_EQ(output.errors.back().args[1], u"double");
}

}  // namespace
