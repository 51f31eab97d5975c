// The transformer's chain operations: update, limit checks, initial
// position, coordinates and the refusals of damaged chains.
#include <cmath>
#include <numbers>
#include <optional>

#include <gtest/gtest.h>

#include "engine/foundation/geometry/geometryTestSupport.h"
#include "engine/foundation/geometry/mtkKinematicChain.h"
#include "engine/foundation/geometry/testing/SampleMachines.h"
#include "engine/foundation/util/testing/RecordingLocale.h"
#include "engine/foundation/util/utlInfoOutput.h"
#include "engine/foundation/util/utlReportedError.h"

namespace {

using V = matVector3D;
using qvtest::AddJoints;
using qvtest::kQuarterTurn;
constexpr double pi = std::numbers::pi;

// A chain whose errors land in a message object of its own.
class ChainTest : public ::testing::Test {
 protected:
  ChainTest() {
    messages.SetLocale(locale.Get(), 1);  // puts the arguments in
    messages.SetMessageCategory(utlInfoOutput::kMachineKinematicsError);
    chain.messages = &messages;
  }

  // Runs `operation`, which must report error `number` and raise 0; returns
  // the reported text without its category line.
  template <class Operation>
  std::string ExpectFailure(Operation operation, int number) {
    // Stays empty when nothing is thrown, so a missing error is told apart from one raised with
    // the value 0.
    std::optional<int> raised;
    try {
      operation();
    } catch (const utlReportedError& value) {
      raised = value.FiledBy();
    }
    EXPECT_EQ(raised, 0);
    // The category sits above the low 11 bits, which hold the error number, and the stored code is
    // the negative of the two combined.
    EXPECT_EQ(messages.GetStoredCode(), -(utlInfoOutput::kMachineKinematicsError << 11 | number));
    // The result code carries the same category and number with bits 31 and 18 added. It is
    // compared as unsigned because bit 31 makes the signed value negative.
    EXPECT_EQ(static_cast<std::uint32_t>(messages.GetResultCode()),
              0x80000000u | 0x40000u | (utlInfoOutput::kMachineKinematicsError << 11) | static_cast<unsigned>(number));
    const std::string text = messages.LastMsgText().ToUtf8();
    const std::string heading = "Machine Kinematics error!\n";
    EXPECT_EQ(text.substr(0, heading.size()), heading);
    // A text shorter than the heading has already failed the check above; the minimum keeps substr
    // from throwing on it as well.
    return text.substr(std::min(text.size(), heading.size()));
  }

  // Members are destroyed in reverse order, so the chain goes before the message object it points
  // to. Keep the messages declared ahead of the chain.
  qvcom::ComPtr<qvtest::RecordingLocale> locale = qvcom::MakeObject<qvtest::RecordingLocale>();
  utlInfoOutput messages;
  mtkKinematicChain chain;
};

// Reduces a list to plain addresses, so that comparing two lists checks that they hold the very
// same joints in the same order, not just equal ones.
std::vector<const mtkJoint*> Pointers(const std::deque<utlSafePointer<mtkJoint>>& list) {
  std::vector<const mtkJoint*> pointers;
  for (const auto& joint : list) pointers.push_back(joint.get());
  return pointers;
}

// Checks what one walk over a ten-joint machine derives, naming each joint by its place in the
// chain. Joints 0, 1, 4, 8 and 9 are rigid and must be in none of the axis lists.
TEST_F(ChainTest, UpdateBuildsTheAxisListsLettersAndType) {
  qvtest::BuildTableTableAC(chain);
  EXPECT_EQ(chain.Update(), 1);
  EXPECT_EQ(chain.valid, 1);
  EXPECT_EQ(chain.framesValid, 0);
  EXPECT_EQ(chain.kinematicType, 5);

  auto at = [&](int i) { return static_cast<const mtkJoint*>(chain.joints[static_cast<std::size_t>(i)].get()); };
  EXPECT_EQ(Pointers(chain.allAxes), (std::vector<const mtkJoint*>{at(2), at(3), at(5), at(6), at(7)}));
  EXPECT_EQ(Pointers(chain.rotaryAxes), (std::vector<const mtkJoint*>{at(2), at(3)}));
  EXPECT_EQ(Pointers(chain.linearAxes), (std::vector<const mtkJoint*>{at(5), at(6), at(7)}));
  // The letters follow the order of the joints in the chain, which puts C before A, and not the
  // alphabet.
  EXPECT_EQ(chain.axes.names, u"CAXYZ");
  EXPECT_EQ(chain.axes.values.size(), 5u);
  // Rotary and linear joints are counted apart: C and A get 1 and 2, then X, Y and Z start again
  // at 1. Rigid joints keep 0.
  const int typed[] = {0, 0, 1, 2, 0, 1, 2, 3, 0, 0};
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(at(i)->typedNumber, typed[i]) << i;
    EXPECT_EQ(at(i)->linkValid, 1) << i;
  }
  EXPECT_EQ(chain.pivot.get(), at(7));  // the joint in front of PIVOT
  EXPECT_EQ(chain.gaugeFace.get(), at(9));
  EXPECT_EQ(chain.xAxis.get(), at(5));
  EXPECT_EQ(chain.zAxis.get(), at(7));
}

// An undefined type is no error: the cases giving 0, down to a chain with no joints, still leave
// the chain valid. Three linear and four rotary axes show the upper end, where one rotary axis too
// many loses the type.
TEST_F(ChainTest, KinematicTypeByTheCountsOfLinearAndRotaryAxes) {
  const V zero, up(0, 0, 1);
  const struct {
    int linear, rotary;
    std::int32_t type;
  } cases[] = {{3, 0, 1}, {3, 1, 2}, {3, 2, 5}, {3, 3, 9}, {2, 0, 0}, {2, 2, 0}, {3, 4, 0}, {0, 0, 0}};
  const char16_t* linearNames[] = {u"X", u"Y", u"Z"};
  const char16_t* rotaryNames[] = {u"A", u"B", u"C", u"D"};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.linear << " linear, " << c.rotary << " rotary");
    // A new chain for each case keeps the joints of the previous one out of the counts.
    mtkKinematicChain local;
    // Axes may share one direction here, because Update refuses only a zero direction.
    for (int i = 0; i < c.linear; ++i) AddJoints(local, {{linearNames[i], mtkJointLinear, mtkLocationHead, zero, up}});
    for (int i = 0; i < c.rotary; ++i) AddJoints(local, {{rotaryNames[i], mtkJointRotary, mtkLocationHead, zero, up}});
    local.Update();
    EXPECT_EQ(local.kinematicType, c.type);
    EXPECT_EQ(local.valid, 1);
  }
}

// Gives three axes initial values other than zero, so that the pose measured at zero differs from
// the pose the chain is left in. Both are checked.
TEST_F(ChainTest, UpdateLeavesTheAxesAtTheirInitialValuesAndDescribesTheMachineAtZero) {
  const V zero, up(0, 0, 1);
  AddJoints(chain, {{u"BASE_FRAME", mtkJointRigid, mtkLocationBase, zero, up, 0, 0},
                    {u"X", mtkJointLinear, mtkLocationHead, zero, {1, 0, 0}, -100, 100, 5},
                    {u"Y", mtkJointLinear, mtkLocationHead, zero, {0, 1, 0}, -100, 100, 0},
                    {u"Z", mtkJointLinear, mtkLocationHead, zero, up, -100, 100, -2},
                    {u"C", mtkJointRotary, mtkLocationHead, zero, up, -pi, pi, kQuarterTurn},
                    {u"GAUGE_FACE", mtkJointRigid, mtkLocationHead, {10, 0, 50}, up, 0, 0}});
  // Set before Update, because the attach point is worked out during it.
  chain.attachCode = mtkKinematicChain::kAttachToolTip;
  chain.Update();
  // The values are compared exactly: Update has to put back the initial values themselves, in
  // radians for the rotary axis.
  EXPECT_EQ(chain.joints[1]->coordinate.value, 5);
  EXPECT_EQ(chain.joints[3]->coordinate.value, -2);
  EXPECT_EQ(chain.joints[4]->coordinate.value, kQuarterTurn);

  // At zero the head stands 5 back in X and 2 up in Z, and C is turned back
  // a quarter: the gauge face (10, 0, 50) about the C axis through X, Y at
  // (−5, 0) by −90° gives (−5 + 0, 0 − 10, 52).
  const mtkPosition& initial = chain.initialPosition;
  ExpectNear(initial.space.point, V(-5, -10, 52), 1e-13);
  ExpectNear(initial.space.vector, V(0, 0, 1), 1e-15);
  EXPECT_EQ(initial.computed, 1);
  // The rigid joints add no letter, so the four names match the four zeros below.
  EXPECT_EQ(initial.axes.names, u"XYZC");
  EXPECT_EQ(initial.axes.values, (std::deque<double>{0, 0, 0, 0}));
  // Coordinates are indexed by place in the chain, not by axis: the base frame takes 0 and X comes
  // at 1.
  EXPECT_EQ(initial.coords[1].value, 0);
  EXPECT_EQ(initial.coords[1].name, u"X");
  EXPECT_EQ(initial.coords[0].type, mtkJointNone);  // the rigid base frame carries no coordinate
  ExpectNear(chain.attachPoint, V(-5, -10, 52), 1e-13);

  // Back at the initial values the tool is where the definition put it.
  ExpectNear(chain.GetToolTip(), V(10, 0, 50), 1e-13);
}

// Runs one chain through the attach codes. The order of the cases matters: the user point keeps
// whatever the case before it left, here the gauge face.
TEST_F(ChainTest, AttachPointByCode) {
  qvtest::BuildHeadHeadBC(chain);
  // A point none of the cases expects, so the first one passes only if Update writes the attach
  // point.
  chain.attachPoint = V(7, 8, 9);
  const struct {
    std::int32_t code;
    V point;
  } cases[] = {
      {mtkKinematicChain::kAttachPivot, {5, 0, 0}},       // the C axis's world point: the pivot's origin
      {mtkKinematicChain::kAttachToolTip, {5, 0, -100}},  // the gauge face at zero
      {mtkKinematicChain::kAttachGaugeFace, {5, 0, -100}},
      {mtkKinematicChain::kAttachUserPoint, {5, 0, -100}},  // unchanged: the point before
      {mtkKinematicChain::kAttachNone, {0, 0, 0}},
      {17, {0, 0, 0}},
  };
  // The last case uses a code outside the named ones, which must give the origin just as no
  // attachment does.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    chain.attachCode = c.code;
    chain.Update();
    ExpectNear(chain.attachPoint, c.point, 1e-13);
  }
}

// Each case breaks one rule and must raise its own number and text. The direction of 1e-13 shows
// that the zero test has a tolerance, and the thirteen joints are one more than the limit.
TEST_F(ChainTest, UpdateRefusesDamagedChains) {
  const V zero, up(0, 0, 1);
  const struct {
    const char* name;
    std::initializer_list<qvtest::JointDefinition> joints;
    std::int32_t attachCode;
    int number;
    const char* text;
  } cases[] = {
      {"a zero axis on a rigid joint",
       {{u"BASE_FRAME", mtkJointRigid, mtkLocationBase, zero, up},
        {u"TABLE", mtkJointRigid, mtkLocationTable, zero, {0, 0, 1e-13}}},
       0,
       619,
       "Axis vector for axis 'TABLE' has zero normal"},
      {"a zero linear axis",
       {{u"X", mtkJointLinear, mtkLocationHead, zero, zero}},
       0,
       619,
       "Axis vector for axis 'X' has zero normal"},
      {"PIVOT first",
       {{u"PIVOT", mtkJointRigid, mtkLocationHead, zero, up}, {u"X", mtkJointLinear, mtkLocationHead, zero, up}},
       0,
       623,
       "Kinematic element 'PIVOT' has no element in front of it."},
      {"thirteen joints",
       {{u"J1", 1, 3, zero, up},
        {u"J2", 1, 3, zero, up},
        {u"J3", 1, 3, zero, up},
        {u"J4", 1, 3, zero, up},
        {u"J5", 1, 3, zero, up},
        {u"J6", 1, 3, zero, up},
        {u"J7", 1, 3, zero, up},
        {u"J8", 1, 3, zero, up},
        {u"J9", 1, 3, zero, up},
        {u"J10", 1, 3, zero, up},
        {u"J11", 1, 3, zero, up},
        {u"J12", 1, 3, zero, up},
        {u"J13", 1, 3, zero, up}},
       0,
       621,
       "Machine kinematics has 13 elements, more than the 12 supported."},
      {"attach to a missing pivot",
       {{u"X", mtkJointLinear, mtkLocationHead, zero, up}},
       mtkKinematicChain::kAttachPivot,
       622,
       "Kinematic element 'PIVOT' is absent."},
      {"attach to a missing gauge face",
       {{u"X", mtkJointLinear, mtkLocationHead, zero, up}},
       mtkKinematicChain::kAttachGaugeFace,
       622,
       "Kinematic element 'GAUGE_FACE' is absent."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The chain is reused, so the joints of the previous case have to go before new ones are
    // added.
    chain.Clear();
    chain.valid = 1;  // left from an earlier machine
    chain.attachCode = c.attachCode;
    AddJoints(chain, c.joints);
    // The attach cases fail late, after the walk over the joints has succeeded, and the others
    // before or during it. In each the valid flag set above must be down afterwards.
    EXPECT_EQ(ExpectFailure([&] { chain.Update(); }, c.number), c.text);
    EXPECT_EQ(chain.valid, 0);
  }
  // Twelve joints are fine.
  chain.Clear();
  // The last case left the gauge face as the attach code, which would raise 622 on a chain without
  // that element.
  chain.attachCode = 0;
  // Twelve rigid joints of the same name are accepted: neither a repeated name nor the lack of an
  // axis is refused.
  for (int i = 0; i < 12; ++i) AddJoints(chain, {{u"J", mtkJointRigid, mtkLocationBase, zero, up}});
  EXPECT_EQ(chain.Update(), 1);
}

// The message object only receives the text; the exception must come without it, from Update as
// well as from a getter.
TEST_F(ChainTest, ErrorsRaiseEvenWithoutAMessageOutput) {
  chain.messages = nullptr;
  AddJoints(chain, {{u"X", mtkJointLinear, mtkLocationHead, V(), V()}});
  EXPECT_THROW(chain.Update(), utlReportedError);
  // The failed Update had already cleared the gauge face, so asking for its point raises too.
  EXPECT_THROW(chain.GetGaugeFacePoint(), utlReportedError);
}

// Three linear axes satisfy Update even though none is called Z. The gap shows only when a method
// needs that joint, and then as error 622.
TEST_F(ChainTest, MissingJointsAreReportedNeverUsed) {
  const V zero, up(0, 0, 1);
  AddJoints(chain, {{u"X", mtkJointLinear, mtkLocationHead, zero, {1, 0, 0}},
                    {u"Y", mtkJointLinear, mtkLocationHead, zero, {0, 1, 0}},
                    {u"W", mtkJointLinear, mtkLocationHead, zero, up}});
  chain.Update();
  EXPECT_EQ(ExpectFailure([&] { chain.GetMachineXYZ(); }, 622), "Kinematic element 'Z' is absent.");
  EXPECT_EQ(ExpectFailure([&] { chain.GetGaugeFacePoint(); }, 622), "Kinematic element 'GAUGE_FACE' is absent.");

  // A joint renamed after the update is no longer found once the chain is updated again.
  chain.Clear();
  qvtest::BuildTableTableAC(chain);
  chain.Update();
  // The chain keeps a pointer to the gauge face found by the first update. The second one clears
  // it and searches by name again, which now finds nothing.
  chain.joints[9]->coordinate.name = u"TOOL";
  chain.Update();
  EXPECT_EQ(ExpectFailure([&] { chain.GetGaugeFacePoint(); }, 622), "Kinematic element 'GAUGE_FACE' is absent.");
}

// The failing cases run on a chain that was never updated: the limits and the direction are
// checked before the link, so they raise where the good joint just returns 0. With minimum 10,
// maximum -10 and initial 0 both range rules are broken, and the minimum is reported first.
TEST_F(ChainTest, CheckLimits) {
  const V zero, up(0, 0, 1);
  const struct {
    const char* name;
    qvtest::JointDefinition joint;
    int number;  // 0: passes
    const char* text;
  } cases[] = {
      {"fine", {u"X", mtkJointLinear, mtkLocationHead, zero, up, -10, 10, 0}, 0, ""},
      {"minimum above maximum",
       {u"X", mtkJointLinear, mtkLocationHead, zero, up, 10, -10, 0},
       617,
       "Minimum value 10.000 for axis 'X' is greater than maximum value -10.000."},
      {"initial above, in degrees",
       {u"A", mtkJointRotary, mtkLocationHead, zero, up, -kQuarterTurn, kQuarterTurn, 2 * pi / 3},
       618,
       "Initial value 120.000 of axis 'A' is out of range: [-90.000, 90.000]."},
      {"initial below",
       {u"Y", mtkJointLinear, mtkLocationHead, zero, up, 0, 1, -0.5},
       618,
       "Initial value -0.500 of axis 'Y' is out of range: [ 0.000,  1.000]."},
      {"zero axis",
       {u"R", mtkJointRigid, mtkLocationBase, zero, zero, 0, 0, 0},
       619,
       "Axis vector for axis 'R' has zero normal"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    chain.Clear();
    messages.Clear();
    // Set again after the clearing, since the expected codes include the category.
    messages.SetMessageCategory(utlInfoOutput::kMachineKinematicsError);
    AddJoints(chain, {c.joint});
    if (c.number == 0) {
      EXPECT_EQ(chain.CheckLimits(), 0);  // the link was never computed
      // Computes the link, the one thing the good joint lacked, so the next check returns 1.
      chain.Update();
      EXPECT_EQ(chain.CheckLimits(), 1);
    } else {
      // The rotary case is defined in radians, and 2 * pi / 3 must appear in the text as 120.000
      // against limits of 90.
      EXPECT_EQ(ExpectFailure([&] { chain.CheckLimits(); }, c.number), c.text);
    }
  }
}

// Covers copying values out to a coordinate set and back, with the filters by kind of axis and by
// lock. Places in the set are places in the chain: 2 is C, 3 is A and 5 is X.
TEST_F(ChainTest, GetAndSetCoordinates) {
  qvtest::BuildTableTableAC(chain);
  chain.Update();
  chain.joints[3]->coordinate.locked = 1;  // A
  chain.SetAxisValue(u"X", 4);
  // Given in degrees, while the set read below holds the same value in radians.
  chain.SetAxisValue(u"C", 90);

  mtkInternalCoordSet set;
  chain.GetCoordinates(set, mtkKinematicChain::kAllAxes, 1);
  EXPECT_EQ(set[2].name, u"C");
  EXPECT_EQ(set[2].value, kQuarterTurn);
  // The record's initial field follows the value just set, so a set can serve as a snapshot of the
  // current pose.
  EXPECT_EQ(set[2].initial, kQuarterTurn);
  EXPECT_EQ(set[3].locked, 1);
  EXPECT_EQ(set[5].value, 4);
  EXPECT_EQ(set[0].type, mtkJointNone);  // rigid joints carry none
  EXPECT_EQ(set[9].type, mtkJointNone);

  // The set is reused on purpose: X was in it a moment ago and must now read as none, so records
  // left out by a filter are reset.
  chain.GetCoordinates(set, mtkKinematicChain::kRotaryAxesOnly, 1);
  EXPECT_EQ(set[2].type, mtkJointRotary);
  EXPECT_EQ(set[5].type, mtkJointNone);
  chain.GetCoordinates(set, mtkKinematicChain::kLinearAxesOnly, 1);
  EXPECT_EQ(set[2].type, mtkJointNone);
  EXPECT_EQ(set[5].type, mtkJointLinear);
  // The last argument decides on locked axes: with 0 the locked A is left out, while C stays.
  chain.GetCoordinates(set, mtkKinematicChain::kAllAxes, 0);
  EXPECT_EQ(set[3].type, mtkJointNone);  // locked, left out
  EXPECT_EQ(set[2].type, mtkJointRotary);

  // Setting: only the selected kinds, radians for rotary records.
  chain.GetCoordinates(set, mtkKinematicChain::kAllAxes, 1);
  set[2].SetValue(1.0);
  set[5].SetValue(7.0);
  // Brings the frames up to date first, so the cleared flag below can only come from
  // SetCoordinates.
  chain.UpdateJointFrames();
  chain.SetCoordinates(set, mtkKinematicChain::kLinearAxesOnly);
  EXPECT_EQ(chain.joints[5]->coordinate.value, 7);
  // The set holds 1.0 for C, but the linear filter must leave the joint at its quarter turn.
  EXPECT_EQ(chain.joints[2]->coordinate.value, kQuarterTurn);
  EXPECT_EQ(chain.framesValid, 0);
  chain.UpdateJointFrames();
  chain.SetCoordinates(set, mtkKinematicChain::kRotaryAxesOnly);
  EXPECT_EQ(chain.joints[2]->coordinate.value, 1.0);
  EXPECT_EQ(chain.framesValid, 0);
  chain.UpdateJointFrames();
  // X is already 7 and C already 1.0, so nothing moves and the frames stay valid.
  chain.SetCoordinates(set, mtkKinematicChain::kAllAxes);  // nothing changes
  EXPECT_EQ(chain.framesValid, 1);
}

TEST_F(ChainTest, SetAxisValueByExactNameInDegrees) {
  qvtest::BuildTableTableAC(chain);
  chain.Update();
  chain.UpdateJointFrames();
  EXPECT_EQ(chain.SetAxisValue(u"A", 90), 1);
  // The result of converting 90 degrees is compared exactly, with no tolerance.
  EXPECT_EQ(chain.joints[3]->coordinate.value, 1.5707963267948966);
  EXPECT_EQ(chain.framesValid, 0);
  chain.UpdateJointFrames();
  // Setting the same value again still returns 1, since the axis was found; only the frames flag
  // tells that nothing changed.
  EXPECT_EQ(chain.SetAxisValue(u"A", 90), 1);
  EXPECT_EQ(chain.framesValid, 1);  // no change
  // The match is by exact case, and an unknown name returns 0 rather than raising an error.
  EXPECT_EQ(chain.SetAxisValue(u"a", 10), 0);
  EXPECT_EQ(chain.SetAxisValue(u"Q", 10), 0);
  EXPECT_EQ(chain.SetAxisValue(u"X", 90), 1);
  EXPECT_EQ(chain.joints[5]->coordinate.value, 90);  // as it is

  const mtkMachineCoordSet& values = chain.GetAxisValues();
  EXPECT_EQ(values.names, u"CAXYZ");
  // Rotary values come back in degrees, so A reads 90 just as X does; the order is that of the
  // letters, C first.
  EXPECT_EQ(values.values, (std::deque<double>{0, 90, 90, 0, 0}));

  chain.ZeroAxes();
  EXPECT_EQ(chain.GetAxisValues().values, (std::deque<double>{0, 0, 0, 0, 0}));
  EXPECT_EQ(chain.framesValid, 0);
}

// A2 shares its first letter with A, and the last joint has no name at all. Both count as axes,
// giving seven in the list, but neither adds a letter, which leaves five.
TEST_F(ChainTest, AxesSharingALetterKeepTheFirstAxisValueInTheList) {
  const V zero, up(0, 0, 1);
  AddJoints(chain, {{u"X", mtkJointLinear, mtkLocationHead, zero, {1, 0, 0}},
                    {u"Y", mtkJointLinear, mtkLocationHead, zero, {0, 1, 0}},
                    {u"Z", mtkJointLinear, mtkLocationHead, zero, up},
                    {u"A", mtkJointRotary, mtkLocationHead, zero, {1, 0, 0}, -pi, pi},
                    {u"A2", mtkJointRotary, mtkLocationHead, zero, {0, 1, 0}, -pi, pi},
                    {u"C", mtkJointRotary, mtkLocationHead, zero, up, -pi, pi},
                    {u"", mtkJointLinear, mtkLocationHead, zero, up}});
  chain.Update();
  EXPECT_EQ(chain.allAxes.size(), 7u);
  EXPECT_EQ(chain.axes.names, u"XYZAC");
  chain.SetAxisValue(u"A", 10);
  chain.SetAxisValue(u"A2", 20);
  chain.SetAxisValue(u"C", 30);
  const mtkMachineCoordSet& values = chain.GetAxisValues();
  ASSERT_EQ(values.values.size(), 5u);
  // Index 3 holds the 10 of A and not the 20 of A2. C comes next at index 4, although it is the
  // sixth joint, because A2 has no entry of its own. The tolerance allows for the conversion
  // between degrees and radians.
  EXPECT_NEAR(values.values[3], 10, 1e-12);
  EXPECT_NEAR(values.values[4], 30, 1e-12);
}

TEST_F(ChainTest, JointAtAndCounts) {
  // Asked before any joint is added: an empty chain gives a null pointer.
  EXPECT_TRUE(chain.JointAt(0).IsNull());
  qvtest::BuildHeadHeadBC(chain);
  chain.Update();
  // A negative index is treated as 0, whereas one past the last joint gives null.
  EXPECT_EQ(chain.JointAt(-3).get(), chain.joints[0].get());
  EXPECT_EQ(chain.JointAt(0).get(), chain.joints[0].get());
  EXPECT_EQ(chain.JointAt(6)->coordinate.name, u"C");
  EXPECT_TRUE(chain.JointAt(10).IsNull());
  EXPECT_EQ(chain.CountRotaryAndRigidJoints(), 7);  // five rigid, B and C
  EXPECT_EQ(chain.CountHeadRotaryAxes(), 2);
  mtkKinematicChain tableTable;
  qvtest::BuildTableTableAC(tableTable);
  tableTable.Update();
  // This machine has two rotary axes as well, but both stand on the table side, so none is counted
  // for the head.
  EXPECT_EQ(tableTable.CountHeadRotaryAxes(), 0);
}

}  // namespace
