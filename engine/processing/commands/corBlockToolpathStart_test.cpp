#include "engine/processing/commands/corBlockToolpathStart.h"
#include "engine/processing/positioning/corPositioningPlanner.h"

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "engine/processing/motion/corFromPoint.h"
#include "engine/processing/testing/BlockEngine.h"
#include "engine/processing/testing/ToolpathPreload.h"

namespace {

using qvtest::BlockEngine;

TEST(corBlockToolpathStart, LooksAheadToTheNextOtherTool) {
  const struct {
    std::initializer_list<double> tools;
    std::vector<double> next;
  } cases[] = {
      {{1, 1, 2, 3}, {2, 2, 3, 3}},
      {{5, 5}, {5, 5}},
      {{4}, {4}},
  };
  for (const auto& c : cases) {
    BlockEngine e;
    qvtest::ToolpathPreload preload(c.tools);
    e.shared.ToolpathList = &preload.toolpaths;
    std::vector<double> next;
    for (std::size_t i = 0; i < c.next.size(); ++i) {
      e.Command(u"TP");
      next.push_back(e.Register(u"PN")->GetReal(0));
    }
    EXPECT_EQ(next, c.next);
    EXPECT_EQ(e.shared.ToolpathIndex, static_cast<int>(c.next.size()) - 1);
  }
}

TEST(corBlockToolpathStart, LeavesTheNextToolAloneWithoutAPreload) {
  BlockEngine e;
  e.Register(u"PN")->SetReal(9, 0, 0);
  e.Command(u"TP");
  EXPECT_EQ(e.Register(u"PN")->GetReal(0), 9);
  EXPECT_EQ(e.shared.ToolpathIndex, 0);
}

TEST(corBlockToolpathStart, NamesTheToolpathInLaterMessages) {
  BlockEngine e;
  e.Register(u"TP")->SetString(u"ROUGH POCKET");
  e.Command(u"TP");
  EXPECT_EQ(e.output.GetToolpathName(), u"ROUGH POCKET");
}

// A program whose first toolpath has no TOOLPATH directive: the directive of
// a later one must not put the tool back at the first toolpath's from point.
TEST(corBlockToolpathStart, AToolpathAfterAMoveStartsWhereTheToolStands) {
  BlockEngine e;
  e.Feed().SetLimits(0.0, 10000.0, 3000.0);
  const char16_t* ids[6] = {u"XF", u"YF", u"ZF", u"IF", u"JF", u"KF"};
  const double from[6] = {10, 20, 30, 0, 0, 1};
  for (int k = 0; k < 6; ++k) e.Register(ids[k])->SetReal(from[k], 3, 0);
  corPositioningPlanner(e.shared.Positioning).FromPointGiven(kFromPointGiven);
  e.shared.StartPending = true;
  e.Command(u"LM");
  e.Command(u"TP");
  EXPECT_EQ(e.transformer->CountCalls("Reset"), 0);
  EXPECT_FALSE(e.shared.StartPending);
}

TEST(corBlockToolpathStart, OnlyTheFirstToolpathAfterTheStartBeginsAtTheFromPoint) {
  BlockEngine e;
  e.Feed().SetLimits(0.0, 10000.0, 3000.0);
  e.Register(u"TL")->SetReal(75, 3, 0);
  const double from[6] = {10, 20, 30, 0, 0, 1};
  const char16_t* ids[6] = {u"XF", u"YF", u"ZF", u"IF", u"JF", u"KF"};
  for (int k = 0; k < 6; ++k) e.Register(ids[k])->SetReal(from[k], 3, 0);
  corPositioningPlanner(e.shared.Positioning)
      .FromPointGiven(kFromPointGiven);  // as the processors mark a from point of the input
  e.shared.StartPending = true;
  e.Command(u"TP");
  e.Command(u"TP");
  EXPECT_EQ(e.transformer->CountCalls("Reset"), 1);
  const auto* reset = e.transformer->LastCall("Reset");
  for (int k = 0; k < 6; ++k) EXPECT_EQ(reset->Arg(k), from[k]);
  EXPECT_EQ(e.transformer->CountCalls("SetPosition"), 1);
  EXPECT_EQ(e.transformer->LastCall("SetPosition")->Arg(6), 0);  // not rapid
  EXPECT_FALSE(e.shared.StartPending);
  EXPECT_EQ(e.shared.ToolpathIndex, 1);
  EXPECT_EQ(e.Register(u"TL")->GetReal(0), 75);  // the tool length is back
  EXPECT_EQ(e.transformer->ToolLength(), 75);
}

// A machine whose X, Y and Z stand 100 below the tool point (a head's
// gauge point): positioning at the from point writes that answer back into
// XF..KF, and the next positioning there must not take it for the point.
class FromPointEngine : public BlockEngine {
 public:
  FromPointEngine() {
    Feed().SetLimits(0.0, 10000.0, 3000.0);
    transformer->SetMachineOffset(matVector3D(0, 0, -100));
  }
  // The FROM record's point, as the processors store a command's parameters.
  void GiveFromPoint() {
    for (int k = 0; k < 6; ++k) Register(kIds[k])->SetReal(kFrom[k], 3, 0);
    corPositioningPlanner(shared.Positioning).FromPointGiven(kFromPointGiven | kFromAxisGiven);
  }
  // Every positioning of the transformer aimed at the from point itself.
  void ExpectEveryAimAtTheFromPoint(const char* order) {
    int aims = 0;
    for (const auto& call : transformer->Calls()) {
      if (std::string_view(call.method) != "Reset" && std::string_view(call.method) != "SetPosition") continue;
      ++aims;
      for (int k = 0; k < 6; ++k) EXPECT_EQ(call.Arg(k), kFrom[k]) << order << ": " << call.method;
    }
    EXPECT_GE(aims, 1) << order;
  }
  static constexpr double kFrom[6] = {10, 20, 130, 0, 0, 1};
  static constexpr const char16_t* kIds[6] = {u"XF", u"YF", u"ZF", u"IF", u"JF", u"KF"};
};

TEST(corBlockToolpathStart, TheMachineStartsAtTheFromPointWhateverComesFirst) {
  const std::vector<std::vector<const char16_t*>> orders = {
      {u"FR", u"TP"}, {u"TP", u"FR"}, {u"TP", u"OW", u"FR"}, {u"FR", u"TP", u"OW"}, {u"OW", u"TP", u"FR"}};
  for (const auto& order : orders) {
    std::string name;
    for (const char16_t* code : order) name += utlBstring(code).ToUtf8() + " ";
    FromPointEngine e;
    e.GiveFromPoint();
    e.shared.StartPending = true;
    for (const char16_t* code : order) e.Command(code);
    e.ExpectEveryAimAtTheFromPoint(name.c_str());
    // The registers hold the machine's answer, for the blocks that print it.
    EXPECT_EQ(e.Register(u"ZF")->GetReal(0), 30) << name;
  }
}

// A FROM of three words (a 3+2 or 3-axis toolpath) brings no tool axis: the
// toolpath's workplane gives it, not IF JF KF of an earlier multi-axis FROM.
TEST(corBlockToolpathStart, AFromPointWithoutAToolAxisStandsAlongTheWorkplaneAxis) {
  FromPointEngine e;
  e.GiveFromPoint();
  e.Command(u"FR");
  const matVector3D workplaneZ(0.0, -0.5, 0.8660254);
  e.shared.ReferenceToolAxis = workplaneZ;
  const double point[3] = {0, 0, 100};
  for (int k = 0; k < 3; ++k) e.Register(FromPointEngine::kIds[k])->SetReal(point[k], 3, 0);
  corPositioningPlanner(e.shared.Positioning).FromPointGiven(kFromPointGiven);
  e.Command(u"FR");
  const auto* aim = e.transformer->LastCall("Reset");
  ASSERT_NE(aim, nullptr);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(aim->Arg(k), point[k]) << k;
    EXPECT_NEAR(aim->Arg(3 + k), workplaneZ.Component(k), 1e-9) << k;
  }
}

// A later toolpath: the machine stands at the last move's X Y Z, which a
// workplane re-positions through the transformer; after its FROM the
// toolpath starts there, with the FROM before or after the workplane.
TEST(corBlockToolpathStart, ALaterToolpathStartsAtItsFromPointWhateverComesFirst) {
  const std::vector<std::vector<const char16_t*>> orders = {
      {u"FR", u"TP", u"OW"}, {u"TP", u"FR", u"OW"}, {u"TP", u"OW", u"FR"}, {u"FR", u"OW"}};
  for (const auto& order : orders) {
    std::string name;
    for (const char16_t* code : order) name += utlBstring(code).ToUtf8() + " ";
    FromPointEngine e;
    corPositioningPlanner planner(e.shared.Positioning);
    planner.Positioned();
    planner.ToolChanged();
    const double last[3] = {50, 40, 60};
    const char16_t* const point[3] = {u"X", u"Y", u"Z"};
    for (int k = 0; k < 3; ++k) e.Register(point[k])->SetReal(last[k], 3, 0);
    e.Register(u"KT")->SetReal(1, 3, 0);
    e.GiveFromPoint();
    for (const char16_t* code : order) e.Command(code);
    const auto& calls = e.transformer->Calls();
    auto lastAim = calls.rend();
    for (auto call = calls.rbegin(); call != calls.rend() && lastAim == calls.rend(); ++call)
      if (std::string_view(call->method) == "Reset" || std::string_view(call->method) == "SetPosition") lastAim = call;
    ASSERT_NE(lastAim, calls.rend()) << name;
    for (int k = 0; k < 6; ++k) EXPECT_EQ(lastAim->Arg(k), FromPointEngine::kFrom[k]) << name << lastAim->method;
  }
}

TEST(corBlockToolpathStart, WithoutAFromPointTheFirstMoveIsTheStart) {
  FromPointEngine e;
  e.shared.StartPending = true;
  e.Command(u"TP");
  e.Command(u"OW");
  EXPECT_EQ(e.transformer->CountCalls("Reset"), 0);
  EXPECT_EQ(e.transformer->CountCalls("SetPosition"), 0);
  EXPECT_FALSE(e.shared.StartPending);
}

TEST(corBlockToolpathStart, ALaterFromPointOfTheInputIsTakenAnew) {
  FromPointEngine e;
  e.GiveFromPoint();
  e.Command(u"FR");
  const double next[6] = {1, 2, 3, 0, 0, 1};
  for (int k = 0; k < 6; ++k) e.Register(FromPointEngine::kIds[k])->SetReal(next[k], 3, 0);
  corPositioningPlanner(e.shared.Positioning).FromPointGiven(kFromPointGiven);
  e.Command(u"FR");
  const auto* reset = e.transformer->LastCall("Reset");
  ASSERT_NE(reset, nullptr);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(reset->Arg(k), next[k]);
}

// The option file's way onto a from point is written only where a move of
// the program has left the machine elsewhere: not where the program starts
// (the machine stands at the from point), nor after a tool change, whose
// first move comes down from the changer. The way ends where a move to the
// from point would: X Y Z hold the machine's answer there.
TEST(corBlockFrom, WritesTheWayOnlyWhereAMoveLeftTheMachineElsewhere) {
  const struct {
    const char* name;
    std::vector<const char16_t*> before;
    const char16_t* text;
  } cases[] = {
      {"program start", {}, u""},
      {"after a move", {u"LM"}, u"(WAY);"},
      {"after a move and a tool change", {u"LM", u"LF"}, u""},
      {"after a tool change and a move", {u"LF", u"LM"}, u"(WAY);"},
      {"after an earlier way", {u"LM", u"FR"}, u"(WAY);"},
  };
  for (const auto& c : cases) {
    FromPointEngine e;
    e.Block(u"FR", {e.Text(u"(WAY)")});
    e.Block(u"LM", {e.Text(u"(LM)")});
    corPositioningPlanner(e.shared.Positioning).WayOntoFromDefined();
    e.Register(u"KT")->SetReal(1, 3, 0);
    e.Register(u"Z")->SetReal(60, 3, 0);
    for (const char16_t* code : c.before) {
      if (utlBstring(code) == u"FR") e.GiveFromPoint();
      e.Command(code);
    }
    e.GiveFromPoint();
    EXPECT_EQ(qvtest::Utf8(e.Command(u"FR")), qvtest::Utf8(c.text)) << c.name;
    if (!utlBstring(c.text).empty()) {
      EXPECT_EQ(e.Register(u"Z")->GetReal(0), e.Register(u"ZF")->GetReal(0)) << c.name;
    }
    // The tool axis is the from point's whether or not a way is written.
    EXPECT_EQ(e.Register(u"KT")->GetReal(0), e.Register(u"KF")->GetReal(0)) << c.name;
  }
}

}  // namespace
