// Probing moves: the touch move derives its direction and contact point,
// the composite move its start and target, a composite move becomes a move
// and a touch move while composite moves are off, and both carry their
// points through the transformer.
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/processing/commands/corBlockProbing.h"
#include "engine/processing/testing/MachineBlockEngine.h"

namespace {

using qvtest::MachineBlockEngine;

// Sets three registers from one vector, in the order of the ids.
void SetPoint(MachineBlockEngine& e, const char16_t* x, const char16_t* y, const char16_t* z, matVector3D v) {
  e.Set(x, v.x);
  e.Set(y, v.y);
  e.Set(z, v.z);
}

matVector3D Point(MachineBlockEngine& e, const char16_t* x, const char16_t* y, const char16_t* z) {
  return matVector3D(e.Get(x), e.Get(y), e.Get(z));
}

// B - S is (0,0,-10), which normalises to (0,0,-1); five units from Z 20 along it lies Z 15.
TEST(corBlockProbTouchMove, DerivesDirectionAndContactPoint) {
  MachineBlockEngine e;
  SetPoint(e, u"X", u"Y", u"Z", {0, 0, 20});
  SetPoint(e, u"BX", u"BY", u"BZ", {0, 0, 10});
  e.Set(u"DA", 5);
  e.blocks.Find(u"OT")->OnCommand();
  EXPECT_EQ(Point(e, u"VI", u"VJ", u"VK"), matVector3D(0, 0, -1));
  EXPECT_EQ(Point(e, u"CX", u"CY", u"CZ"), matVector3D(0, 0, 15));
}

// Pins both sides of the zero tolerance: distances of 0 and 1e-12 count as coinciding points,
// while 2e-12 is still a direction and comes out with length 1.
TEST(corBlockProbTouchMove, TargetOnTheStartPointIsAnError) {
  for (double offset : {0.0, 1e-12}) {
    MachineBlockEngine e;
    SetPoint(e, u"X", u"Y", u"Z", {0, 2, 3});
    SetPoint(e, u"BX", u"BY", u"BZ", {offset, 2, 3});
    // A marker value: it would be lost if the direction were written before the points are
    // compared.
    e.Set(u"VI", 7);
    qvtest::ExpectRaised(e.output, 83, [&] { e.blocks.Find(u"OT")->OnCommand(); });
    EXPECT_EQ(e.Get(u"VI"), 7);  // nothing written
  }
  MachineBlockEngine e;
  SetPoint(e, u"X", u"Y", u"Z", {0, 2, 3});
  SetPoint(e, u"BX", u"BY", u"BZ", {2e-12, 2, 3});
  e.blocks.Find(u"OT")->OnCommand();
  EXPECT_EQ(Point(e, u"VI", u"VJ", u"VK"), matVector3D(1, 0, 0));
}

// The direction has length 2 on purpose. Used as given it would put S at 0 and B at 16;
// normalised, it puts them at 5 and 13.
TEST(corBlockProbCompositeMove, DerivesStartAndTargetAndKeepsTheDirection) {
  MachineBlockEngine e;
  SetPoint(e, u"CX", u"CY", u"CZ", {10, 0, 0});
  SetPoint(e, u"VI", u"VJ", u"VK", {2, 0, 0});
  e.Set(u"DA", 5);
  e.Set(u"DC", 3);
  e.blocks.Find(u"OC")->OnCommand();
  EXPECT_EQ(Point(e, u"X", u"Y", u"Z"), matVector3D(5, 0, 0));
  EXPECT_EQ(Point(e, u"BX", u"BY", u"BZ"), matVector3D(13, 0, 0));
  // The normalised direction stays local to the command, so the register still reads 2.
  EXPECT_EQ(Point(e, u"VI", u"VJ", u"VK"), matVector3D(2, 0, 0));
}

// V is left unset and reads as zero, so DA has nothing to act along and S falls on C.
TEST(corBlockProbCompositeMove, ZeroDirectionIsUsedAsItIs) {
  MachineBlockEngine e;
  SetPoint(e, u"CX", u"CY", u"CZ", {10, 0, 0});
  e.Set(u"DA", 5);
  e.blocks.Find(u"OC")->OnCommand();
  EXPECT_EQ(Point(e, u"X", u"Y", u"Z"), matVector3D(10, 0, 0));
}

// One row of the redirect table: the switch for composite moves, the state of the coordinate
// control, the workplane register and the code chain expected from them.
struct RedirectCase {
  const char* name;
  const char16_t* composite;  // DB
  int accEnabled;
  int localFlag;              // the 3+2 mode's local workplane
  const char16_t* workplane;  // MW
  const char16_t* expected;
};

// Lets GoogleTest print a failing case by its name instead of the bytes of the struct.
void PrintTo(const RedirectCase& c, std::ostream* os) { *os << c.name; }

class CompositeRedirect : public testing::TestWithParam<RedirectCase> {};

TEST_P(CompositeRedirect, FollowsTheSwitchAndTheLocalWorkplane) {
  MachineBlockEngine e;
  const RedirectCase& c = GetParam();
  e.Register(u"DB")->SetString(c.composite);
  // Without this call the control stays disabled, and the local workplane flag of the row has no
  // effect.
  if (c.accEnabled) e.Control().Configure(1, 1, {0, c.localFlag, 0}, {0, 0, 0}, {0, 0, 0});
  e.Control().SetMachiningMode(2);
  e.Register(u"MW")->SetString(c.workplane);
  EXPECT_EQ(e.blocks.Find(u"OC")->GetRedirect(u"OC"), c.expected);
  // The flag follows DB alone; a workplane code in front of the chain makes no difference to it.
  EXPECT_EQ(e.shared.CompositeProbeRedirected, utlBstring(c.composite) == u"OFF" ? 1 : 0);
}

// The rows with the control enabled compare the wanted local workplane with MW: wanted but OFF
// gives WN, unwanted but ON gives WF, and agreement adds no code. The rows without it show the
// plain chains.
INSTANTIATE_TEST_SUITE_P(Cases, CompositeRedirect,
                         testing::Values(RedirectCase{"off_without_acc", u"OFF", 0, 0, u"OFF", u"OS_OT"},
                                         RedirectCase{"off_with_workplane_on", u"OFF", 1, 1, u"OFF", u"WN_OS_OT"},
                                         RedirectCase{"on_without_acc", u"ON", 0, 0, u"ON", u"OC"},
                                         RedirectCase{"on_with_workplane_off", u"ON", 1, 0, u"ON", u"WF_OC"},
                                         RedirectCase{"on_workplane_stays", u"ON", 1, 1, u"ON", u"OC"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The note must give the reason as well as the code of the replacing touch move.
TEST(corBlockProbCompositeMove, ReplacementIsNotedInPreview) {
  MachineBlockEngine e;
  e.shared.ProcessingMode = corProcessingMode::kPreview;
  corBlockBase& composite = *e.blocks.Find(u"OC");
  composite.GetRedirect(u"OC");
  EXPECT_NE(composite.RedirectNote.find(u"Probing Composite moves are disabled in this option file."),
            std::u16string::npos);
  EXPECT_NE(composite.RedirectNote.find(u"OT"), std::u16string::npos);
}

// Runs the whole chain through the engine. The two blocks have different texts, so G0;G31; proves
// that the move to S comes before the touch move, and the lowered flag proves that the touch move
// consumed it.
TEST(corBlockProbCompositeMove, ReplacingTouchMoveKeepsWhatTheCompositeMoveDerived) {
  MachineBlockEngine e;
  SetPoint(e, u"CX", u"CY", u"CZ", {10, 0, 0});
  SetPoint(e, u"VI", u"VJ", u"VK", {1, 0, 0});
  SetPoint(e, u"BX", u"BY", u"BZ", {0, 0, 0});
  e.Set(u"DA", 5);
  e.Set(u"DC", 3);
  e.Block(u"OS", {e.Text(u"G0")});
  e.Block(u"OT", {e.Text(u"G31")});
  EXPECT_EQ(e.Command(u"OC"), u"G0;G31;");
  EXPECT_FALSE(e.shared.CompositeProbeRedirected);
  EXPECT_EQ(Point(e, u"CX", u"CY", u"CZ"), matVector3D(10, 0, 0));
  EXPECT_EQ(Point(e, u"VI", u"VJ", u"VK"), matVector3D(1, 0, 0));
  // The next touch move on its own derives its registers again.
  SetPoint(e, u"X", u"Y", u"Z", {0, 0, 20});
  // Here the direction can come out as (0,0,-1) only if the touch move derives it, since the
  // registers still hold (1,0,0) from before.
  SetPoint(e, u"BX", u"BY", u"BZ", {0, 0, 10});
  e.Command(u"OT");
  EXPECT_EQ(Point(e, u"VI", u"VJ", u"VK"), matVector3D(0, 0, -1));
}

// The points differ in Z alone, so the third argument of SetPosition is enough to tell them apart.
// The start point is missing from the list because a touch move, unlike a composite one, does not
// position it.
TEST(corBlockProbing, PointsAndDirectionGoThroughTheTransformer) {
  MachineBlockEngine e;
  SetPoint(e, u"X", u"Y", u"Z", {0, 0, 20});
  SetPoint(e, u"BX", u"BY", u"BZ", {0, 0, 10});
  e.Set(u"DA", 5);
  e.Block(u"OT", {e.Text(u"G31")});
  // Drops the calls made during the setup, which would otherwise be counted with the command's
  // own.
  e.transformer->ClearCallLog();
  EXPECT_EQ(e.Command(u"OT"), u"G31;");
  std::vector<double> targets;
  for (const auto& call : e.transformer->Calls())
    if (std::string(call.method) == "SetPosition") targets.push_back(call.Arg(2));
  // Contact point, target, the direction's tip, the origin.
  EXPECT_EQ(targets, (std::vector<double>{15, 10, -1, 0}));
  // The tip's -1 less the origin's 0: the difference is stored, not the origin that was positioned
  // last.
  EXPECT_EQ(Point(e, u"VI", u"VJ", u"VK"), matVector3D(0, 0, -1));
}

}  // namespace
