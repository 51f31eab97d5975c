/*
 * Drives the register map's multi-axis update against a transformer with identity kinematics that
 * logs its calls, and checks both directions of the exchange. Targets go from the registers
 * through Position or MoveMultiaxis into logged calls, whose names, order and arguments are
 * compared. Positions come back through NextLinearizedPosition, MachineCoords and the bound axis
 * registers. Failures are injected by method name and must end in a filed report and a raised
 * utlReportedError. A last test covers the behaviour of the identity transformer that the others
 * build on.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/foundation/geometry/geometryTestSupport.h"
#include "engine/foundation/geometry/testing/IdentityTrsLink.h"
#include "engine/foundation/registers/corRegCoord.h"
#include "engine/foundation/registers/corRegPlain.h"
#include "engine/foundation/registers/corRegRate.h"
#include "engine/foundation/registers/corRegisterMap.h"
#include "engine/foundation/registers/corSharedData.h"
#include "engine/foundation/registers/testing/RecordingCoordCtrl.h"
#include "engine/foundation/registers/testing/RecordingOutput.h"
#include "engine/foundation/util/utlReportedError.h"
#include "engine/processing/positioning/corPositioningPlanner.h"

namespace {

using qvtest::IdentityTrsLink;
using qvtest::RecordingCoordCtrl;
using qvtest::RecordingOutput;
using Names = std::vector<std::string>;

// Gives each test a fresh map, shared state, control and transformer, so call logs, skip requests
// and bindings do not carry over between tests. Within one test they do, which is why the loops
// below clear logs and failures themselves.
class MultiaxisUpdateTest : public ::testing::Test {
 protected:
  MultiaxisUpdateTest() {
    shared.Reset();
    map.Transformer = transformer;
    Rate().SetLimits(0.0, 10000.0, 3000.0);
  }

  corRegBase& Reg(const char16_t* id) { return *map.GetRegister(id); }
  corRegRate& Rate() { return static_cast<corRegRate&>(Reg(u"F")); }
  void SetGlobal(const char16_t* id, double value) { Reg(id).SetReal(value, 3, 0); }
  double Global(const char16_t* id) { return *Reg(id).GetRawRealRef(0); }
  void SetToolLength(const char16_t* zt, double tl) {
    Reg(u"ZT").SetString(zt);
    Reg(u"TL").SetReal(tl, 3, 0);
  }
  // A register bound to the machine axis of that name, appended to the axis registers.
  corRegBase& AddAxisRegister(const char16_t* id, const char16_t* axisName) {
    map.CreateRegister(id, corRegisterMap::kDynamic, corRegBase::kReal, 0, 0);
    auto& reg = static_cast<corRegDynamic&>(Reg(id));
    reg.AxisName = axisName;
    // Starts at -1, a value no test expects from the machine, so a register that was never written
    // can be told from one that was.
    reg.SetReal(-1.0, 3, 0);
    map.AxisRegisters.push_back(&reg);
    return reg;
  }
  // Writes X, Y and Z but leaves IT, JT and KT as the test set them. Tests set KT first, since the
  // transformer refuses a zero vector.
  void Position(double x, double y, double z, int reset = 0, int rapid = 0) {
    SetGlobal(u"X", x);
    SetGlobal(u"Y", y);
    SetGlobal(u"Z", z);
    map.SetMultiaxisPosition(u"X", u"Y", u"Z", u"IT", u"JT", u"KT", reset, rapid);
  }
  // Runs `action`, which must raise `raised` after filing a report with the
  // stored code `storedCode` (negative: with the error flag).
  void ExpectFailure(int raised, int storedCode, const std::function<void()>& action) {
    // Cleared first, so the report and stored code checked below can only come from the action.
    output.Clear();
    try {
      action();
      // Reached only when the action returns normally; it records the failure and lets the checks
      // after the handler run too.
      ADD_FAILURE() << "nothing was raised";
    } catch (const utlReportedError& code) {
      EXPECT_EQ(code.FiledBy(), raised);
    }
    EXPECT_TRUE(output.IsReported());
    EXPECT_EQ(output.GetStoredCode(), storedCode);
  }

  // The order of these members matters: the map is constructed from the shared state, the output
  // and the control, so they must be declared before it. The transformer comes later and is linked
  // in the constructor body.
  corSharedData shared;
  RecordingOutput output;
  // The raw pointer lets tests set up the control and read its recordings. The object is handed to
  // the map's smart pointer, and nothing here deletes it.
  RecordingCoordCtrl* control = new RecordingCoordCtrl;
  corRegisterMap map{&shared, &output, utlSmartPtr<corCoordCtrlLink>(control)};
  qvcom::ComPtr<IdentityTrsLink> transformer = qvcom::MakeObject<IdentityTrsLink>();
};

TEST_F(MultiaxisUpdateTest, ToolLengthIsZeroWhileZtIsOnElseTheRawValueOfTl) {
  const struct {
    const char16_t* zt;
    double tl;
    double expected;
  } cases[] = {
      {u"ON", 120.5, 0.0},
      {u"OFF", 120.5, 120.5},
      {u"OFF", 120.50049, 120.50049},  // not rounded to TL's three places
      {u"ON", 7.0, 0.0},               // ZT's change seen again after a kept answer
  };
  SetGlobal(u"KT", 1.0);
  for (const auto& c : cases) {
    SCOPED_TRACE(utlBstring(c.zt).ToUtf8());
    SetToolLength(c.zt, c.tl);
    // Each round must record exactly one offset, so the lengths of the round before are dropped.
    control->offsetLengths.clear();
    Position(1, 2, 3);
    double point[3], vector[3];
    // The control's offset is applied while a position is fetched, not while it is sent, so this
    // call is needed before the recorded lengths can be compared.
    ASSERT_EQ(map.NextLinearizedPosition(point, vector, nullptr), 1);
    EXPECT_EQ(transformer->LastCall("SetGeometryCompensation")->Arg(1), c.expected);
    EXPECT_EQ(control->offsetLengths, std::vector<double>{c.expected});
  }
}

TEST_F(MultiaxisUpdateTest, LinearisedPositionsComeBackWithMachineAxesAndFeedsUntilNoneIsLeft) {
  transformer->SetPositionsPerTarget(3);
  // Two feeds for three positions: the first gets 100, and the last feed, 200, serves both
  // remaining ones.
  transformer->SetFeeds({100.0, 200.0});
  SetToolLength(u"OFF", 10.0);
  control->offsetPerLength = 1.0;  // the control moves z down by the tool length
  SetGlobal(u"KT", 1.0);
  Position(0, 0, 0, 1);
  double point[3], vector[3], feed = 0;
  // The reset yields a position of its own. It is fetched here so that the loop below begins with
  // the first step of the next move.
  ASSERT_EQ(map.NextLinearizedPosition(point, vector, &feed), 1);  // the start
  Position(30, -3, 6);

  // The move from the origin to (30, -3, 6) is cut into three equal steps of (10, -1, 2).
  const struct { double x, y, z, feed; } expected[] = {{10, -1, 2, 100}, {20, -2, 4, 200}, {30, -3, 6, 200}};
  for (const auto& e : expected) {
    ASSERT_EQ(map.NextLinearizedPosition(point, vector, &feed), 1);
    EXPECT_NEAR(point[0], e.x, 1e-12);
    EXPECT_NEAR(point[1], e.y, 1e-12);
    EXPECT_NEAR(point[2], e.z - 10.0, 1e-12);  // after the control's offset
    EXPECT_EQ(feed, e.feed);
    EXPECT_EQ(vector[2], 1.0);
    EXPECT_EQ(map.MachineCoords.names, u"XYZ");
    EXPECT_NEAR(map.MachineCoords.values[0], e.x, 1e-12);
    EXPECT_NEAR(map.MachineCoords.values[2], e.z, 1e-12);  // the machine's own value
  }

  // None left: 0, and nothing that the caller holds changes.
  double keptPoint[3] = {7, 8, 9}, keptVector[3] = {0, 1, 0}, keptFeed = 55;
  // A copy, because the map fills its own MachineCoords during the call under test.
  const mtkMachineCoordSet before = map.MachineCoords;
  const std::size_t offsetsBefore = control->offsetLengths.size();
  EXPECT_EQ(map.NextLinearizedPosition(keptPoint, keptVector, &keptFeed), 0);
  EXPECT_EQ(keptPoint[0], 7);
  EXPECT_EQ(keptPoint[2], 9);
  EXPECT_EQ(keptVector[1], 1);
  EXPECT_EQ(keptFeed, 55);
  EXPECT_EQ(map.MachineCoords.names, before.names);
  EXPECT_EQ(map.MachineCoords.values, before.values);
  // No new entry means the control was not asked to offset a position that does not exist.
  EXPECT_EQ(control->offsetLengths.size(), offsetsBefore);
}

TEST_F(MultiaxisUpdateTest, AxisRegistersBindByTheFirstLetterOfTheirAxisName) {
  // The extra axes follow X, Y and Z, so A has index 3 with the value 40 and C has index 4 with
  // 50. The registers are added in another order to show that the letter decides, not the
  // position.
  transformer->SetExtraAxes(u"AC", {40.0, 50.0});
  corRegBase& c = AddAxisRegister(u"AXC", u"C");
  corRegBase& a = AddAxisRegister(u"AXA", u"A");
  corRegBase& x = AddAxisRegister(u"AXX", u"X");
  corRegBase& y = AddAxisRegister(u"AXY", u"Y");
  corRegBase& z = AddAxisRegister(u"AXZ", u"Z");
  SetGlobal(u"KT", 1.0);
  Position(1, 2, 3);
  map.RefreshMachineCoordinates();
  ASSERT_EQ(map.MachineCoords.names, u"XYZAC");

  map.BindMachineAxes();
  EXPECT_EQ(map.AxisCoordIndex, (std::vector<std::int32_t>{4, 3, 0, 1, 2}));
  EXPECT_EQ(c.GetReal(0), 50.0);
  EXPECT_EQ(a.GetReal(0), 40.0);
  EXPECT_EQ(x.GetReal(0), 1.0);
  EXPECT_EQ(y.GetReal(0), 2.0);
  EXPECT_EQ(z.GetReal(0), 3.0);

  // Values are copied on every call; the binding stays, even when the
  // machine later names its axes in another order.
  map.MachineCoords.names = u"CAXYZ";
  map.MachineCoords.values = {5, 4, 11, 12, 13};
  map.BindMachineAxes();
  EXPECT_EQ(map.AxisCoordIndex, (std::vector<std::int32_t>{4, 3, 0, 1, 2}));
  // C is now named first, yet its register still reads index 4 and gets 13. X keeps index 0 and
  // gets 5, the value now standing under C.
  EXPECT_EQ(c.GetReal(0), 13.0);
  EXPECT_EQ(x.GetReal(0), 5.0);
}

TEST_F(MultiaxisUpdateTest, AxisNamesThatShareALetterOrMissOneAreBoundSafely) {
  transformer->SetExtraAxes(u"B", {30.0});
  corRegBase& b2 = AddAxisRegister(u"AXB2", u"B2");
  corRegBase& b = AddAxisRegister(u"AXB", u"B");
  corRegBase& w = AddAxisRegister(u"AXW", u"W");    // no such machine axis
  corRegBase& none = AddAxisRegister(u"AXN", u"");  // no axis name
  corRegBase& x = AddAxisRegister(u"AXX", u"X");    // past the machine's axis count
  corRegBase& y = AddAxisRegister(u"AXY", u"Y");
  SetGlobal(u"KT", 1.0);

  // Before the machine named any axis, nothing is bound or written.
  map.BindMachineAxes();
  EXPECT_TRUE(map.AxisCoordIndex.empty());
  EXPECT_EQ(b.GetReal(0), -1.0);

  Position(7, 8, 9);
  map.RefreshMachineCoordinates();
  map.BindMachineAxes();
  // B is the fourth axis, index 3, and both B2 and B resolve to it. W is not a machine axis and
  // the empty name has no first letter, so both give -1.
  EXPECT_EQ(map.AxisCoordIndex, (std::vector<std::int32_t>{3, 3, -1, -1, 0, 1}));
  EXPECT_EQ(b2.GetReal(0), 30.0);
  EXPECT_EQ(b.GetReal(0), 30.0);
  EXPECT_EQ(w.GetReal(0), -1.0);
  EXPECT_EQ(none.GetReal(0), -1.0);
  EXPECT_EQ(x.GetReal(0), 7.0);
  EXPECT_EQ(y.GetReal(0), 8.0);

  // A shorter set than the binding expects: the index past its end is skipped.
  map.MachineCoords.names = u"X";
  // With one value left, index 0 still writes X, while B's index 3 lies past the end and its
  // register keeps 30.
  map.MachineCoords.values = {70.0};
  map.BindMachineAxes();
  EXPECT_EQ(x.GetReal(0), 70.0);
  EXPECT_EQ(b.GetReal(0), 30.0);
}

TEST_F(MultiaxisUpdateTest, PositioningSendsGlobalValuesAndTheRequestedFeed) {
  // The register reads back the limited 3000 but remembers the request, and the calls below must
  // carry 5000.
  Rate().SetReal(5000.0, 3, 0);  // clamped to 3000 for the NC program
  ASSERT_EQ(Rate().GetReal(0), 3000.0);
  Reg(u"X").SetReal(99.0, 3, 1);  // a local value is not what is sent
  SetGlobal(u"IT", 0.0);
  SetGlobal(u"JT", 0.0);
  SetGlobal(u"KT", 2.0);

  const struct {
    int reset, rapid;
    Names calls;
  } cases[] = {
      {0, 1, {"SetDefaultFeedrate", "SetGeometryCompensation", "SetPosition"}},
      {0, 0, {"SetDefaultFeedrate", "SetGeometryCompensation", "SetPosition"}},
      {1, 1, {"SetDefaultFeedrate", "SetGeometryCompensation", "Reset"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "reset " << c.reset << " rapid " << c.rapid);
    // Emptied for each case, because the whole list of call names is compared.
    transformer->ClearCallLog();
    Position(1, 2, 3, c.reset, c.rapid);
    EXPECT_EQ(transformer->CallNames(), c.calls);
    EXPECT_EQ(transformer->LastCall("SetDefaultFeedrate")->Arg(1), 5000.0);
    const auto* sent = transformer->LastCall(c.reset ? "Reset" : "SetPosition");
    // Arguments 0 to 2 are the point and 3 to 5 the vector, so argument 5 is KT, sent as 2 without
    // being normalised.
    EXPECT_EQ(sent->Arg(0), 1.0);
    EXPECT_EQ(sent->Arg(5), 2.0);
    if (!c.reset) {
      EXPECT_EQ(sent->Arg(6), c.rapid);
    } else {
      // Reset carries the point and the vector alone; the rapid flag is a seventh argument that
      // SetPosition has and Reset lacks.
      EXPECT_EQ(sent->argCount, 6);
    }
  }
}

TEST_F(MultiaxisUpdateTest, SkippedLinearisationIsSwitchedOffForOnePositioningOnly) {
  SetGlobal(u"KT", 1.0);
  shared.MultiaxisLinearization = 1;

  Position(1, 2, 3);
  // Without a skip request the tolerance call is not made at all, even though linearisation is on.
  EXPECT_EQ(transformer->CountCalls("SetLinTolerance"), 0);

  corPositioningPlanner(shared.Positioning).NextPositionUnlinearised();
  transformer->ClearCallLog();
  Position(4, 5, 6);
  // The switch off must come before the target and the switch back after it, or the target itself
  // would be linearised.
  EXPECT_EQ(transformer->CallNames(), (Names{"SetDefaultFeedrate", "SetGeometryCompensation", "SetLinTolerance",
                                             "SetPosition", "SetLinTolerance"}));
  EXPECT_EQ(transformer->Calls()[2].Arg(0), 0.0);
  EXPECT_EQ(transformer->Calls()[2].Arg(1), 0.0);  // the tolerances stay
  // The switch back sends shared.MultiaxisLinearization, set to 1 above, rather than a fixed
  // value.
  EXPECT_EQ(transformer->Calls()[4].Arg(0), 1.0);
  EXPECT_FALSE(shared.Positioning.SkipNextLinearization());
}

TEST_F(MultiaxisUpdateTest, GeometryCompensationSendsTheControlsAttachPoint) {
  control->attachPoint = 1;
  SetToolLength(u"OFF", 25.0);
  map.SetGeometryCompensation();
  EXPECT_EQ(transformer->AttachPointCode(), 1);
  EXPECT_EQ(transformer->ToolLength(), 25.0);
}

// Each failing transformer call, with the flag its report gets; the stored
// code is the message number, negated for an error.
TEST_F(MultiaxisUpdateTest, FailingTransformerCallsFileTheTransformersMessageAndRaise) {
  // The two codes share the message number 0x1AB and differ in the top bit, the error flag, so
  // each pair of cases shows what that flag alone changes.
  const int error = 0x80042000 | 0x1AB, warning = 0x00042000 | 0x1AB;
  SetGlobal(u"KT", 1.0);
  const auto position = [&] { Position(1, 2, 3); };
  const auto next = [&] {
    double p[3], v[3];
    map.NextLinearizedPosition(p, v, nullptr);
  };
  // Asks for the tool vector to be updated, the path on which GetToolVector is called.
  const auto move = [&] { map.MoveMultiaxis(0, u"X", u"Y", u"Z", u"IT", u"JT", u"KT", 0, 1); };
  const struct {
    const char* method;
    int code;
    std::function<void()> action;
    int storedCode;  // 0: no failure
  } cases[] = {
      {"GoToNextLinearizedPosition", error, next, -0x1AB},
      {"GoToNextLinearizedPosition", warning, next, 0},
      {"GetMachineCoordSet", error, [&] { map.RefreshMachineCoordinates(); }, -0x1AB},
      {"GetMachineCoordSet", warning, [&] { map.RefreshMachineCoordinates(); }, 0},
      {"SetGeometryCompensation", error, position, 0x1AB},
      {"SetGeometryCompensation", warning, [&] { map.SetGeometryCompensation(); }, 0x1AB},
      {"SetDefaultFeedrate", error, position, 0x1AB},
      {"SetPosition", error, position, 0x1AB},
      {"Reset", error, [&] { Position(1, 2, 3, 1); }, 0x1AB},
      {"GetToolVector", error, move, 0x1AB},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.method << std::hex << " " << c.code);
    // An injected failure stays in force, so that of the previous case would otherwise strike
    // first and hide the one under test.
    transformer->ClearFailures();
    transformer->InjectFailure(c.method, qvcom::MakeResult(static_cast<std::uint32_t>(c.code)), u"refused");
    output.Clear();
    if (c.storedCode == 0) {
      EXPECT_NO_THROW(c.action());
      EXPECT_FALSE(output.IsReported());
      continue;
    }
    ExpectFailure(1, c.storedCode, c.action);
    // The stored text must be the transformer's own message, not one made up by the map.
    EXPECT_EQ(output.LastMsgText(), u"refused");
  }
}

TEST_F(MultiaxisUpdateTest, EitherLinearisationSwitchThatFailsRaisesAndLeavesTheSkipSet) {
  SetGlobal(u"KT", 1.0);
  for (int passes : {0, 1}) {  // the switch off, then the switch back
    SCOPED_TRACE(passes);
    transformer->ClearFailures();
    transformer->ClearCallLog();
    // The last argument lets that many calls succeed first: 0 fails the switch off, 1 fails the
    // switch back.
    transformer->InjectFailure("SetLinTolerance", IdentityTrsLink::ErrorCode(77), u"no", passes);
    corPositioningPlanner(shared.Positioning).NextPositionUnlinearised();
    ExpectFailure(1, 77, [&] { Position(1, 2, 3); });
    // The count equals the passes: a failed switch off stops before the target is sent, a failed
    // switch back comes after it.
    EXPECT_EQ(transformer->CountCalls("SetPosition"), passes);
    EXPECT_TRUE(shared.Positioning.SkipNextLinearization());
  }
}

TEST_F(MultiaxisUpdateTest, AnUnreachableTargetIsError50UnderMultiaxisError) {
  transformer->SetUnreachable(true);
  SetGlobal(u"KT", 1.0);
  corPositioningPlanner(shared.Positioning).NextPositionUnlinearised();
  // The stored code holds the category above the low eleven bits and the error number 50 in them,
  // negated as a whole because this report is an error.
  ExpectFailure(0, -((utlInfoOutput::kMultiaxisError << 11) | 50), [&] { Position(1, 2, 3); });
  EXPECT_EQ(output.errors.back().format,
            u"Multi-Axis transformer cannot get a solution for this position. Check your Multi-Axis configuration.");
  EXPECT_TRUE(shared.Positioning.SkipNextLinearization());  // the switch back never ran
}

TEST_F(MultiaxisUpdateTest, EveryTransformerCallWithoutALinkedTransformerIsError68) {
  // Takes away the link made by the fixture, so each call meets an empty pointer in the map.
  map.Transformer = nullptr;
  double q[3], w[3];
  const std::function<void()> calls[] = {
      [&] { Position(1, 2, 3); },
      [&] { map.MoveMultiaxis(0, u"X", u"Y", u"Z", u"IT", u"JT", u"KT", 0, 1); },
      [&] { map.SetGeometryCompensation(); },
      [&] { map.RefreshMachineCoordinates(); },
      [&] { map.NextLinearizedPosition(q, w, nullptr); },
  };
  for (const auto& call : calls) {
    output.Clear();
    try {
      call();
      ADD_FAILURE() << "nothing was raised";
    } catch (const utlReportedError& code) {
      EXPECT_EQ(code.FiledBy(), utlReportedError::kByThrower);
    }
    ASSERT_TRUE(output.IsReported());
    // The mask keeps the low eleven bits, the error number, and drops the category stored above
    // them.
    EXPECT_EQ(output.GetStoredCode() & 0x7FF, 68);
    EXPECT_EQ(output.errors.back().format, u"Can't link Multi-Axis Transformer object to the Core");
  }
}

TEST_F(MultiaxisUpdateTest, MoveMultiaxisPositionsRapidlyAndWritesTheFirstPositionBack) {
  // Four positions per target would leave three pending after one fetch. The move skips
  // linearisation, so a single position is expected instead.
  transformer->SetPositionsPerTarget(4);
  SetGlobal(u"X", 4);
  SetGlobal(u"Y", 8);
  SetGlobal(u"Z", 12);
  SetGlobal(u"IT", 0);
  SetGlobal(u"JT", 0);
  SetGlobal(u"KT", 5);  // sent as it is; the transformer normalises it

  // The order of the rounds matters: without the update KT must still be 5, and the second round
  // then overwrites it with the normalised 1.
  for (int update : {0, 1}) {
    SCOPED_TRACE(update);
    transformer->ClearCallLog();
    control->attachPointCalls.clear();
    map.MoveMultiaxis(1, u"X", u"Y", u"Z", u"IT", u"JT", u"KT", 0, update);
    EXPECT_EQ(transformer->LastCall("SetPosition")->Arg(6), 1.0);  // always rapid
    // One call switches linearisation off and one switches it back.
    EXPECT_EQ(transformer->CountCalls("SetLinTolerance"), 2);      // linearisation skipped
    EXPECT_EQ(control->attachPointCalls, std::vector<int>{0});
    EXPECT_EQ(Global(u"KT"), update ? 1.0 : 5.0);
    EXPECT_EQ(transformer->CountCalls("GetToolVector"), update);
  }
  // Without linearisation the one position is the target itself.
  EXPECT_EQ(Global(u"X"), 4.0);
  EXPECT_EQ(Global(u"Z"), 12.0);
  EXPECT_EQ(transformer->PendingPositions(), 0);
}

TEST_F(MultiaxisUpdateTest, MoveMultiaxisKeepsTheRegistersWhenNoPositionFollows) {
  // The target is accepted but yields no position, which is the early return of MoveMultiaxis.
  transformer->SetPositionsPerTarget(0);
  SetGlobal(u"X", 4);
  SetGlobal(u"KT", 5);
  map.MoveMultiaxis(0, u"X", u"Y", u"Z", u"IT", u"JT", u"KT", 0, 1);
  EXPECT_EQ(Global(u"X"), 4.0);
  EXPECT_EQ(Global(u"KT"), 5.0);
  // The update was asked for, yet the vector must not be fetched: writing it would change KT from
  // 5 to 1 for a move that gave no position.
  EXPECT_EQ(transformer->CountCalls("GetToolVector"), 0);
}

}  // namespace

namespace {

// What later tests rely on in the stand-in itself.
TEST(IdentityTrsLink, HandsOutItsOwnChainThatFollowsTheConnectedPosition) {
  auto transformer = qvcom::MakeObject<IdentityTrsLink>();
  mtkKinematicChain* chain = nullptr;
  matTolerances* tolerances = nullptr;
  ASSERT_EQ(transformer->GetKinematicChain(&chain), qvcom::S_OK);
  ASSERT_EQ(transformer->GetTolerancesObjectPtr(&tolerances), qvcom::S_OK);
  // The pointers are compared with the transformer's own members, so a copy would fail: changes
  // made through them have to reach the transformer.
  EXPECT_EQ(chain, &transformer->Chain());
  EXPECT_EQ(tolerances, &transformer->Tolerances());
  for (const char16_t* joint : {u"X", u"Y", u"Z", u"GAUGE_FACE"}) EXPECT_TRUE(chain->FindJoint(joint));

  const double target[3] = {1, 2, 3}, vector[3] = {0, 0, 2};
  int set = 0;
  ASSERT_EQ(transformer->SetPosition(target, vector, 0, &set), qvcom::S_OK);
  EXPECT_EQ(set, 1);
  // Joint frames are computed on request, so the chain must be updated after the new position
  // before a world point is read.
  chain->UpdateJointFrames();
  ExpectNear(chain->FindJoint(u"GAUGE_FACE")->world.point, matVector3D(1, 2, 3), 1e-12);
  double echoed[3];
  ASSERT_EQ(transformer->GetToolVector(echoed), qvcom::S_OK);
  // The vector was sent as (0, 0, 2) and is returned with unit length.
  EXPECT_EQ(echoed[2], 1.0);

  // Its own refusals follow the transformer's result rule.
  const double zero[3] = {0, 0, 0};
  // A zero vector has no direction to normalise, and the call is refused with code 213.
  EXPECT_EQ(transformer->SetPosition(target, zero, 0, &set), IdentityTrsLink::ErrorCode(213));
  qvcom::Bstr text;
  transformer->get_LastMsgText(&text);
  EXPECT_FALSE(text.IsEmpty());
  // A successful call clears the message of the refusal before it, so the text read next must be
  // empty.
  EXPECT_EQ(transformer->GetToolVector(echoed), qvcom::S_OK);
  transformer->get_LastMsgText(&text);
  EXPECT_TRUE(text.IsEmpty());
}

}  // namespace
