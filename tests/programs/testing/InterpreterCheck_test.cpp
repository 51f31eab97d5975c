// The rs274 reader of the 3-axis example's NC programs: small NC programs
// that follow a toolpath after a tool change or leave it the ways a
// post-processor can go wrong there.
#include "tests/programs/testing/InterpreterCheck.h"
#include "tests/programs/testing/EditedText.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "compat/testing/temp_folder.h"
#include "tests/programs/testing/CldataRecords.h"

namespace qvtest {
namespace {

CldataRecord Record(int recordClass, int code, std::vector<trdtest::Word> words) {
  return CldataRecord{recordClass, code, std::move(words)};
}

CldataRecord Goto(double x, double y, double z) {
  return Record(5000, 5, {trdtest::Int(0), trdtest::Int(0), trdtest::Real(x), trdtest::Real(y), trdtest::Real(z)});
}

// The tool record of a flat end mill of the given length, then its LOADTL.
std::vector<CldataRecord> ToolChange(int tool, double length) {
  return {Record(29000, 0, {trdtest::Int(1), trdtest::Text("FLAT"), trdtest::Real(length)}),
          Record(2000, 1055,
                 {trdtest::Real(tool), trdtest::Int(0), trdtest::Real(0), trdtest::Int(0), trdtest::Real(8),
                  trdtest::Int(0), trdtest::Real(0), trdtest::Real(0)})};
}

// What the reading said of a case: nothing where `expected` is empty, else
// a message holding it.
void ExpectFault(const std::string& fault, const std::string& expected) {
  if (expected.empty()) {
    EXPECT_EQ(fault, "");
  } else {
    EXPECT_NE(fault.find(expected), std::string::npos) << fault;
  }
}

// One NC program to read back, and what the reading must say.
struct Reading {
  const char* what;
  std::string nc;
  const char* fault;                       // a part of the message; empty when the program follows
  std::vector<CldataRecord> records = {};  // none: the test's job
};

// Reads each program with rs274 against its CLDATA (the test's job where it
// names none) and the tools' lengths there, and checks what it said.
void ExpectReadings(const std::vector<Reading>& readings, const std::vector<CldataRecord>& job = {}) {
  const TempFolder work;
  for (const Reading& r : readings) {
    SCOPED_TRACE(r.what);
    ExpectFault(FollowWithInterpreter(r.nc, r.records.empty() ? job : r.records, 50.0, work.Path() / "rs274"), r.fault);
  }
}

CldataRecord Feed(double feed) { return Record(2000, 1009, {trdtest::Real(feed), trdtest::Int(315)}); }

// Two tools of 120 and 75 mm, each cutting first after its change: a slot
// at Z-2, then a cut that starts at `second` (by default at Z70, above the
// clearance height) and goes 30 mm along Y.
std::vector<CldataRecord> TwoTools(const std::array<double, 3>& second = {0, 0, 70}) {
  std::vector<CldataRecord> records = {Record(9000, 9, {trdtest::Int(171), trdtest::Int(0)})};
  for (const CldataRecord& r : ToolChange(1, 120)) records.push_back(r);
  records.push_back(Feed(200));
  records.push_back(Goto(10, 20, -2));
  records.push_back(Goto(50, 20, -2));
  records.push_back(Goto(50, 20, 50));
  for (const CldataRecord& r : ToolChange(2, 75)) records.push_back(r);
  records.push_back(Feed(300));
  records.push_back(Goto(second[0], second[1], second[2]));
  records.push_back(Goto(second[0], second[1] + 30, second[2]));
  return records;
}

// As the example writes it: after each change X and Y at rapid, the rapid
// down with the length offset to the clearance height (50), or 5 mm over
// the point where that is higher, then the cut onto the point.
const char* const kTwoToolsNc = R"(%
N10 O1000
N20 G21 G17 G40 G49 G80 G90
N30 T1 M6
N40 G0 X10.0 Y20.0
N50 G0 G43 Z50.0 H1
N60 G1 Z-2.0 F200
N70 X50.0
N80 Z50.0
N90 T2 M6
N100 G0 X0 Y0
N110 G0 G43 Z75.0 H2
N120 G1 Z70.0 F300
N130 Y30.0
N140 M5 M9
N150 G91 G28 Z0
N160 M30
%
)";

TEST(FollowWithInterpreter, TakesTheRapidFromTheChangerDownToNoLowerThanTheFirstCut) {
  if (!std::filesystem::exists("/usr/bin/rs274")) GTEST_SKIP() << "LinuxCNC's rs274 is missing";
  // The second tool's first cut where the first tool stands (50, 20, 50).
  const std::string whereTheFirstLeft =
      Edited(kTwoToolsNc, "N100 G0 X0 Y0\nN110 G0 G43 Z75.0 H2\nN120 G1 Z70.0 F300\nN130 Y30.0",
             "N100 G0 X50.0 Y20.0\nN110 G0 G43 Z55.0 H2\nN120 G1 Z50.0 F300\nN130 Y50.0");
  ExpectReadings(
      {
          {"the rapid to the clearance height, and to 5 mm over a point above it", kTwoToolsNc, ""},
          {"the whole drop at the cutting feed, as before",
           Edited(kTwoToolsNc, "N50 G0 G43 Z50.0 H1\nN60 G1 Z-2.0 F200", "N60 G1 G43 Z-2.0 H1 F200"), ""},
          {"the rapid down through the point's height, the cut back up onto it",
           Edited(kTwoToolsNc, "N50 G0 G43 Z50.0 H1", "N50 G0 G43 Z-5.0 H1"),
           "the rapid from the tool changer comes down to Z -5.000000 in N50, below Z -2.000000 where the cut after it "
           "ends"},
          {"the second tool's rapid below its point above the clearance height",
           Edited(kTwoToolsNc, "N110 G0 G43 Z75.0 H2", "N110 G0 G43 Z60.0 H2"),
           "the rapid from the tool changer comes down to Z 60.000000 in N110, below Z 70.000000"},
          {"the rapid without its length offset, the cut with it",
           Edited(kTwoToolsNc, "N50 G0 G43 Z50.0 H1\nN60 G1 Z-2.0 F200", "N50 G0 Z50.0\nN60 G1 G43 Z-2.0 H1 F200"),
           "N50 moves tool 1 of length 120 with a length offset of 0"},
          {"a rapid off to the side of the point",
           Edited(kTwoToolsNc, "N50 G0 G43 Z50.0 H1", "N50 G0 G43 X15.0 Z50.0 H1"),
           "expected a move to (10, 20, -2), got N50 traverse to (15, 20, 50)"},
          {"the first cut where the last tool left off", whereTheFirstLeft, "", TwoTools({50, 20, 50})},
          {"there, the rapid below it", Edited(whereTheFirstLeft, "Z55.0 H2", "Z45.0 H2"),
           "the rapid from the tool changer comes down to Z 45.000000 in N110, below Z 50.000000",
           TwoTools({50, 20, 50})},
      },
      TwoTools());
}

// Two tools, the first started by the CAM at a FROM high over its first
// point, the second loaded again with no SPINDL of its own: the CAM keeps
// the spindle turning and the feed at 200 throughout.
std::vector<CldataRecord> SpindleAndFeedJob() {
  std::vector<CldataRecord> records = {Record(9000, 9, {trdtest::Int(171), trdtest::Int(0)})};
  for (const CldataRecord& r : ToolChange(1, 120)) records.push_back(r);
  records.push_back(Record(2000, 1031,
                           {trdtest::Real(1200), trdtest::Int(0), trdtest::Int(60), trdtest::Int(0), trdtest::Int(0),
                            trdtest::Int(0), trdtest::Real(1), trdtest::Int(0), trdtest::Int(0)}));
  records.push_back(
      Record(5000, 3, {trdtest::Int(0), trdtest::Int(0), trdtest::Real(10), trdtest::Real(20), trdtest::Real(80)}));
  records.push_back(Feed(200));
  records.push_back(Goto(10, 20, -2));
  records.push_back(Goto(50, 20, -2));
  records.push_back(Goto(50, 20, 50));
  for (const CldataRecord& r : ToolChange(2, 75)) records.push_back(r);
  records.push_back(Goto(0, 0, -2));
  records.push_back(Goto(0, 30, -2));
  return records;
}

const char* const kSpindleAndFeedNc = R"(%
N10 O1000
N20 G21 G17 G40 G49 G80 G90
N30 T1 M6
N40 S1200 M3
N50 G0 X10.0 Y20.0
N60 G0 G43 Z80.0 H1
N70 G1 Z-2.0 F200
N80 X50.0
N90 Z50.0
N100 T2 M6
N110 S1200 M3
N120 G0 X0 Y0
N130 G0 G43 Z50.0 H2
N140 G1 Z-2.0 F200
N150 Y30.0
N160 M5 M9
N170 G91 G28 Z0
N180 M30
%
)";

TEST(FollowWithInterpreter, CutsWithTheSpindleAndFeedTheCamHasInForceAndStartsWhereTheCamStarts) {
  if (!std::filesystem::exists("/usr/bin/rs274")) GTEST_SKIP() << "LinuxCNC's rs274 is missing";
  ExpectReadings(
      {
          {"spindle restarted after M6, F as the CAM's, the rapid down to the FROM", kSpindleAndFeedNc, ""},
          {"no spindle after the second tool's change", Edited(kSpindleAndFeedNc, "N110 S1200 M3\n", ""),
           "the spindle stands still in the cut N140 feed to (0, 0, -2), where the CAM has it turning"},
          {"the spindle stopped before a cut", Edited(kSpindleAndFeedNc, "N80 X50.0", "N80 M5\nN81 X50.0"),
           "the spindle stands still in the cut N81"},
          {"a cut at another feed", Edited(kSpindleAndFeedNc, "N140 G1 Z-2.0 F200", "N140 G1 Z-2.0 F450"),
           "the cut N140 feed to (0, 0, -2) runs at F450"},
          {"the rapid from the changer below the CAM's FROM",
           Edited(kSpindleAndFeedNc, "N60 G0 G43 Z80.0 H1", "N60 G0 G43 Z3.0 H1"),
           "comes down to Z 3.000000 in N60, below the FROM at Z 80.000000"},
      },
      SpindleAndFeedJob());
}

// A tool at 2000 rpm drilling two holes with a CYCLE record whose feed is
// given in `unit` (MMPM 315 or MMPR 316).
std::vector<CldataRecord> DrillingJob(int unit, double feed) {
  std::vector<CldataRecord> records = {Record(9000, 9, {trdtest::Int(171), trdtest::Int(0)})};
  for (const CldataRecord& r : ToolChange(1, 120)) records.push_back(r);
  records.push_back(Record(2000, 1031,
                           {trdtest::Real(2000), trdtest::Int(0), trdtest::Int(60), trdtest::Int(0), trdtest::Int(0),
                            trdtest::Int(0), trdtest::Real(1), trdtest::Int(0), trdtest::Int(0)}));
  records.push_back(Record(2000, 5, {}));
  records.push_back(Goto(0, 0, 50));
  records.push_back(Record(2000, 1054,
                           {trdtest::Int(163), trdtest::Real(10), trdtest::Real(10), trdtest::Real(unit),
                            trdtest::Real(feed), trdtest::Real(0), trdtest::Real(2)}));
  records.push_back(Record(5000, 5,
                           {trdtest::Int(0), trdtest::Int(0), trdtest::Real(10), trdtest::Real(10), trdtest::Real(0),
                            trdtest::Real(30), trdtest::Real(10), trdtest::Real(0)}));
  return records;
}

const char* const kDrillingNc = R"(%
N10 O1000
N20 G21 G17 G40 G49 G80 G90
N30 T1 M6
N40 S2000 M3
N50 G0 X0 Y0
N60 G0 G43 Z50.0 H1
N70 G98 G81 X10.0 Y10.0 Z-10.0 R2.0 F160
N80 X30.0
N90 G80
N100 M5 M9
N110 G91 G28 Z0
N120 M30
%
)";

TEST(FollowWithInterpreter, DrillsEachHoleAtItsCycleFeedGivenAMinuteOrARevolution) {
  if (!std::filesystem::exists("/usr/bin/rs274")) GTEST_SKIP() << "LinuxCNC's rs274 is missing";
  const std::string perMinuteAsGiven = Edited(kDrillingNc, " F160", " F1");
  ExpectReadings({
      {"160 mm/min", kDrillingNc, "", DrillingJob(315, 160)},
      {"0.08 mm/rev at 2000 rpm", kDrillingNc, "", DrillingJob(316, 0.08)},
      {"0.08 mm/rev written as a feed a minute", perMinuteAsGiven, "hole at (10, 10, 0) drilled at F1",
       DrillingJob(316, 0.08)},
      {"160 mm/min at another feed", perMinuteAsGiven, "hole at (10, 10, 0) drilled at F1", DrillingJob(315, 160)},
  });
}

// A slot at Z-2 left at (50, 20, 50); then the CAM starts the tool at a
// FROM over (0, 0) at Z60 and cuts down from there.
std::vector<CldataRecord> SlotThenFrom() {
  std::vector<CldataRecord> records = {Record(9000, 9, {trdtest::Int(171), trdtest::Int(0)})};
  for (const CldataRecord& r : ToolChange(1, 120)) records.push_back(r);
  records.push_back(Feed(200));
  records.push_back(Goto(10, 20, -2));
  records.push_back(Goto(50, 20, -2));
  records.push_back(Goto(50, 20, 50));
  records.push_back(
      Record(5000, 3, {trdtest::Int(0), trdtest::Int(0), trdtest::Real(0), trdtest::Real(0), trdtest::Real(60)}));
  records.push_back(Goto(0, 0, -2));
  records.push_back(Goto(0, 30, -2));
  return records;
}

const char* const kSlotThenFromNc = R"(%
N10 O1000
N20 G21 G17 G40 G49 G80 G90
N30 T1 M6
N40 G0 X10.0 Y20.0
N50 G0 G43 Z50.0 H1
N60 G1 Z-2.0 F200
N70 X50.0
N80 Z50.0
N90 G0 Z60.0
N100 X0 Y0
N110 G1 Z-2.0
N120 Y30.0
N130 M5 M9
N140 G91 G28 Z0
N150 M30
%
)";

// Two drill groups of one tool, returning to the initial height Z30 the
// CAM's rapid left it at: a hole on a boss, top 8 (R10), then one on a
// step, top 5 (R6), 60 mm away. Without the tool change the program starts
// with them, from wherever the machine stands.
std::vector<CldataRecord> BossThenStep(bool toolChange = true) {
  std::vector<CldataRecord> records = {Record(9000, 9, {trdtest::Int(171), trdtest::Int(0)})};
  if (toolChange)
    for (const CldataRecord& r : ToolChange(1, 120)) records.push_back(r);
  records.push_back(Record(2000, 5, {}));
  records.push_back(Goto(10, 10, 30));
  for (const auto& [clearance, hole] :
       {std::pair{2.0, std::array<double, 3>{10, 10, 8}}, std::pair{1.0, std::array<double, 3>{70, 10, 5}}}) {
    records.push_back(Record(2000, 1054,
                             {trdtest::Int(163), trdtest::Real(5), trdtest::Real(5), trdtest::Int(315),
                              trdtest::Real(100), trdtest::Int(0), trdtest::Real(clearance)}));
    records.push_back(Goto(hole[0], hole[1], hole[2]));
  }
  return records;
}

const char* const kBossThenStepNc = R"(%
N10 O1000
N20 G21 G17 G40 G49 G80 G90
N30 T1 M6
N40 S1000 M3
N50 G0 X10.0 Y10.0
N60 G0 G43 Z30.0 H1
N70 G98 G81 X10.0 Y10.0 Z3.0 R10.0 F100
N80 G80
N90 G98 G81 X70.0 Y10.0 Z0 R6.0 F100
N100 G80
N110 M5 M9
N120 G91 G28 Z0
N130 M30
%
)";

// The program's start: up to the rapid's height, over to its point, the
// first group from there.
const char* const kBossThenStepAtStartNc = R"(%
N10 O1000
N20 G21 G17 G40 G49 G80 G90
N50 G0 Z30.0
N60 G0 X10.0 Y10.0
N70 G98 G81 X10.0 Y10.0 Z3.0 R10.0 F100
N80 G80
N90 G98 G81 X70.0 Y10.0 Z0 R6.0 F100
N100 G80
N130 M30
%
)";

// Every rapid that comes down, wherever the post plans it: onto a record's
// point or straight over it, no lower than it (a hole's retract plane).
TEST(FollowWithInterpreter, ComesDownAtRapidOnlyWhereARecordTakesTheTool) {
  if (!std::filesystem::exists("/usr/bin/rs274")) GTEST_SKIP() << "LinuxCNC's rs274 is missing";
  ExpectReadings({
      {"up to the FROM's height, over to it", kSlotThenFromNc, "", SlotThenFrom()},
      {"higher, over, and down onto the FROM",
       Edited(kSlotThenFromNc, "N90 G0 Z60.0\nN100 X0 Y0", "N90 G0 Z100.0\nN100 X0 Y0\nN105 Z60.0"), "",
       SlotThenFrom()},
      {"down beside the slot, up again, over to the FROM",
       Edited(kSlotThenFromNc, "N90 G0 Z60.0", "N90 G0 Z10.0\nN95 Z60.0"),
       "the rapid N90 traverse to (50, 20, 10) comes down from Z 50.000000 to where no record takes the tool at "
       "rapid, on the way to (0, 0, 60)",
       SlotThenFrom()},
      {"each drill group from the initial height", kBossThenStepNc, "", BossThenStep()},
      // The cycle's way down to its R plane is no drop from the changer onto
      // the rapid's point, where the tool stands already.
      {"at the program's start, each drill group from the initial height", kBossThenStepAtStartNc, "",
       BossThenStep(false)},
      {"down over the boss hole to the step's R plane before it travels",
       Edited(kBossThenStepNc, "N80 G80\n", "N80 G80\nN85 G0 Z6.0\n"),
       "the rapid N85 traverse to (10, 10, 6) comes down from Z 30.000000 to where no record takes the tool",
       BossThenStep()},
      {"over the step hole, then down below its R plane",
       Edited(kBossThenStepNc, "N80 G80\n", "N80 G80\nN85 G0 X70.0\nN87 Z4.0\n"),
       "the rapid N87 traverse to (70, 10, 4) comes down from Z 30.000000", BossThenStep()},
  });
}

// A quarter circle of R10 about (40, 30) at Z-2, from (40, 20) to (50, 30).
std::vector<CldataRecord> QuarterCircle() {
  std::vector<CldataRecord> records = {Record(9000, 9, {trdtest::Int(171), trdtest::Int(0)})};
  for (const CldataRecord& r : ToolChange(1, 120)) records.push_back(r);
  records.push_back(Feed(200));
  records.push_back(Goto(40, 20, -2));
  records.push_back(Record(
      3000, 2,
      {trdtest::Int(0), trdtest::Int(0), trdtest::Int(0), trdtest::Int(0), trdtest::Int(0), trdtest::Real(40),
       trdtest::Real(30), trdtest::Real(-2), trdtest::Real(0), trdtest::Real(0), trdtest::Real(1), trdtest::Real(10)}));
  records.push_back(Goto(50, 30, -2));
  records.push_back(Goto(50, 30, 50));
  return records;
}

const char* const kQuarterCircleNc = R"(%
N10 O1000
N20 G21 G17 G40 G49 G80 G90
N30 T1 M6
N40 G0 X40.0 Y20.0
N50 G0 G43 Z50.0 H1
N60 G1 Z-2.0 F200
N70 G3 X50.0 Y30.0 I0 J10.0
N80 G1 Z50.0
N90 M5 M9
N100 G91 G28 Z0
N110 M30
%
)";

// rs274's own check of an arc's radii is on: an arc whose radius at its end
// differs from the one at its start is refused, as a control refuses it.
TEST(FollowWithInterpreter, RefusesAnArcWhoseRadiiDiffer) {
  if (!std::filesystem::exists("/usr/bin/rs274")) GTEST_SKIP() << "LinuxCNC's rs274 is missing";
  ExpectReadings(
      {
          {"the quarter arc, its radii equal", kQuarterCircleNc, ""},
          {"its end 1 mm further along Y: radii of 10 and 10.05",
           Edited(kQuarterCircleNc, "N70 G3 X50.0 Y30.0", "N70 G3 X50.0 Y31.0"),
           "Radius to end of arc differs from radius to start"},
          {"its end at (45, 40), 11.18 mm from the centre",
           Edited(kQuarterCircleNc, "N70 G3 X50.0 Y30.0", "N70 G3 X45.0 Y40.0"),
           "Radius to end of arc differs from radius to start"},
      },
      QuarterCircle());
}

// A helical turn whose end the CAM's rounding leaves a hair past its start,
// 3 mm down: a whole turn, cut as such, or as two halves ending on it.
std::vector<CldataRecord> HelicalTurn() {
  std::vector<CldataRecord> records = {Record(9000, 9, {trdtest::Int(171), trdtest::Int(0)})};
  for (const CldataRecord& r : ToolChange(1, 120)) records.push_back(r);
  records.push_back(Feed(200));
  records.push_back(Goto(48, 20, 5));
  records.push_back(Record(
      3000, 2,
      {trdtest::Int(0), trdtest::Int(0), trdtest::Int(0), trdtest::Int(0), trdtest::Int(0), trdtest::Real(40),
       trdtest::Real(20), trdtest::Real(5), trdtest::Real(0), trdtest::Real(0), trdtest::Real(1), trdtest::Real(8)}));
  records.push_back(Goto(48, 20.0001, 2));
  records.push_back(Goto(48, 20, 50));
  return records;
}

const char* const kHelicalTurnNc = R"(%
N10 O1000
N20 G21 G17 G40 G49 G80 G90
N30 T1 M6
N40 G0 X48.0 Y20.0
N50 G0 G43 Z50.0 H1
N60 G1 Z5.0 F200
N70 G3 Z2.0 I-8.0 J0
N80 G1 Z50.0
N90 M5 M9
N100 G91 G28 Z0
N110 M30
%
)";

// The moves along a CLDATA circle go as far round as the CAM's arc: a
// helix back over its start all the way round, never a plunge to its end.
TEST(FollowWithInterpreter, GoesAsFarRoundAsTheCamsArc) {
  if (!std::filesystem::exists("/usr/bin/rs274")) GTEST_SKIP() << "LinuxCNC's rs274 is missing";
  ExpectReadings(
      {
          {"the whole turn in one block", kHelicalTurnNc, ""},
          {"the whole turn in two halves",
           Edited(kHelicalTurnNc, "N70 G3 Z2.0 I-8.0 J0", "N70 G3 X32.0 Z3.5 I-8.0 J0\nN75 X48.0 Z2.0 I8.0 J0"), ""},
          {"a plunge to its end", Edited(kHelicalTurnNc, "N70 G3 Z2.0 I-8.0 J0", "N70 G1 Z2.0"),
           "go 0.000000 degrees round the circle"},
          {"two turns down to its end", Edited(kHelicalTurnNc, "N70 G3 Z2.0 I-8.0 J0", "N70 G3 Z2.0 I-8.0 J0 P2"),
           "go 720.000000 degrees round the circle"},
      },
      HelicalTurn());
}

}  // namespace
}  // namespace qvtest
