// Arcs: the redirect by arc state, full circles, the engine's chord points
// and the quadrant split.
#include <cmath>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/processing/testing/ArcBlocks.h"

namespace {

using qvtest::ArcEngine;

constexpr double kDegree = std::numbers::pi / 180;

int Lines(const utlBstring& text) {
  int lines = 0;
  for (char16_t c : text) lines += c == u';';
  return lines;
}

TEST(corBlockCircular, PlaneIdsFollowTheArcKind) {
  ArcEngine e;
  struct Kind {
    const char16_t* code;
    int kind;
  };
  for (const Kind& k : {Kind{u"KC", 1}, Kind{u"JC", 2}, Kind{u"IC", 3}, Kind{u"LC", 4}, Kind{u"CM", 5}, Kind{u"EC", 6}})
    EXPECT_EQ(e.Block(k.code).GetArcKind(), k.kind) << utlBstring(k.code).ToUtf8();
}

struct RedirectCase {
  const char* name;
  int arcState;
  const char16_t* plane;
  const char16_t* code;
  bool fullCircle;
  int linearizationSource;
  const char16_t* expected;
  int stateAfter;
};

void PrintTo(const RedirectCase& c, std::ostream* os) { *os << c.name; }

class ArcRedirect : public testing::TestWithParam<RedirectCase> {};

TEST_P(ArcRedirect, FollowsTheArcState) {
  ArcEngine e;
  const RedirectCase& c = GetParam();
  e.shared.ArcState = static_cast<corArcState>(c.arcState);
  e.shared.LinearizationSource = c.linearizationSource;
  e.Register(u"PL")->SetString(c.plane);
  e.Arc(0, c.fullCircle ? 360 : 90);
  e.Register(u"MM")->SetString(u"CCW");
  EXPECT_EQ(e.Block(c.code).GetRedirect(c.code), c.expected);
  EXPECT_EQ(static_cast<int>(e.shared.ArcState), c.stateAfter);
  EXPECT_EQ(e.Label(u"MM"), u"CCW");
  // Only the end of an arc cut as chords in its own plane leaves them to
  // the linear move.
  EXPECT_EQ(e.shared.ArcChordsPending, c.arcState == 5 && std::u16string_view(c.code) == u"EC" ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ArcRedirect,
    testing::Values(RedirectCase{"end_in_xy", 2, u"XY", u"EC", false, 1, u"KC", 2},
                    RedirectCase{"end_in_xz", 2, u"XZ", u"EC", false, 1, u"JC", 2},
                    RedirectCase{"end_in_yz", 2, u"YZ", u"EC", false, 1, u"IC", 2},
                    RedirectCase{"middle_point_of_an_arc", 2, u"XY", u"CM", false, 1, u"", 2},
                    RedirectCase{"full_circle_as_arcs", 2, u"XY", u"EC", true, 1, u"KC", 2},
                    RedirectCase{"full_circle_as_arcs_without_engine_chords", 2, u"XY", u"EC", true, 0, u"KC", 2},
                    RedirectCase{"engine_linearises_the_end", 3, u"XY", u"EC", false, 1, u"LC", 3},
                    RedirectCase{"engine_linearises_no_middle_point", 3, u"XY", u"CM", false, 1, u"", 3},
                    RedirectCase{"input_points_end", 4, u"XY", u"EC", false, 0, u"LM", 4},
                    RedirectCase{"input_points_middle", 4, u"XY", u"CM", false, 0, u"LM", 4},
                    RedirectCase{"own_plane_chords_to_the_end", 5, u"XY", u"EC", false, 0, u"LM", 5},
                    RedirectCase{"own_plane_chords_of_a_full_circle", 5, u"XY", u"EC", true, 0, u"LM", 5},
                    RedirectCase{"own_plane_chords_no_middle_point", 5, u"XY", u"CM", false, 0, u"", 5},
                    RedirectCase{"before_any_arc_start", 0, u"XY", u"EC", false, 1, u"", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(corBlockCircular, FullCircleIsJudgedAtTheOutputResolution) {
  ArcEngine e;
  e.Arc(0, 0);
  e.Set(u"X", 10 + 0.0009);  // X has three decimals
  EXPECT_EQ(e.Block(u"EC").IsFullCircle(), 1);
  e.Set(u"X", 10 + 0.0011);
  EXPECT_EQ(e.Block(u"EC").IsFullCircle(), 0);
}

TEST(corBlockCircular, RedirectToLinearisationIsNotedInPreview) {
  ArcEngine e;
  e.shared.ProcessingMode = corProcessingMode::kPreview;
  e.shared.ArcState = corArcState::kInputPoints;
  e.Block(u"EC").GetRedirect(u"EC");
  EXPECT_NE(e.Block(u"EC").RedirectNote.find(u"Arc interpolation for this plane is disabled in this option file."),
            std::u16string::npos);
  e.shared.ProcessingMode = corProcessingMode::kNormal;
  e.Block(u"EC").GetRedirect(u"EC");
  EXPECT_EQ(e.Block(u"EC").RedirectNote, u"");
}

TEST(corBlockCircular, LinearisedQuarterArcHas19EqualChords) {
  ArcEngine e;
  e.shared.ArcState = corArcState::kEngineLinearizes;
  e.Arc(0, 90);
  e.Block(u"LC", {e.BlockNumber(), e.Text(u"G1")});
  const utlBstring text = e.Run(u"EC");
  // R10 within 0.01, written with three decimals: 19 chords.
  EXPECT_EQ(Lines(text), 19);
  EXPECT_NEAR(e.Get(u"X"), 0, 1e-9);
  EXPECT_NEAR(e.Get(u"Y"), 10, 1e-9);
}

TEST(corBlockCircular, ChordPointsLieOnTheArcWithinTheTolerance) {
  ArcEngine e;
  e.Arc(0, 90);
  corBlockCircular& lc = e.Block(u"LC");
  lc.BeginOutput();
  std::vector<double> angles;
  for (const matVector3D& p : lc.GetLinearPoints()) {
    EXPECT_NEAR(std::hypot(p.x, p.y), 10, 1e-9);
    angles.push_back(std::atan2(p.y, p.x) / kDegree);
  }
  ASSERT_EQ(angles.size(), 19u);
  for (std::size_t i = 0; i < angles.size(); ++i) EXPECT_NEAR(angles[i], 90.0 / 19 * (i + 1), 1e-9);
}

struct ChordCase {
  const char* name;
  double from, to, radius, tolerance;
  bool clockwise;
  std::size_t points;
};

void PrintTo(const ChordCase& c, std::ostream* os) { *os << c.name; }

class ChordPoints : public testing::TestWithParam<ChordCase> {};

// The last chord point is the arc's end itself (the end point of radius 10,
// whatever the radius record says).
TEST_P(ChordPoints, EndOnTheArcsEnd) {
  ArcEngine e;
  const ChordCase& c = GetParam();
  e.Arc(c.from, c.to, c.clockwise);
  e.Set(u"RD", c.radius);
  e.Set(u"AT", c.tolerance);
  corBlockCircular& lc = e.Block(u"LC");
  lc.BeginOutput();
  ASSERT_EQ(lc.GetLinearPoints().Count(), c.points);
  const matVector3D& last = *lc.GetLinearPoints().Last()->value;
  EXPECT_TRUE(std::isfinite(last.x) && std::isfinite(last.y));
  EXPECT_NEAR(last.x, 10 * std::cos(c.to * kDegree), 1e-9);
  EXPECT_NEAR(last.y, 10 * std::sin(c.to * kDegree), 1e-9);
}

// The centre comes rounded to the output's decimals: the last chord point,
// taken from the angles about it, would stand beside the end (at a large
// radius a step the control cuts). It is the end itself.
TEST(corBlockCircular, LastChordPointIsTheEndWhereTheCentreIsRounded) {
  ArcEngine e;
  e.Arc(0, 90);
  e.Set(u"I", 0.0004);
  e.Set(u"J", -0.0004);
  corBlockCircular& lc = e.Block(u"LC");
  lc.BeginOutput();
  const matVector3D& last = *lc.GetLinearPoints().Last()->value;
  EXPECT_EQ(last.x, e.Get(u"X", 1));
  EXPECT_EQ(last.y, e.Get(u"Y", 1));
}

INSTANTIATE_TEST_SUITE_P(Cases, ChordPoints,
                         testing::Values(ChordCase{"start_meets_end_turns_once_round", 30, 30, 10, 0.01, false, 74},
                                         ChordCase{"clockwise_start_meets_end_turns_once_round", 30, 30, 10, 0.01, true,
                                                   74},
                                         ChordCase{"clockwise_quarter", 90, 0, 10, 0.01, true, 19},
                                         // The radius is the points' own: a record of 0 does not make the arc a point.
                                         ChordCase{"radius_record_of_zero", 0, 90, 0, 0.01, false, 19},
                                         ChordCase{"tolerance_beyond_the_diameter", 0, 90, 10, 25, false, 1},
                                         ChordCase{"tolerance_of_the_diameter", 0, 180, 10, 20, false, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(corBlockCircular, TooSmallArcToleranceStopsTheRun) {
  ArcEngine e;
  e.Arc(0, 90);
  e.Set(u"AT", 1e-9);
  qvtest::ExpectRaised(e.output, 27, [&] { e.Block(u"LC").BeginOutput(); });
}

TEST(corBlockCircular, AbortedArcLeavesNoPointsForTheNext) {
  ArcEngine e;
  e.Arc(0, 90);
  corBlockCircular& lc = e.Block(u"LC");
  lc.BeginOutput();  // its points are never written
  e.Arc(0, 45);
  lc.BeginOutput();
  EXPECT_EQ(lc.GetLinearPoints().Count(), 10u);
}

struct QuadrantCase {
  const char* name;
  double from, to;
  bool clockwise;
  int blocks;
};

void PrintTo(const QuadrantCase& c, std::ostream* os) { *os << c.name; }

class QuadrantSplit : public testing::TestWithParam<QuadrantCase> {};

TEST_P(QuadrantSplit, GivesOneBlockPerPiece) {
  ArcEngine e;
  e.shared.QuadrantMode = true;
  const QuadrantCase& c = GetParam();
  e.Arc(c.from, c.to, c.clockwise);
  e.Block(u"KC", {e.BlockNumber(), e.Text(c.clockwise ? u"G2" : u"G3")});
  EXPECT_EQ(Lines(e.Run(u"EC")), c.blocks);
  EXPECT_NEAR(e.Get(u"X", 1), 10 * std::cos(c.to * kDegree), 1e-3);
  EXPECT_NEAR(e.Get(u"Y", 1), 10 * std::sin(c.to * kDegree), 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Cases, QuadrantSplit,
                         testing::Values(QuadrantCase{"quarter_from_0_to_90", 0, 90, false, 1},
                                         QuadrantCase{"from_45_to_200", 45, 200, false, 3},
                                         QuadrantCase{"clockwise_from_200_to_45", 200, 45, true, 3},
                                         QuadrantCase{"inside_one_quadrant", 10, 80, false, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(corBlockCircular, QuadrantPointsOfA45To200Arc) {
  ArcEngine e;
  e.shared.QuadrantMode = true;
  e.Arc(45, 200);
  corBlockCircular& kc = e.Block(u"KC");
  kc.BeginOutput();
  std::vector<std::pair<double, double>> points;
  for (const matVector3D& p : kc.GetQuadrantPoints()) points.emplace_back(p.x, p.y);
  ASSERT_EQ(points.size(), 4u);
  EXPECT_NEAR(points[1].first, 0, 1e-9);
  EXPECT_NEAR(points[1].second, 10, 1e-9);
  EXPECT_NEAR(points[2].first, -10, 1e-9);
  EXPECT_NEAR(points[2].second, 0, 1e-9);
}

TEST(corBlockCircular, UnsplitArcIsOneBlockWithItsAngles) {
  ArcEngine e;
  e.Arc(45, 200);
  e.Block(u"KC", {e.Text(u"G3")});
  EXPECT_EQ(e.Run(u"EC"), u"G3;");
  corRegBase& angle = *e.Register(u"AA");
  EXPECT_NEAR(angle.GetRealEx(0, 0, 0, 0, 0), 45, 1e-9);
  EXPECT_NEAR(angle.GetRealEx(0, 0, 0, 1, 0), 200, 1e-9);
}

TEST(corBlockCircular, IncrementalCentreCountsFromTheArcStart) {
  ArcEngine e;
  qvtest::FormatFields incremental = qvtest::Decimals(3);
  incremental.incremental = 1;
  corRegBase& i = *e.Register(u"I");
  incremental.DefineInto(e.formats.GetFormat(i.GetFormatIndex()));
  e.Arc(0, 90);
  e.Set(u"I", 0);
  e.Set(u"J", 0);
  e.Block(u"EC").BeginOutput();
  // The reference of I is the start X: the centre goes out as −10.
  EXPECT_NEAR(i.GetRealEx(2, 0, 0, 1, 1), 10, 1e-9);
  // X stays absolute.
  EXPECT_NEAR(e.Register(u"X")->GetRealEx(2, 0, 0, 1, 0), 0, 1e-9);
}

TEST(corBlockCircular, MiddlePointWritesNothing) {
  ArcEngine e;
  e.shared.ArcState = corArcState::kInputPoints;
  e.Block(u"CM", {e.Text(u"never")});
  EXPECT_EQ(e.Block(u"CM").BeginOutput(), u"");
  EXPECT_EQ(e.Block(u"CM").StepPending, 0);
}

// The points an arc block writes, each (first, second, axis) of its plane
// as the registers hold them after the step, as the block map steps it.
std::vector<matVector3D> Steps(ArcEngine& e, corBlockCircular& block) {
  std::vector<matVector3D> points;
  block.BeginOutput();
  while (block.StepPending) {
    block.StepPending = 0;
    block.DoAction();
    points.emplace_back(e.Get(u"X", 1), e.Get(u"Y", 1), e.Get(u"Z", 1));
  }
  return points;
}

// The angle in degrees that the path turns through, point by point from the
// start (each step taken the short way round).
double TurnedDegrees(const matVector3D& start, const std::vector<matVector3D>& points) {
  double turned = 0, previous = std::atan2(start.y, start.x);
  for (const matVector3D& p : points) {
    const double angle = std::atan2(p.y, p.x);
    turned += std::remainder(angle - previous, 2 * std::numbers::pi);
    previous = angle;
  }
  return turned / kDegree;
}

struct FullCircleCase {
  const char* name;
  double endOffsetDegrees;  // where the end lies against the start, in the arc's direction
  bool clockwise;
  int quadrants;       // the option file splits arcs at the quadrants
  double endRise = 0;  // the end's Z against the start's, below the output resolution
};

void PrintTo(const FullCircleCase& c, std::ostream* os) { *os << c.name; }

class FullCircle : public testing::TestWithParam<FullCircleCase> {};

// An arc whose end is its start, or a hair short of it (within the output
// resolution), is one whole turn in its direction: arc pieces as any other
// arc, two halves, or the quadrants' pieces when they are split.
TEST_P(FullCircle, IsOneWholeTurnOfArcPiecesInItsDirection) {
  const FullCircleCase& c = GetParam();
  ArcEngine e;
  e.shared.LinearizationSource = true;
  e.shared.QuadrantMode = c.quadrants;
  const double sense = c.clockwise ? -1 : 1;
  e.Arc(30, 30 + sense * c.endOffsetDegrees, c.clockwise);
  e.Set(u"Z", e.Get(u"ZB") + c.endRise);
  ASSERT_EQ(e.Block(u"EC").GetRedirect(u"EC"), u"KC");
  corBlockCircular& block = e.Block(u"KC");
  corRegBase& angle = *e.Register(u"AA");
  block.BeginOutput();
  double turned = 0;
  std::size_t pieces = 0;
  while (block.StepPending) {
    block.StepPending = 0;
    block.DoAction();
    ++pieces;
    turned += angle.GetRealEx(0, 0, 0, 1, 0) - angle.GetRealEx(0, 0, 0, 0, 0);
    EXPECT_NEAR(std::hypot(e.Get(u"X", 1), e.Get(u"Y", 1)), 10, 1e-3);
  }
  EXPECT_EQ(pieces, c.quadrants ? 5u : 2u);
  EXPECT_NEAR(turned, sense * 360, 0.01);
  EXPECT_NEAR(e.Get(u"X", 1), e.Get(u"XB"), 1e-3);
  EXPECT_NEAR(e.Get(u"Y", 1), e.Get(u"YB"), 1e-3);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FullCircle,
    testing::Values(FullCircleCase{"exact", 0, false, 0}, FullCircleCase{"a_hair_short", -0.003, false, 0},
                    FullCircleCase{"clockwise_exact", 0, true, 0},
                    FullCircleCase{"clockwise_a_hair_short", -0.003, true, 0}, FullCircleCase{"quadrants", 0, false, 1},
                    FullCircleCase{"clockwise_quadrants", 0, true, 1},
                    // Single-precision input: the ends a hair apart along the axis.
                    FullCircleCase{"ends_apart_along_the_axis_by_a_hair", 0, false, 0, 1e-9},
                    FullCircleCase{"ends_apart_along_the_axis_within_the_resolution", 0, true, 0, -0.0004}),
    [](const auto& info) { return std::string(info.param.name); });

struct HelixCase {
  const char* name;
  int arcState;  // 2: arc pieces split at the quadrants, 3: the engine's chords
  double from, to;
  bool clockwise;
  std::size_t steps;
};

void PrintTo(const HelixCase& c, std::ostream* os) { *os << c.name; }

class Helix : public testing::TestWithParam<HelixCase> {};

// A helical arc from Z 0 down to Z -4: every piece and every chord descends
// by its share of the sweep, and the last ends at the arc's end depth.
TEST_P(Helix, EachStepTakesItsShareOfTheDepth) {
  const HelixCase& c = GetParam();
  ArcEngine e;
  e.shared.ArcState = static_cast<corArcState>(c.arcState);
  e.shared.LinearizationSource = true;
  e.shared.QuadrantMode = true;
  e.Arc(c.from, c.to, c.clockwise);
  e.Set(u"ZB", 0);
  e.Set(u"Z", -4);
  const matVector3D start(e.Get(u"XB"), e.Get(u"YB"), 0);
  const std::vector<matVector3D> points = Steps(e, e.Block(c.arcState == 2 ? u"KC" : u"LC"));
  ASSERT_EQ(points.size(), c.steps);
  const double sweep = TurnedDegrees(start, points);
  std::vector<matVector3D> walked;
  for (const matVector3D& p : points) {
    walked.push_back(p);
    EXPECT_NEAR(p.z, -4 * TurnedDegrees(start, walked) / sweep, 1e-3);
  }
  EXPECT_NEAR(points.back().z, -4, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Cases, Helix,
                         testing::Values(HelixCase{"pieces_of_a_half_turn", 2, 0, 180, false, 2},
                                         HelixCase{"pieces_from_45_to_200", 2, 45, 200, false, 3},
                                         HelixCase{"clockwise_pieces_from_200_to_45", 2, 200, 45, true, 3},
                                         HelixCase{"pieces_of_a_full_turn", 2, 30, 30, false, 5},
                                         HelixCase{"chords_of_a_quarter", 3, 0, 90, false, 19},
                                         HelixCase{"chords_of_a_full_turn", 3, 30, 30, false, 74},
                                         HelixCase{"clockwise_chords_of_a_full_turn", 3, 30, 30, true, 74}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(corBlockCircular, FlatArcLeavesTheAxisCoordinateAlone) {
  ArcEngine e;
  e.shared.ArcState = corArcState::kEngineLinearizes;
  e.Arc(0, 90);
  e.Set(u"ZB", -2);
  e.Set(u"Z", -2);
  for (const matVector3D& p : Steps(e, e.Block(u"LC"))) EXPECT_EQ(p.z, -2);
}

TEST(corBlockCircular, HelicalWholeTurnTurnsTheArcAngleOnceRound) {
  ArcEngine e;
  e.Arc(30, 30, true);
  e.Set(u"ZB", 0);
  e.Set(u"Z", -4);
  // Not full at the output resolution (its depth differs): an arc block.
  ASSERT_EQ(e.Block(u"EC").GetRedirect(u"EC"), u"KC");
  e.Block(u"KC").BeginOutput();
  corRegBase& angle = *e.Register(u"AA");
  EXPECT_NEAR(angle.GetRealEx(0, 0, 0, 0, 0), 30, 1e-9);
  EXPECT_NEAR(angle.GetRealEx(0, 0, 0, 1, 0), 30 - 360, 1e-9);
}

}  // namespace

// An arc whose end lies a hair past its start (0.003 degrees at radius 10
// is half a digit of the output) swept next to nothing: one line to the
// end, never a whole circle, in every arc state that writes arcs or chords.
TEST(corBlockCircular, ArcTooShortForTheOutputIsALine) {
  for (const int state : {2, 3, 5})
    for (const double offset : {0.003, 0.008})
      for (const bool clockwise : {false, true}) {
        ArcEngine e;
        e.shared.ArcState = static_cast<corArcState>(state);
        const double sense = clockwise ? -1 : 1;
        e.Arc(30, 30 + sense * offset, clockwise);
        EXPECT_EQ(e.Block(u"EC").GetRedirect(u"EC"), u"LM") << state << " " << offset << " " << clockwise;
        EXPECT_EQ(e.Register(u"MM")->GetString(0), u"LIN");
        EXPECT_FALSE(e.shared.ArcChordsPending);
      }
}
