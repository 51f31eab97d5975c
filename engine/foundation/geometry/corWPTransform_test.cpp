#include "engine/foundation/geometry/corWPTransform.h"
#include "engine/processing/positioning/corPositioningPlanner.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/foundation/formats/corWordFormatMap.h"
#include "engine/foundation/formats/testing/FormatFields.h"
#include "engine/foundation/geometry/geometryTestSupport.h"
#include "engine/foundation/geometry/testing/IdentityTrsLink.h"
#include "engine/foundation/registers/corRegCoord.h"
#include "engine/foundation/registers/corRegEnum.h"
#include "engine/foundation/registers/corRegPlain.h"
#include "engine/foundation/registers/corRegRate.h"
#include "engine/foundation/registers/corRegisterMap.h"
#include "engine/foundation/registers/corSharedData.h"
#include "engine/foundation/registers/testing/RecordingCoordCtrl.h"
#include "engine/foundation/registers/testing/RecordingOutput.h"
#include "engine/foundation/util/utlReportedError.h"

namespace {

using qvtest::ExpectRaised;
using qvtest::IdentityTrsLink;
using qvtest::RecordingCoordCtrl;
using qvtest::RecordingOutput;
using Names = std::vector<std::string>;

// The rows are the axes of the turned system: its X axis is (0, 1, 0) and its Y axis (-1, 0, 0). A
// vector is converted by its products with the rows, so (10, 0, 0) becomes (0, -10, 0).
const matMatrix3D kQuarterTurnAboutZ(0, 1, 0, -1, 0, 0, 0, 0, 1);

// Members are built in declaration order, and the later ones take pointers to the earlier ones:
// the map needs shared, output and control, the formats need the map, and the transform needs them
// all. Keep that order when adding members.
class WorkplaneTransformTest : public ::testing::Test {
 protected:
  WorkplaneTransformTest() {
    shared.Reset();
    const qvtest::FormatFields& f = qvtest::kDefaultFormat;
    // The registers get a format before a test sets or converts a value, because local conversions
    // round to the decimals of the format.
    formats.AddFormat(f.FlagWord(), f.width, f.mZeroString, f.mDecPlaces, f.iZeroString, f.iDecPlaces, 1, 1.0, 1.0);
    // This gives the transformer to the map only. The transform finds it through
    // shared.Transformer, which stays unset until LinkTransformer.
    map.Transformer = transformer;
    static_cast<corRegRate&>(Reg(u"F")).SetLimits(0.0, 10000.0, 3000.0);
    transform.Reset();
  }

  corRegBase& Reg(const char16_t* id) { return *map.GetRegister(id); }
  corRegCoord& Coord(const char16_t* id) { return static_cast<corRegCoord&>(Reg(id)); }
  // The index which picks the side: 0 is the global value, 1 the local one. Setting a side also
  // marks it as set last, which decides the direction of the next conversion.
  void Set(const char16_t* id, double value, int which = 0) { Reg(id).SetReal(value, 6, which); }
  // Reads the stored number itself, so a comparison sees the exact result of a conversion.
  double Get(const char16_t* id, int which = 0) { return *Reg(id).GetRawRealRef(which); }
  void SetMw(const char16_t* text) {
    auto& mw = static_cast<corRegEnum&>(Reg(u"MW"));
    mw.SetLabelValue(text, {});
    mw.SetString(text);
  }
  // Call this before the step under test. Without it TransformMove and UpdateWorkplane work with
  // no transformer calls.
  void LinkTransformer() { shared.Transformer = transformer; }
  // Writes the axes row by row, O1 to O3 holding the first axis. For the quarter turn this gives
  // O2 = 1 and O4 = -1. Only registers change; the shared record follows when the transform reads
  // them.
  void SetWorkplaneRegisters(const matVector3D& origin, const matMatrix3D& axes) {
    const char16_t* ids[] = {u"O1", u"O2", u"O3", u"O4", u"O5", u"O6", u"O7", u"O8", u"O9"};
    for (int i = 0; i < 9; ++i) Set(ids[i], axes.m[i]);
    Set(u"XO", origin.x);
    Set(u"YO", origin.y);
    Set(u"ZO", origin.z);
  }

  corSharedData shared;
  RecordingOutput output;
  // Kept as a raw pointer so that tests can read its recordings, while the map holds it through a
  // smart pointer.
  RecordingCoordCtrl* control = new RecordingCoordCtrl;
  corRegisterMap map{&shared, &output, utlSmartPtr<corCoordCtrlLink>(control)};
  corWordFormatMap formats{&map, &shared, &output};
  corWPTransform transform{&map, &formats, &shared, &output};
  qvcom::ComPtr<IdentityTrsLink> transformer = qvcom::MakeObject<IdentityTrsLink>();
};

TEST_F(WorkplaneTransformTest, ResetLeavesAnIdentityDeltaAndNoLocalWorkplane) {
  // Starts from a moved, turned and absolute delta, so that each of the values checked below must
  // really be reset.
  transform.SetDeltaWorkplane(matWorkplane3D(matVector3D(1, 2, 3), kQuarterTurnAboutZ), 2);
  transform.Reset();
  EXPECT_EQ(transform.GetDeltaMode(), 0);
  EXPECT_EQ(transform.GetDeltaWorkplane().axes, matMatrix3D::Identity());
  EXPECT_EQ(transform.GetDeltaWorkplane().origin, matVector3D());
  // The local workplane goes back to a default matrix, not to the identity as the delta does.
  EXPECT_EQ(transform.GetLocalWorkplane().axes, matMatrix3D());
  EXPECT_EQ(transform.IsLocalActive(), 0);
  // The groups hold the registers of the map as it is now.
  map.Reset();
  transform.Reset();
  // Compares addresses: after the map is reset the group must point at the register the map holds
  // now.
  EXPECT_EQ(transform.Group(9).Register(2), &Coord(u"KT"));
}

TEST_F(WorkplaneTransformTest, RefreshCopiesTheValueSetLastToTheOther) {
  Set(u"X", 5.0);  // global
  transform.RefreshPointRegisters();
  EXPECT_EQ(Get(u"X", 1), 5.0);
  EXPECT_EQ(Coord(u"X").GetMarker(), corRegCoord::kConsistent);

  // Only the local side of Y and Z is new here. X is consistent from the first refresh, so its
  // group is not in conflict, and its global value stays 5.
  Set(u"Y", 1.0, 1);  // local
  Set(u"Z", 2.0, 1);
  transform.RefreshPointRegisters();
  EXPECT_EQ(Get(u"Y"), 1.0);
  EXPECT_EQ(Get(u"Z"), 2.0);
  EXPECT_EQ(Get(u"X"), 5.0);
  for (const char16_t* id : {u"X", u"Y", u"Z"}) EXPECT_EQ(Coord(id).GetMarker(), corRegCoord::kConsistent);
}

// With no local workplane active a conversion is a plain copy, so what is tested is which groups
// are visited, not the arithmetic.
TEST_F(WorkplaneTransformTest, EveryMarkedGroupIsConvertedWhereverItStandsInTheOrder) {
  // One coordinate of each group, the first and the last in conversion order included.
  const char16_t* ids[] = {u"X", u"XF", u"XB", u"I", u"XA", u"CX", u"BX", u"VI", u"IT", u"IF"};
  // Runs one round more than there are names: rounds 0 to 9 set one register each, and round 10
  // sets all ten.
  for (std::size_t alone = 0; alone <= std::size(ids); ++alone) {
    SCOPED_TRACE(alone);
    // Each group alone, then all of them at once.
    const auto chosen = [&](std::size_t i) { return alone == std::size(ids) || i == alone; };
    // Adding the round number gives each register a new value whenever it is set again. X gets 3
    // in round 0 and 13 in round 10, so an old copy cannot pass for a new one.
    for (std::size_t i = 0; i < std::size(ids); ++i)
      if (chosen(i)) Set(ids[i], 3.0 + static_cast<double>(i + alone));
    transform.RefreshPointRegisters();
    for (std::size_t i = 0; i < std::size(ids); ++i) {
      if (!chosen(i)) continue;
      EXPECT_EQ(Get(ids[i], 1), 3.0 + static_cast<double>(i + alone)) << std::string(ids[i], ids[i] + 2);
      EXPECT_EQ(Coord(ids[i]).GetMarker(), corRegCoord::kConsistent) << std::string(ids[i], ids[i] + 2);
    }
    // Collects the mark bits of groups 1 to 10 and checks just these, since a refresh must leave
    // none of them pending.
    std::uint32_t groupBits = 0;
    for (int number = 1; number <= 10; ++number) groupBits |= transform.Group(number).MarkBits();
    EXPECT_EQ(shared.MarkedPointGroups & groupBits, 0u);
  }
}

TEST_F(WorkplaneTransformTest, ADeltaThatMovesNothingAssignsNewGlobalValuesAgainAsTheyAre) {
  const matWorkplane3D model(matVector3D(5, 0, 0), kQuarterTurnAboutZ);
  const struct {
    const char* name;
    matWorkplane3D delta;
    bool absoluteAgainstModel;
    double x;  // X after the conversion of a new X of -0.0 ... (sign kept) or 11
  } cases[] = {
      {"identity", matWorkplane3D(matVector3D(), matMatrix3D::Identity()), false, 11.0},
      {"within tolerance", matWorkplane3D(matVector3D(0, 0, 1e-12), matMatrix3D::Identity()), false, 11.0},
      {"moved", matWorkplane3D(matVector3D(1, 0, 0), matMatrix3D::Identity()), false, 10.0},
      // Given absolute, it is the model workplane itself: relative to it, nothing moves.
      {"the model's own", model, true, 11.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Mode 1 is a delta relative to the model, mode 2 an absolute one. Only the absolute one needs
    // the model workplane, which turns it into a relative delta before any point is converted.
    transform.SetDeltaWorkplane(c.delta, c.absoluteAgainstModel ? 2 : 1);
    if (c.absoluteAgainstModel) transform.InitModelWorkplane(model);
    Set(u"X", 11.0);
    for (const char16_t* id : {u"Y", u"IT"}) {
      Set(id, 1.0);  // a zero of either sign would compare equal to the 0 there and not be taken
      Set(id, -0.0);
    }
    // In the moved case X becomes 11 - 1 = 10; in the other three the delta has no effect and X
    // stays 11.
    transform.TransformPointsBack();
    EXPECT_NEAR(Get(u"X"), c.x, 1e-9);
    // A new value that the delta leaves as it is keeps its bits, sign of zero included.
    if (c.x == 11.0) {
      // Exact comparisons on purpose: subtracting a zero origin and multiplying by an identity
      // could turn -0.0 into 0.0, which a tolerance check would not notice.
      EXPECT_EQ(Get(u"X"), 11.0);
      EXPECT_TRUE(std::signbit(Get(u"Y")));
      EXPECT_TRUE(std::signbit(Get(u"IT")));
    }
    // Converted values count as newly set global ones, so the following refresh still has to carry
    // them to the local side.
    for (const char16_t* id : {u"X", u"Y", u"Z", u"IT"})
      EXPECT_EQ(Coord(id).GetMarker(), corRegCoord::kGlobalLast) << std::string(id, id + 2);
    EXPECT_EQ(Coord(u"X").GetInitState(), corRegBase::kAssigned);
    transform.RefreshPointRegisters();
    // Back to a state of its own: the next case starts from the same X.
    Set(u"X", 0.0);
    // Makes both sides agree again and clears the marks, so that the next case starts without a
    // pending value.
    transform.RefreshPointRegisters();
  }
}

TEST_F(WorkplaneTransformTest, AGroupSetInBothSystemsIsError62) {
  Set(u"X", 5.0);     // global
  Set(u"Y", 1.0, 1);  // local
  // Both operations run on the same registers without setting them again, so the first error must
  // leave the conflicting marks in place.
  for (auto operation : {&corWPTransform::RefreshPointRegisters, &corWPTransform::TransformPoints}) {
    const auto report = ExpectRaised(output, 62, [&] { (transform.*operation)(); });
    // The report names the whole group, Z included, although only X and Y were set.
    EXPECT_EQ(report.args, (std::vector<std::u16string>{u"X", u"Y", u"Z"}));
    EXPECT_EQ(report.flagOrKind, 0);
  }
  // So does TransformAll while the local workplane stays as it was (a switch
  // re-marks the group's global values as set last).
  ExpectRaised(output, 62, [&] { transform.TransformAll(0); });
}

// The comparison is exact in letter case, so "on" counts as off.
TEST_F(WorkplaneTransformTest, TheLocalWorkplaneIsOnOnlyWhileMwReadsExactlyOn) {
  const struct {
    const char16_t* mw;
    bool on;
  } cases[] = {{u"OFF", false}, {u"ON", true}, {u"on", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(utlBstring(c.mw).ToUtf8());
    SetMw(c.mw);
    EXPECT_EQ(transform.IsWorkplaneOn(), c.on);
    // IsWorkplaneOn reads MW directly, but the active state follows only when TransformAll runs.
    transform.TransformAll(0);
    EXPECT_EQ(transform.IsLocalActive(), c.on ? 1 : 0);
  }
}

TEST_F(WorkplaneTransformTest, SwitchingTheLocalWorkplaneOnRecomputesTheLocalValuesOfTheMovingGroups) {
  // The origin at X = 10 makes the two systems differ by 10 in X alone, so a global 15 reads 5
  // locally.
  shared.CurrentWorkplane.workplane.Set(matVector3D(10, 0, 0), matMatrix3D::Identity());
  transform.TransformMove(0);  // local workplane := the record's, MW off
  Set(u"X", 15.0);
  Set(u"XF", 16.0);
  Set(u"BX", 17.0);
  Set(u"IT", 1.0);
  // While MW is off the local values are copies. This leaves every register consistent before the
  // switch, so later changes come from the switch alone.
  transform.TransformAll(0);
  ASSERT_EQ(Get(u"X", 1), 15.0);  // copied while off
  control->attachPointCalls.clear();

  SetMw(u"ON");
  transform.TransformAll(0);
  // The switch itself must reach the coordinate control, exactly once.
  EXPECT_EQ(control->attachPointCalls, std::vector<int>{0});
  EXPECT_EQ(Get(u"X", 1), 5.0);
  EXPECT_EQ(Get(u"XF", 1), 6.0);
  EXPECT_EQ(Get(u"IT", 1), 1.0);   // a direction does not move with the origin
  EXPECT_EQ(Get(u"BX", 1), 17.0);  // group 6 is not re-marked
  EXPECT_EQ(Coord(u"X").GetMarker(), corRegCoord::kConsistent);

  // While on, a new local value gives the global one.
  Set(u"Y", 3.0, 1);
  transform.TransformAll(0);
  EXPECT_EQ(Get(u"Y"), 3.0);
  // The way back adds the origin: local 2 gives global 2 + 10 = 12.
  Set(u"X", 2.0, 1);
  transform.TransformAll(0);
  EXPECT_EQ(Get(u"X"), 12.0);
}

// The shift of 0.001234 has more digits than either rounding keeps, so the two results tell which
// number of places was used.
TEST_F(WorkplaneTransformTest, LocalConversionsRoundToFormatDecimalsDeltaOnesToOwnDecimals) {
  formats.AddFormat(qvtest::kDefaultFormat.FlagWord(), 9, u"0", 2, u"0", 2, 0, 1.0, 1.0);
  corRegCoord& x = Coord(u"X");
  x.SetFormat(1, u"", u"", 0, 5);  // format with 2 places, own 5
  shared.CurrentWorkplane.workplane.Set(matVector3D(0.001234, 0, 0), matMatrix3D::Identity());
  transform.TransformMove(0);
  SetMw(u"ON");
  x.SetReal(1.0, 5, 0);
  transform.TransformAll(0);
  EXPECT_EQ(x.GetReal(1), 1.0);  // 0.998766 to the format's 2 places

  transform.SetDeltaWorkplane(matWorkplane3D(matVector3D(0.001234, 0, 0), matMatrix3D::Identity()), 1);
  // Sets the global value anew, because only new global values are moved by the delta.
  x.SetReal(1.0, 5, 0);
  transform.TransformPointsBack();
  EXPECT_DOUBLE_EQ(x.GetReal(0), 0.99877);  // to its own 5 places
  EXPECT_EQ(x.GetMarker(), corRegCoord::kGlobalLast);
}

// The point (11, 2, 3) less the origin (1, 2, 3) is (10, 0, 0), which the rows of the turn make
// (0, -10, 0). The vector (1, 0, 0) is turned to (0, -1, 0) without the origin being taken off.
TEST_F(WorkplaneTransformTest, TheDeltaWorkplaneMovesNewGlobalPointsAndTurnsVectors) {
  transform.SetDeltaWorkplane(matWorkplane3D(matVector3D(1, 2, 3), kQuarterTurnAboutZ), 1);
  Set(u"X", 11.0);
  Set(u"Y", 2.0);
  Set(u"Z", 3.0);
  Set(u"IT", 1.0);
  Set(u"JT", 0.0);
  Set(u"KT", 0.0);
  Set(u"I", 7.0, 1);  // a local value is no new model coordinate
  transform.TransformPointsBack();
  EXPECT_NEAR(Get(u"X"), 0.0, 1e-12);
  EXPECT_NEAR(Get(u"Y"), -10.0, 1e-12);
  EXPECT_NEAR(Get(u"IT"), 0.0, 1e-12);
  EXPECT_NEAR(Get(u"JT"), -1.0, 1e-12);
  EXPECT_EQ(Get(u"I"), 0.0);
}

// For mode 2 the difference (5, 5, 0) - (5, 0, 0) = (0, 5, 0) is expressed in the model's axes as
// (5, 0, 0), and the mode drops to 1 so that it is not converted again. Modes 1 and 0 pass
// unchanged.
TEST_F(WorkplaneTransformTest, AbsoluteDeltaIsReexpressedAgainstTheModelWorkplaneOnce) {
  const matWorkplane3D model(matVector3D(5, 0, 0), kQuarterTurnAboutZ);
  const struct {
    int mode;
    matVector3D origin;
    int modeAfter;
  } cases[] = {{2, {5, 0, 0}, 1}, {1, {5, 5, 0}, 1}, {0, {5, 5, 0}, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    transform.SetDeltaWorkplane(matWorkplane3D(matVector3D(5, 5, 0), matMatrix3D::Identity()), c.mode);
    transform.InitModelWorkplane(model);
    ExpectNear(transform.GetDeltaWorkplane().origin, c.origin, 1e-12);
    EXPECT_EQ(transform.GetDeltaMode(), c.modeAfter);
  }
  // An identity given as absolute becomes the inverse of the model's turn, which for a rotation is
  // its transpose.
  transform.SetDeltaWorkplane(matWorkplane3D(matVector3D(), matMatrix3D::Identity()), 2);
  transform.InitModelWorkplane(model);
  ExpectNear(transform.GetDeltaWorkplane().axes, kQuarterTurnAboutZ.Transpose(), 1e-12);
}

// An offset of 1e-12 is within tolerance and counts as no delta, so the register values 1, 2, 3
// must not reach the record.
TEST_F(WorkplaneTransformTest, UpdateWorkplaneWithATrivialDeltaReadsNoWorkplaneRegisters) {
  transform.SetDeltaWorkplane(matWorkplane3D(matVector3D(0, 0, 1e-12), matMatrix3D::Identity()), 1);
  LinkTransformer();
  SetWorkplaneRegisters(matVector3D(1, 2, 3), kQuarterTurnAboutZ);
  transform.UpdateWorkplane();
  EXPECT_EQ(shared.CurrentWorkplane.workplane.origin, matVector3D());
  EXPECT_TRUE(transformer->Calls().empty());
}

TEST_F(WorkplaneTransformTest, UpdateWorkplaneWithATurnedDeltaSwitchesToThreePlusTwoOnce) {
  transform.SetDeltaWorkplane(matWorkplane3D(matVector3D(1, 0, 0), kQuarterTurnAboutZ), 1);
  SetWorkplaneRegisters(matVector3D(1, 0, 0), matMatrix3D::Identity());
  Set(u"KT", 1.0);
  transform.UpdateWorkplane();
  // The repeated call must not request the machining mode again: the recorded list holds a single
  // 2.
  transform.UpdateWorkplane();
  EXPECT_TRUE(shared.MultiaxisUsed);
  EXPECT_EQ(control->machiningModes, std::vector<int>{2});
  // The workplane given in model coordinates, in base coordinates.
  ExpectNear(shared.CurrentWorkplane.workplane.origin, matVector3D(), 1e-12);
  ExpectNear(shared.CurrentWorkplane.workplane.axes, kQuarterTurnAboutZ.Transpose(), 1e-12);
  // The update also takes the new workplane over as the local one, so later conversions use the
  // same axes.
  EXPECT_EQ(transform.GetLocalWorkplane().axes, shared.CurrentWorkplane.workplane.axes);

  // A moved but unturned delta leaves the machining mode alone.
  shared.MultiaxisUsed = false;
  transform.SetDeltaWorkplane(matWorkplane3D(matVector3D(1, 0, 0), matMatrix3D::Identity()), 1);
  transform.UpdateWorkplane();
  EXPECT_FALSE(shared.MultiaxisUsed);
}

// Three stages: no transformer linked, linked but still at the from point, and linked after a
// move. Only the last may make transformer calls; the register conversion happens in the second
// stage too.
TEST_F(WorkplaneTransformTest, TransformMoveRepositionsTheCurrentPointOnlyWithALinkedTransformerAfterAMove) {
  shared.CurrentWorkplane.workplane.SetIdentity();
  shared.MultiaxisLinearization = 1;
  corPositioningPlanner(shared.Positioning).Positioned();
  Set(u"X", 1.0);
  Set(u"Y", 2.0);
  Set(u"Z", 3.0);
  // A tool vector of length 4 shows whether the transformer's vector of length 1 is written back.
  Set(u"KT", 4.0);
  transform.TransformMove(1);
  EXPECT_TRUE(transformer->Calls().empty());

  LinkTransformer();
  // Before the first move the registers hold no position of the tool: the
  // machine stays where it stands (at the from point, or nowhere yet).
  corPositioningPlanner(shared.Positioning).AtFromPoint();
  transform.TransformMove(1);
  EXPECT_TRUE(transformer->Calls().empty());
  EXPECT_EQ(Get(u"X", 1), 1.0);  // converted all the same

  corPositioningPlanner(shared.Positioning).Positioned();
  transformer->SetFeeds({1234.5});
  transform.TransformMove(1);
  EXPECT_EQ(transformer->CallNames(), (Names{"SetGeometryCompensation", "SetLinTolerance", "SetPosition",
                                             "GoToNextLinearizedPosition", "SetPosition", "SetLinTolerance"}));
  // The linearization tolerance is 0 while the point is set, and the last call puts it back to 1.
  EXPECT_EQ(transformer->Calls()[1].Arg(0), 0.0);
  EXPECT_EQ(transformer->Calls()[2].Arg(6), 1.0);  // rapid
  EXPECT_EQ(transformer->Calls()[5].Arg(0), 1.0);
  EXPECT_EQ(Get(u"KT"), 1.0);  // the transformer's (normalised) tool vector
  EXPECT_EQ(Get(u"X"), 1.0);
  EXPECT_EQ(Reg(u"F").GetReal(0), 1234.5);
  EXPECT_EQ(Get(u"X", 1), 1.0);  // then converted as a whole
}

// A workplane command moves nothing: it re-positions where the tool stands
// on the part, not at X Y Z, which hold the last block's machine words.
TEST_F(WorkplaneTransformTest, TransformMoveInPlaceRepositionsWhereTheToolStands) {
  shared.CurrentWorkplane.workplane.SetIdentity();
  shared.MultiaxisLinearization = 1;
  corPositioningPlanner(shared.Positioning).Positioned();
  // The point comes first, then the tool direction: (0.5, 0, 0.866) has length 1 and leans 30
  // degrees from Z towards X.
  const double pose[6] = {40.0, 30.0, 20.0, 0.5, 0.0, 0.8660254};
  corPositioningPlanner(shared.Positioning).ToolStandsAt(pose);
  Set(u"X", 7.071);
  Set(u"Y", 57.866);
  Set(u"Z", 48.768);
  Set(u"KT", 1.0);
  LinkTransformer();
  transform.TransformMove(corWPTransform::kConvertInPlace);
  const auto* aim = transformer->LastCall("SetPosition");
  // Stops the test before the null pointer is used if no position was set at all.
  ASSERT_NE(aim, nullptr);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(aim->Arg(k), pose[k]) << k;
}

// Covers two ways to fail: an error returned by a transformer call, which keeps its own code and
// text, and an unreachable position, which is raised as error 50.
TEST_F(WorkplaneTransformTest, RepositioningFailuresRaise) {
  shared.CurrentWorkplane.workplane.SetIdentity();
  corPositioningPlanner(shared.Positioning).Positioned();
  LinkTransformer();
  Set(u"KT", 1.0);
  transformer->InjectFailure("SetPosition", IdentityTrsLink::ErrorCode(213), u"bad vector");
  try {
    transform.TransformMove(1);
    ADD_FAILURE();
  } catch (const utlReportedError& code) {
    EXPECT_EQ(code.FiledBy(), utlReportedError::kByCallee);
  }
  EXPECT_EQ(output.GetStoredCode(), 213);  // filed without the error flag
  EXPECT_EQ(output.LastMsgText(), u"bad vector");

  // The injected failure has to go first, or SetPosition would fail with 213 again before
  // reachability matters.
  transformer->ClearFailures();
  transformer->SetUnreachable(true);
  const auto report = ExpectRaised(output, 50, [&] { transform.TransformMove(1); });
  EXPECT_EQ(report.flagOrKind, 1);
  EXPECT_EQ(output.GetMessageCategory(), utlInfoOutput::kMultiaxisError);
}

TEST_F(WorkplaneTransformTest, SetWorkplaneWritesAxesOriginAndEulerAngles) {
  shared.EulerConvention = 0;
  SetWorkplaneRegisters(matVector3D(1, 2, 3), kQuarterTurnAboutZ);
  transform.SetWorkplane();
  // The first axis (0, 1, 0) is X turned by 90 degrees about Z, so only CW differs from 0. The
  // registers hold degrees, unlike the record's radians.
  EXPECT_NEAR(Reg(u"AW").GetReal(0), 0.0, 1e-9);
  EXPECT_NEAR(Reg(u"BW").GetReal(0), 0.0, 1e-9);
  EXPECT_NEAR(Reg(u"CW").GetReal(0), 90.0, 1e-9);
  EXPECT_EQ(shared.ReferenceToolAxis, matVector3D(0, 0, 1));
  EXPECT_EQ(Get(u"O2"), 1.0);
  EXPECT_EQ(Get(u"O4"), -1.0);
  EXPECT_EQ(Get(u"ZO"), 3.0);

  // While a cycle holds its workplane, the registers are not read again.
  shared.CycleWorkplaneOpen = true;
  // The registers now say identity and origin 0, yet the call writes the held workplane back over
  // them, which is why ZO reads 3 again.
  SetWorkplaneRegisters(matVector3D(), matMatrix3D::Identity());
  transform.SetWorkplane();
  EXPECT_NEAR(Reg(u"CW").GetReal(0), 90.0, 1e-9);
  EXPECT_EQ(Get(u"ZO"), 3.0);
}

TEST_F(WorkplaneTransformTest, MachineAngleWorkplaneIsAskedOfTheTransformer) {
  LinkTransformer();
  shared.WorkplaneDefinition = corWorkplaneDefinition::kMachineAngles;
  shared.MultiaxisLinearization = 1;
  transformer->SetExtraAxes(u"AC", {30.0, 60.0});
  const char16_t* ids[] = {u"WPA", u"WPC", u"WPQ"};
  // The machine reports its rotary axes as A and C. C1 still finds C, as the value 60 below shows.
  const char16_t* axes[] = {u"A", u"C1", u"Q"};  // Q: a letter the machine lacks
  for (int i = 0; i < 3; ++i) {
    // The register must exist before Reg can look it up, and it must be listed in
    // WorkplaneAxisRegisters to receive an axis value.
    map.CreateRegister(ids[i], corRegisterMap::kDynamic, corRegBase::kReal, 0, 0);
    static_cast<corRegDynamic&>(Reg(ids[i])).AxisName = axes[i];
    map.WorkplaneAxisRegisters.push_back(map.GetRegister(ids[i]));
  }
  SetWorkplaneRegisters(matVector3D(4, 5, 6), matMatrix3D::Identity());
  transform.SetWorkplane();

  // The order matters: the transformer state is saved before SetPosition and restored after the
  // last query, so asking for a workplane does not leave the transformer at another position. The
  // tolerance changes enclose the whole exchange.
  EXPECT_EQ(transformer->CallNames(),
            (Names{"GetToolTipPoint", "GetToolVector", "SetLinTolerance", "BackupCurrentTransformerState",
                   "SetPosition", "GetLastConnectedPos2", "RotateVectorByMachineAngles", "RotateVectorByMachineAngles",
                   "RotateVectorByMachineAngles", "RestoreTransformerStateFromBackup", "SetLinTolerance"}));
  EXPECT_EQ(shared.CurrentWorkplane.machineCoords.names, u"XYZAC");
  EXPECT_EQ(Get(u"WX"), 4.0);
  EXPECT_EQ(Get(u"WZ"), 6.0);
  EXPECT_EQ(shared.CurrentWorkplane.workplane.axes, matMatrix3D::Identity());
  EXPECT_EQ(Get(u"WPA"), 30.0);
  EXPECT_EQ(Get(u"WPC"), 60.0);
  EXPECT_EQ(Get(u"WPQ"), 4.0);  // the first machine axis

  // No machine axes at all: the registers keep their values.
  corWorkplaneData empty;
  transform.StoreWorkplaneOutput(empty);
  EXPECT_EQ(Get(u"WPA"), 30.0);
}

TEST_F(WorkplaneTransformTest, MachineAngleWorkplaneFailuresAreFiledWithTheErrorFlag) {
  LinkTransformer();
  // Each round makes one step of the exchange fail, from the first query to the final restore.
  for (const char* method : {"GetToolTipPoint", "BackupCurrentTransformerState", "GetLastConnectedPos2",
                             "RotateVectorByMachineAngles", "RestoreTransformerStateFromBackup"}) {
    SCOPED_TRACE(method);
    transformer->ClearFailures();
    transformer->InjectFailure(method, IdentityTrsLink::ErrorCode(5), u"no");
    output.Clear();
    corWorkplaneData record;
    try {
      transform.WorkplaneFromMachine(matVector3D(), matVector3D(0, 0, 1), record);
      ADD_FAILURE();
    } catch (const utlReportedError& code) {
      EXPECT_EQ(code.FiledBy(), utlReportedError::kByCallee);
    }
    // The injected code 5 is stored as -5: the negative sign carries the error flag, unlike the
    // 213 of a failed repositioning.
    EXPECT_EQ(output.GetStoredCode(), -5);
  }
}

TEST_F(WorkplaneTransformTest, ToolAxisFarFromTheReferenceIsPutBack) {
  shared.ReferenceToolAxis = matVector3D(0, 0, 1);
  const struct {
    double angle;
    // The limit is 0.001 radians, tested 1e-9 to either side.
    bool changed;
  } cases[] = {{0.0, false}, {0.001 - 1e-9, false}, {0.001 + 1e-9, true}, {std::numbers::pi / 2, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.angle);
    // Tilts the tool vector in the XZ plane, so that its angle to the reference (0, 0, 1) is
    // exactly the case's angle.
    Set(u"IT", std::sin(c.angle));
    Set(u"JT", 0.0);
    Set(u"KT", std::cos(c.angle));
    EXPECT_EQ(transform.CheckToolAxis(), c.changed);
    // When put back, IT takes the reference's 0; within the limit the tilted value stays
    // untouched.
    EXPECT_EQ(Get(u"IT"), c.changed ? 0.0 : std::sin(c.angle));
  }
}

}  // namespace
