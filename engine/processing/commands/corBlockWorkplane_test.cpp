#include "engine/processing/commands/corBlockWorkplane.h"
#include "engine/processing/positioning/corPositioningPlanner.h"

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "engine/foundation/util/utlReportedError.h"
#include "engine/processing/motion/corFromPoint.h"
#include "engine/processing/testing/BlockEngine.h"

namespace {

using qvtest::BlockEngine;

// OW with a move block of each kind in front of it that names itself.
class WorkplaneEngine : public BlockEngine {
 public:
  WorkplaneEngine() {
    Block(u"OW", {Text(u"G68")});
    Block(u"LM", {Text(u"(LM)")});
    Block(u"OS", {Text(u"(OS)")});
    Block(u"WF", {Text(u"(WF)")});
    // OW takes the workplane its registers hold: the part's own.
    for (const char16_t* axis : {u"O1", u"O5", u"O9"}) Register(axis)->SetReal(1.0, 9, 0);
    Feed().SetLimits(0.0, 10000.0, 3000.0);
  }
  // A 3+2 job, after its first move, whose tool axis lies `angle` radians
  // off the workplane's Z axis: the tool stands at (5, 6, 7) on the part,
  // and X Y Z hold the last block's machine words.
  void TiltedThreePlusTwo(double angle) {
    corPositioningPlanner(shared.Positioning).Positioned();
    coordCtrl->SetMachiningMode(corAutoCoordCtrl::kThreePlusTwo);
    const double pose[6] = {5.0, 6.0, 7.0, std::sin(angle), 0.0, std::cos(angle)};
    corPositioningPlanner(shared.Positioning).ToolStandsAt(pose);
    const char16_t* const ids[6] = {u"X", u"Y", u"Z", u"IT", u"JT", u"KT"};
    const double words[3] = {-40.0, 55.0, 61.0};
    for (int k = 0; k < 6; ++k) Register(ids[k])->SetReal(k < 3 ? words[k] : pose[k], 9, 0);
  }
  utlBstring Label(const char16_t* id) { return Register(id)->GetString(0); }
};

TEST(corBlockWorkplane, PutsATiltedToolAxisBackWithAMoveInFront) {
  const struct {
    const char16_t* strategy;
    int enabled;
    const char16_t* localWorkplane;
    const char16_t* text;
  } cases[] = {
      {u"FINISHING", 0, u"OFF", u"(LM);G68;"},
      {u"PROBING", 0, u"OFF", u"(OS);G68;"},
      {u"FINISHING", 1, u"ON", u"(WF);(LM);G68;"},
  };
  for (const auto& c : cases) {
    WorkplaneEngine e;
    e.shared.MultiaxisLinearization = 1;
    e.coordCtrl->Configure(c.enabled, 0, {0, 0, 0}, {0, 0, 0}, {0, 0, 0});
    e.TiltedThreePlusTwo(0.002);
    e.Register(u"SR")->SetString(c.strategy);
    e.Register(u"MW")->SetString(c.localWorkplane);
    const utlBstring text = e.Command(u"OW");
    EXPECT_EQ(qvtest::Utf8(text), qvtest::Utf8(c.text));
    EXPECT_DOUBLE_EQ(e.Register(u"KT")->GetReal(0), 1.0);
    EXPECT_EQ(dynamic_cast<corBlockWorkplane&>(*e.blocks.Find(u"OW")).ToolAxisMovePending, 0);
  }
}

// Where the option file writes a way onto a from point, the tool turns onto
// the workplane's axis along it (away from the part), not by a cut about the
// point where it stands: with the next move where the machine stands (the
// processor runs it), at once after a tool change, whose way is the first
// move from the changer; a from point of the toolpath still to come turns it
// on its own way there.
TEST(corBlockWorkplane, TurnsTheToolAlongTheWayOntoAFromPoint) {
  const struct {
    const char* name;
    int placed;
    int fromComing;
    const char* text;
    int pending;
    int atFrom = 0;
  } cases[] = {
      {"machine placed", 1, 0, "G68;", 1},
      {"after a tool change", 0, 0, "G68;", 0},  // FR turns the transformer, and writes no way
      {"a from point to come", 1, 1, "G68;", 0},
      // The way onto the from point went out along the axis known then.
      {"at a from point no move has left", 1, 0, "G68;", 1, 1},
      {"at a from point, then a tool change", 0, 0, "G68;", 0, 1},
  };
  for (const auto& c : cases) {
    WorkplaneEngine e;
    e.Block(u"FR", {e.Text(u"(FR)")});
    corPositioningPlanner planner(e.shared.Positioning);
    planner.WayOntoFromDefined();
    e.shared.MultiaxisLinearization = 1;
    e.TiltedThreePlusTwo(0.002);
    if (!c.placed) planner.ToolChanged();
    if (c.atFrom) {
      planner.AtFromPoint();
      const double none[6] = {};
      planner.FromPointTaken(none, false);
    }
    if (c.fromComing) planner.FromPointGiven(kFromPointGiven);
    EXPECT_EQ(qvtest::Utf8(e.Command(u"OW")), c.text) << c.name;
    EXPECT_EQ(e.shared.Positioning.TurnPending(), c.pending != 0) << c.name;
    EXPECT_FALSE(e.shared.Positioning.ReorientPending()) << c.name;
    if (c.fromComing) continue;
    // Where the tool stands, along the corrected axis.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(e.shared.Positioning.TurnPose()[k], 5.0 + k) << c.name;
    EXPECT_DOUBLE_EQ(e.shared.Positioning.TurnPose()[5], 1.0) << c.name;
    EXPECT_EQ(e.transformer->CountCalls("Reset"), c.pending ? 0 : 1) << c.name;
  }
}

TEST(corBlockWorkplane, WithoutLinearisationTurnsTheMachineAtOnce) {
  WorkplaneEngine e;
  e.TiltedThreePlusTwo(0.002);
  EXPECT_EQ(e.Command(u"OW"), u"G68;");
  const auto* call = e.transformer->LastCall("SetPosition");
  ASSERT_NE(call, nullptr);
  // Where the tool stands, not the machine words of the block before.
  EXPECT_EQ(call->Arg(0), 5.0);
  EXPECT_EQ(call->Arg(1), 6.0);
  EXPECT_EQ(call->Arg(2), 7.0);
  EXPECT_DOUBLE_EQ(call->Arg(5), 1.0);  // along the corrected axis
  EXPECT_EQ(call->Arg(6), 1.0);         // as a rapid move
}

TEST(corBlockWorkplane, BeforeTheFirstMoveTheAxisIsTakenWithoutAMove) {
  for (int linearization : {1, 0}) {
    WorkplaneEngine e;
    e.shared.MultiaxisLinearization = linearization;
    e.TiltedThreePlusTwo(0.002);
    corPositioningPlanner(e.shared.Positioning)
        .AtFromPoint();  // a workplane of the toolpath's start: X Y Z hold no position yet
    EXPECT_EQ(e.Command(u"OW"), u"G68;") << linearization;
    EXPECT_EQ(e.transformer->CountCalls("SetPosition"), 0) << linearization;
    EXPECT_FALSE(e.shared.Positioning.TurnPending()) << linearization;
    // The first move's tool axis, a 3+2 move bringing none of its own.
    EXPECT_NEAR(e.Register(u"IT")->GetReal(0), 0.0, 1e-9) << linearization;
    EXPECT_NEAR(e.Register(u"KT")->GetReal(0), 1.0, 1e-9) << linearization;
  }
}

TEST(corBlockWorkplane, LeavesAToolAxisAloneThatNeedsNoCorrection) {
  const struct {
    int mode;
    double angle;
  } cases[] = {
      {corAutoCoordCtrl::kThreePlusTwo, 0.0005},
      {corAutoCoordCtrl::kContinuous, 0.002},
      {corAutoCoordCtrl::kThreeAxis, 0.002},
  };
  for (const auto& c : cases) {
    WorkplaneEngine e;
    e.shared.MultiaxisLinearization = 1;
    e.TiltedThreePlusTwo(c.angle);
    e.coordCtrl->SetMachiningMode(c.mode);
    e.blocks.Find(u"OW")->OnCommand();
    EXPECT_EQ(e.blocks.Find(u"OW")->GetRedirect(u"OW"), u"OW");
    EXPECT_NEAR(e.Register(u"IT")->GetReal(0), std::sin(c.angle), 1e-9);
  }
}

// A workplane that OW brings itself holds at once, not only from the next
// toolpath on: a vertical tool is put onto its tilted axis.
TEST(corBlockWorkplane, TakesTheWorkplaneItBrings) {
  WorkplaneEngine e;
  e.TiltedThreePlusTwo(0.0);
  const double angle = 0.5;
  // Rows: X (cos, 0, -sin), Y (0, 1, 0), Z (sin, 0, cos).
  const double axes[9] = {std::cos(angle), 0, -std::sin(angle), 0, 1, 0, std::sin(angle), 0, std::cos(angle)};
  const char16_t* const names[9] = {u"O1", u"O2", u"O3", u"O4", u"O5", u"O6", u"O7", u"O8", u"O9"};
  for (int k = 0; k < 9; ++k) e.Register(names[k])->SetReal(axes[k], 9, 0);
  e.Command(u"OW");
  EXPECT_NEAR(e.shared.ReferenceToolAxis.x, std::sin(angle), 1e-12);
  const auto* call = e.transformer->LastCall("SetPosition");
  ASSERT_NE(call, nullptr);
  EXPECT_NEAR(call->Arg(3), std::sin(angle), 1e-12);
  EXPECT_NEAR(call->Arg(5), std::cos(angle), 1e-12);
}

TEST(corBlockWorkplane, WithoutATransformerReportsError68) {
  WorkplaneEngine e;
  e.registers.Transformer = nullptr;
  EXPECT_THROW(e.Command(u"OW"), utlReportedError);
  EXPECT_EQ(e.LastErrorNumber(), 68);
}

TEST(corBlockWorkplane, OnAndOffSwitchTheLocalWorkplane) {
  WorkplaneEngine e;
  e.Command(u"WN");
  EXPECT_EQ(e.Label(u"MW"), u"ON");
  e.Command(u"WF");
  EXPECT_EQ(e.Label(u"MW"), u"OFF");
  e.Command(u"WF");
  EXPECT_EQ(e.Label(u"MW"), u"OFF");
}

}  // namespace
