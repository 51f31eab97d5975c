// The chord points of an arc in its own plane: on the circle (the helix),
// round it the CLDATA's way, each chord within the tolerance, ending on the
// end point itself; a full circle goes all the way round.
#include "engine/processing/motion/corArcChords.h"

#include "engine/foundation/geometry/matChordStep.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "engine/foundation/registers/testing/RecordingOutput.h"
#include "engine/foundation/util/utlReportedError.h"
#include "engine/processing/messages/corInfoOutput.h"

namespace {

constexpr double kPi = std::numbers::pi;

struct ChordCase {
  const char* what;
  matVector3D axis;  // the CLDATA's: the arc turns counter-clockwise about it
  double sweep;      // radians about `axis`, as the points must turn
  double rise;       // along `axis` from start to end
};

// A circle of R10 about (1, 2, 3) in a plane tilted about x and z.
const matVector3D kCentre(1, 2, 3);
matVector3D Tilted() { return matVector3D(0.3, -0.5, 0.8) / matVector3D(0.3, -0.5, 0.8).Length(); }

matVector3D Turned(const matVector3D& v, const matVector3D& n, double angle) {
  return v * std::cos(angle) + n.Cross(v) * std::sin(angle) + n * (n.Dot(v) * (1 - std::cos(angle)));
}

// A quarter circle of `radius` about the origin in the xy plane, counter-clockwise from +x.
corArcInput QuarterAboutZ(double radius) {
  corArcInput arc;
  arc.centre = matVector3D(0, 0, 0);
  arc.axis = matVector3D(0, 0, 1);
  arc.radius = radius;
  arc.start = matVector3D(radius, 0, 0);
  arc.end = matVector3D(0, radius, 0);
  return arc;
}

class ArcChords : public ::testing::TestWithParam<ChordCase> {};

TEST_P(ArcChords, LieOnTheCircleWithinTheToleranceAndEndOnTheEnd) {
  const ChordCase& c = GetParam();
  const double radius = 10, tolerance = 0.01;
  const matVector3D axis = c.axis / c.axis.Length();
  const matVector3D across = axis.Cross(matVector3D(1, 0, 0)) / axis.Cross(matVector3D(1, 0, 0)).Length();
  corArcInput arc;
  arc.centre = kCentre;
  arc.axis = c.axis;
  arc.radius = radius;
  arc.start = kCentre + across * radius;
  arc.end = kCentre + Turned(across * radius, axis, c.sweep) + axis * c.rise;
  arc.startToolAxis = arc.endToolAxis = matVector3D(0, 0, 1);
  std::vector<corArcChordPoint> points;
  corArcChordPoints(arc, tolerance, 0.001, std::fabs(c.sweep) > 2 * kPi - 1e-9, points);

  ASSERT_FALSE(points.empty());
  EXPECT_EQ(points.back().point, arc.end);
  // The chords of a plane arc the engine cuts: every road cuts the same.
  EXPECT_EQ(static_cast<int>(points.size()), matChordCount(c.sweep, radius, tolerance, 0.001));
  matVector3D last = arc.start;
  double turned = 0;
  for (const corArcChordPoint& chord : points) {
    const matVector3D middle = (last + chord.point) / 2;
    for (const matVector3D& p : {chord.point, middle}) {
      const matVector3D d = p - kCentre;
      const double height = d.Dot(axis);
      const double radial = (d - axis * height).Length();
      EXPECT_LE(radius - radial, tolerance);
      EXPECT_NEAR(radial, radius, tolerance);
    }
    const auto inPlane = [&](const matVector3D& p) { return (p - kCentre) - axis * (p - kCentre).Dot(axis); };
    const matVector3D u = inPlane(last), w = inPlane(chord.point);
    const double step = std::atan2(axis.Dot(u.Cross(w)), u.Dot(w));
    EXPECT_GT(step, 0) << "the points turn counter-clockwise about the CLDATA axis";
    turned += step;
    // A helix rises in proportion to the turn.
    EXPECT_NEAR((chord.point - arc.start).Dot(axis), c.rise * turned / std::fabs(c.sweep), 1e-9);
    EXPECT_EQ(chord.toolAxis, matVector3D(0, 0, 1));
    last = chord.point;
  }
  EXPECT_NEAR(turned, std::fabs(c.sweep), 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Arcs, ArcChords,
                         ::testing::Values(ChordCase{"quarter", Tilted(), kPi / 2, 0},
                                           ChordCase{"half_clockwise", -1.0 * Tilted(), kPi, 0},
                                           ChordCase{"three_quarters", matVector3D(1, 1, 0), 1.5 * kPi, 0},
                                           ChordCase{"full_circle", Tilted(), 2 * kPi, 0},
                                           ChordCase{"helix_three_quarters_down", Tilted(), 1.5 * kPi, -3},
                                           ChordCase{"helix_whole_turn_down", -1.0 * Tilted(), 2 * kPi, -2}),
                         [](const ::testing::TestParamInfo<ChordCase>& info) { return std::string(info.param.what); });

TEST(ArcChords, TurnTheToolFromTheStartAxisToTheEndAxis) {
  corArcInput arc = QuarterAboutZ(10);
  arc.startToolAxis = matVector3D(0, 0, 1);
  arc.endToolAxis = matVector3D(0, std::sin(0.5), std::cos(0.5));
  std::vector<corArcChordPoint> points;
  corArcChordPoints(arc, 0.01, 0.001, false, points);
  ASSERT_GT(points.size(), 2u);
  EXPECT_EQ(points.back().toolAxis, arc.endToolAxis);
  const corArcChordPoint& middle = points[points.size() / 2 - 1];
  EXPECT_NEAR(middle.toolAxis.Length(), 1, 1e-12);
  EXPECT_GT(middle.toolAxis.y, 0);
  EXPECT_LT(middle.toolAxis.y, arc.endToolAxis.y);
}

// Where the tool turns along the arc, the rotary axes take the tip off each
// chord on the way: the chords sag by no more than half the tolerance (the
// output's rounding kept aside), where a tool on one axis lets them take it
// all.
TEST(ArcChords, SagByHalfTheToleranceWhereTheToolTurns) {
  const auto mostSag = [](const corArcInput& arc) {
    std::vector<corArcChordPoint> points;
    corArcChordPoints(arc, 0.01, 0.001, false, points);
    double most = 0;
    matVector3D last = arc.start;
    for (const corArcChordPoint& chord : points) {
      most = std::max(most, 10 - ((last + chord.point) / 2 - arc.centre).Length());
      last = chord.point;
    }
    return most;
  };
  corArcInput arc = QuarterAboutZ(10);
  arc.startToolAxis = arc.endToolAxis = matVector3D(0, 0, 1);
  EXPECT_GT(mostSag(arc), 0.005);
  EXPECT_LE(mostSag(arc), 0.01);
  arc.endToolAxis = matVector3D(0, std::sin(0.5), std::cos(0.5));
  EXPECT_LE(mostSag(arc), 0.005);
}

// A point of the CAM's a third of the way round keeps the start's axis:
// the tool turns only after it, from the start's axis to the end's.
TEST(ArcChords, KeepTheToolWhereTheCamKeepsItAndTurnItAfter) {
  corArcInput arc = QuarterAboutZ(10);
  arc.startToolAxis = matVector3D(0, 0, 1);
  arc.endToolAxis = matVector3D(0, std::sin(0.3), std::cos(0.3));
  arc.toolKeptTo = matVector3D(10 * std::cos(kPi / 6), 10 * std::sin(kPi / 6), 0);
  std::vector<corArcChordPoint> points;
  corArcChordPoints(arc, 0.01, 0.001, false, points);
  ASSERT_GT(points.size(), 6u);
  for (const corArcChordPoint& chord : points) {
    const double share = std::atan2(chord.point.y, chord.point.x) / (kPi / 2);
    SCOPED_TRACE(share);
    const double turned = std::atan2(chord.toolAxis.y, chord.toolAxis.z);
    // None up to the point; after it the axes' components blended over the rest.
    const double rest = std::max(0.0, share - 1.0 / 3) / (2.0 / 3);
    EXPECT_NEAR(turned, std::atan2(rest * std::sin(0.3), 1 - rest + rest * std::cos(0.3)), 1e-9);
  }
  // Kept to the start itself: the whole arc turns, as without a point.
  arc.toolKeptTo = arc.start;
  std::vector<corArcChordPoint> fromTheStart;
  corArcChordPoints(arc, 0.01, 0.001, false, fromTheStart);
  arc.toolKeptTo.reset();
  corArcChordPoints(arc, 0.01, 0.001, false, points);
  ASSERT_EQ(fromTheStart.size(), points.size());
  for (std::size_t i = 0; i < points.size(); ++i) EXPECT_EQ(fromTheStart[i].toolAxis, points[i].toolAxis);
}

TEST(ArcChords, ATolerancePastTheDiameterGivesOneChordToTheEnd) {
  const corArcInput arc = QuarterAboutZ(0.004);
  std::vector<corArcChordPoint> points;
  corArcChordPoints(arc, 0.01, 0.001, false, points);
  ASSERT_EQ(points.size(), 1u);
  EXPECT_EQ(points[0].point, arc.end);
}

struct SweepCase {
  const char* what;
  matVector3D end;  // of an arc of R5 about (20, 15, 0) from (20, 10, 0), counter-clockwise about +z
  corArcSweep expected;
};

class ArcSweep : public ::testing::TestWithParam<SweepCase> {};

// The CAM's own points decide: a whole turn only where it swept one; an
// end a hair from the start is an arc too short for the output.
TEST_P(ArcSweep, IsJudgedOnTheCamsPoints) {
  corArcInput arc;
  arc.centre = matVector3D(20, 15, 0);
  arc.axis = matVector3D(0, 0, 1);
  arc.radius = 5;
  arc.start = matVector3D(20, 10, 0);
  arc.end = GetParam().end;
  EXPECT_EQ(corClassifySweep(arc, 0.001), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, ArcSweep,
    ::testing::Values(
        SweepCase{"the_start_itself", matVector3D(20, 10, 0), corArcSweep::kWholeTurn},
        SweepCase{"the_start_lower_down_a_helix", matVector3D(20, 10, -3), corArcSweep::kWholeTurn},
        SweepCase{"the_start_in_single_precision", matVector3D(20, 10.000000953674316, 0), corArcSweep::kWholeTurn},
        SweepCase{"half_a_digit_round", matVector3D(20.0005, 10.000000025, 0), corArcSweep::kTooShort},
        SweepCase{"a_digit_and_a_half_round", matVector3D(20.0015, 10.000000225, 0), corArcSweep::kTooShort},
        SweepCase{"half_a_digit_short_of_a_whole_turn", matVector3D(19.9995, 10.000000025, 0), corArcSweep::kWholeTurn},
        SweepCase{"two_and_a_half_digits_round", matVector3D(20.0025, 10.000000625, 0), corArcSweep::kArc},
        // A helix back over its start: a whole turn on either side, never a
        // plunge of its whole pitch.
        SweepCase{"a_helix_a_micrometre_past", matVector3D(20.000001, 10, -3), corArcSweep::kWholeTurn},
        SweepCase{"a_helix_a_digit_and_a_half_past", matVector3D(20.0015, 10.000000225, -3), corArcSweep::kWholeTurn},
        SweepCase{"a_helix_a_digit_and_a_half_short", matVector3D(19.9985, 10.000000225, -3), corArcSweep::kWholeTurn},
        SweepCase{"a_helix_two_and_a_half_digits_past", matVector3D(20.0025, 10.000000625, -3), corArcSweep::kArc},
        SweepCase{"a_rise_under_a_digit_is_flat", matVector3D(20.0015, 10.000000225, -0.0009), corArcSweep::kTooShort},
        SweepCase{"a_quarter_round", matVector3D(25, 15, 0), corArcSweep::kArc}),
    [](const ::testing::TestParamInfo<SweepCase>& info) { return std::string(info.param.what); });

// The sweep every road takes: a whole turn where the CAM swept one, however
// its end falls; else from start to end counter-clockwise about the axis.
TEST(ArcChords, SweepAngleOfAWholeTurnIsTheWholeTurn) {
  corArcInput arc = QuarterAboutZ(10);
  EXPECT_NEAR(corArcSweepAngle(arc, false), kPi / 2, 1e-12);
  EXPECT_NEAR(corArcSweepAngle(arc, true), 2 * kPi, 1e-12);
  arc.end = arc.start + matVector3D(0, 1e-6, -2);  // a hair past the start, a pitch down
  EXPECT_NEAR(corArcSweepAngle(arc, true), 2 * kPi, 1e-12);
  EXPECT_LT(corArcSweepAngle(arc, false), 1e-6);
  // A third of the way round the whole turn, a third of the pitch down.
  const matVector3D third = corArcPointAlong(arc, 2 * kPi, 1.0 / 3);
  EXPECT_NEAR((third - arc.centre).x, 10 * std::cos(2 * kPi / 3), 1e-9);
  EXPECT_NEAR(third.z - arc.start.z, -2.0 / 3, 1e-9);
}

TEST(ArcChords, ToolTurnsOnlyBeyondTheTolerance) {
  corArcInput arc = QuarterAboutZ(10);
  arc.startToolAxis = matVector3D(0, 0, 1);
  arc.endToolAxis = matVector3D(0, 0, 2);
  EXPECT_FALSE(corArcToolTurns(arc, 1e-5));
  arc.endToolAxis = matVector3D(0, std::sin(1e-4), std::cos(1e-4));
  EXPECT_TRUE(corArcToolTurns(arc, 1e-5));
  EXPECT_FALSE(corArcToolTurns(arc, 1e-3));
}

// Both linearisations refuse an arc tolerance too small for any output
// (error 27, the run ends); the smallest taken passes.
TEST(ChordTolerance, BelowTheSmallestIsRefused) {
  const struct {
    double tolerance;
    bool refused;
  } cases[] = {{0.01, false}, {1e-8, false}, {0.99e-8, true}, {0, true}, {-0.01, true}};
  for (const auto& c : cases) {
    qvtest::RecordingOutputOf<corInfoOutput> output;
    bool thrown = false;
    try {
      corRequireChordTolerance(c.tolerance, output);
    } catch (const utlReportedError&) {
      thrown = true;
    }
    EXPECT_EQ(thrown, c.refused) << c.tolerance;
    ASSERT_EQ(output.errors.size(), c.refused ? 1u : 0u) << c.tolerance;
    if (c.refused) {
      EXPECT_EQ(output.errors[0].number, 27);
    }
  }
}

}  // namespace

// A radius no machine has (a CIRCLE record of bad data): a bounded number
// of points, the last the end; non-finite input: one chord to the end.
TEST(ArcChords, StayBoundedForRadiiNoMachineHas) {
  corArcInput arc = QuarterAboutZ(1e12);
  arc.end = arc.start;
  std::vector<corArcChordPoint> points;
  corArcChordPoints(arc, 0.01, 0.001, true, points);
  EXPECT_LE(points.size(), 1000000u);
  EXPECT_EQ(points.back().point, arc.end);
  arc.end = matVector3D(0, std::numeric_limits<double>::infinity(), 0);
  corArcChordPoints(arc, 0.01, 0.001, false, points);
  ASSERT_EQ(points.size(), 1u);
}
