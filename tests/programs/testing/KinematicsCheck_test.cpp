// The forward-kinematics reader of the 5-axis example's NC programs: the
// machine's poses computed by hand, and small NC programs that follow a
// toolpath or leave it in the ways a post-processor can go wrong.
#include "tests/programs/testing/KinematicsCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <vector>

#include "batch/testing/qvlChildProcess.h"
#include "tests/programs/testing/CldataRecords.h"
#include "tests/programs/testing/EditedText.h"
#include "tests/programs/testing/ExampleMachineKinematics.h"
#include "tests/programs/testing/KinematicsPath.h"

namespace qvtest {
namespace {

struct PoseCase {
  const char* what;
  MachineAxes words;
  Vector3 tip;
  Vector3 direction;
};

// Each by hand: undo A about the x axis through (0, 0, 50), then C about z.
const PoseCase kPoses[] = {
    {"every rotary axis at zero: the words are the tip", {10, 20, 30, 0, 0}, {10, 20, 30}, {0, 0, 1}},
    {"a point on the A axis stays, the tool lies along +Y", {0, 0, 50, 90, 0}, {0, 0, 50}, {0, 1, 0}},
    {"50 below the A axis turns to 50 towards -Y", {0, 0, 0, 90, 0}, {0, -50, 50}, {0, 1, 0}},
    {"C90 alone: machine +X is part -Y", {10, 0, 0, 0, 90}, {0, -10, 0}, {0, 0, 1}},
    {"A-90 then C45", {0, 0, 0, -90, 45}, {35.355339, 35.355339, 50}, {-0.707107, -0.707107, 0}},
    // example-mill5axis: GOTO (10, 10, 50) with tool axis (0.5, 0, 0.866).
    {"A30 C90", {-10, 8.660254, 55, 30, 90}, {10, 10, 50}, {0.5, 0, 0.866025}},
};

TEST(ExampleMachineKinematics, GivesTheHandComputedPoses) {
  for (const PoseCase& c : kPoses) {
    SCOPED_TRACE(c.what);
    for (double toolLength : {0.0, 50.0}) {
      const ToolPose pose = PartToolPose(c.words, toolLength);
      EXPECT_NEAR(Length(pose.tip - c.tip), 0, 1e-5) << pose.tip.x << " " << pose.tip.y << " " << pose.tip.z;
      EXPECT_NEAR(Length(pose.direction - c.direction), 0, 1e-5);
    }
  }
}

TEST(ExampleMachineKinematics, TakesItsNumbersFromTheExampleMachine) {
  // The chain above is written out by hand; both copies of the definition
  // must still hold what it was written from.
  const std::filesystem::path examples = std::filesystem::path(QV_SOURCE_DIR) / "examples";
  for (const char* file : {"mill5axis_ac.mtd", "mill5axis_ac.qvopt"}) {
    SCOPED_TRACE(file);
    const std::string definition = ReadWholeFile(examples / file);
    for (const char* text :
         {R"(head_attach_point PART="head" Z="100" I="0" J="0" K="1")", R"(ADDRESS="A" MIN="-120" MAX="120")",
          R"(simple_rotary X="0" Y="0" Z="50" I="1" J="0" K="0")", R"(ADDRESS="C" MIN="-360" MAX="360")",
          R"(simple_rotary I="0" J="0" K="1")", R"(table_attach_point PART="table")"})
      EXPECT_NE(definition.find(text), std::string::npos) << text;
  }
}

TEST(KinematicsSettings, ComeFromTheOptionFile) {
  std::string problem;
  const std::string example = ReadWholeFile(std::filesystem::path(QV_SOURCE_DIR) / "examples/mill5axis_ac.qvopt");
  const std::optional<KinematicsSettings> settings = ReadKinematicsSettings(example, problem);
  ASSERT_TRUE(settings) << problem;
  EXPECT_EQ(settings->linearTolerance, 0.01);
  EXPECT_EQ(settings->linearDecimals, 3);
  EXPECT_EQ(settings->angularDecimals, 3);

  std::string pivot = example;
  pivot.replace(pivot.find(R"(mapoPointType="tool_tip")"), 24, R"(mapoPointType="pivot")");
  EXPECT_FALSE(ReadKinematicsSettings(pivot, problem));
  EXPECT_NE(problem.find("output point is pivot"), std::string::npos) << problem;
}

CldataRecord Record(int recordClass, int code, std::vector<trdtest::Word> words) {
  return CldataRecord{recordClass, code, std::move(words)};
}

CldataRecord Point(int code, std::vector<double> values) {
  std::vector<trdtest::Word> words = {trdtest::Int(0), trdtest::Int(0)};
  for (double value : values) words.push_back(trdtest::Real(value));
  return Record(5000, code, words);
}

// LOADTL of a tool of diameter 8.
CldataRecord ToolChange(int tool) {
  return Record(2000, 1055,
                {trdtest::Real(tool), trdtest::Int(0), trdtest::Real(0), trdtest::Int(0), trdtest::Real(8),
                 trdtest::Int(0), trdtest::Real(0), trdtest::Real(0)});
}

// Multi-axis: from (0, 0, 100), a cut down to (0, 0, 40), then along X to
// (10, 0, 40) while the tool tilts 30 degrees towards +Y (A0 to A30).
std::vector<CldataRecord> Toolpath() {
  return {
      Record(9000, 9, {trdtest::Int(171), trdtest::Int(0)}),         // 1 units
      Record(9000, 2, {trdtest::Int(1)}),                            // 2 MULTAX
      Point(3, {0, 0, 100, 0, 0, 1}),                                // 3 FROM
      Record(2000, 1009, {trdtest::Real(1000), trdtest::Int(315)}),  // 4 FEDRAT
      Point(5, {0, 0, 40, 0, 0, 1}),                                 // 5 GOTO
      Point(5, {10, 0, 40, 0, 0.5, 0.866025404}),                    // 6 GOTO
  };
}

// The tilt in eight blocks, each tip on the line: the chords stay 0.006 mm
// from it (four blocks would leave it by 0.022 mm).
const char* const kFollowingNc = R"(%
N10 O1000
N20 G21 G17 G40 G49 G80 G90
N30 (FIVE-AXIS ON)
N40 G1 X0 Y0 Z40.0 A0 C0 F1000
N50 X1.25 Y0.654 Z40.021 A3.75
N60 X2.5 Y1.305 Z40.086 A7.5
N70 X3.75 Y1.951 Z40.192 A11.25
N80 X5.0 Y2.588 Z40.341 A15.0
N90 X6.25 Y3.214 Z40.531 A18.75
N100 X7.5 Y3.827 Z40.761 A22.5
N110 X8.75 Y4.423 Z41.031 A26.25
N120 X10.0 Y5.0 Z41.34 A30.0
N130 M5 M9
N140 G91 G28 Z0
N150 M30
)";

struct FollowCase {
  const char* what;
  std::string nc;
  const char* fault;  // a part of the message; empty when the program follows
};

// Each case's NC program read against the records: it follows them, or the
// reader's fault names the given part.
template <std::size_t N>
void ExpectFollowing(const FollowCase (&cases)[N], const std::vector<CldataRecord>& records) {
  for (const FollowCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string fault = FollowWithKinematics(c.nc, records, KinematicsSettings{});
    if (std::string(c.fault).empty()) {
      EXPECT_EQ(fault, "");
    } else {
      EXPECT_NE(fault.find(c.fault), std::string::npos) << fault;
    }
  }
}

TEST(FollowWithKinematics, FindsTheBlockThatLeavesTheToolpath) {
  const std::string nc = kFollowingNc;
  std::string everyOther = nc;
  for (const char* block : {"N50 X1.25 Y0.654 Z40.021 A3.75\n", "N70 X3.75 Y1.951 Z40.192 A11.25\n",
                            "N90 X6.25 Y3.214 Z40.531 A18.75\n", "N110 X8.75 Y4.423 Z41.031 A26.25\n"})
    everyOther = Edited(everyOther, block, "");
  std::string bareSlides = nc;
  for (const char* z : {"Z40.0", "Z40.021", "Z40.086", "Z40.192", "Z40.341", "Z40.531", "Z40.761", "Z41.031", "Z41.34"})
    bareSlides = Edited(bareSlides, z, "Z" + std::to_string(std::atof(z + 1) - 100));
  const FollowCase cases[] = {
      {"the program follows", nc, ""},
      {"a retract along the tool, a whole turn of C clear of the part, the plunge back",
       Edited(nc, "N90 ", "N81 Z60.341\nN82 C360.0\nN83 Z40.341\nN90 "), ""},
      {"four blocks: a chord too far from the line", everyOther,
       "block N60: on the way from block N40 the tool tip leaves the CLDATA segment from record 5 (GOTO (0.0000, "
       "0.0000, 40.0000)) to record 6 (GOTO (10.0000, 0.0000, 40.0000)) by 0.02"},
      {"a wrong Z in the middle", Edited(nc, "Z40.341", "Z40.441"),
       "block N80: the tool tip (5.0000, 0.0258, 40.0969), direction (0.0000, 0.2588, 0.9659), stands 0.1003 mm off "
       "the CLDATA segment from record 5"},
      {"a wrong Z at the end", Edited(nc, "Z41.34", "Z41.344"),
       "no block reaches CLDATA record 6 (GOTO (10.0000, 0.0000, 40.0000)): the nearest, block N120, stands 0.0043 mm"},
      {"the bare slide positions, 100 mm below the tip", bareSlides,
       "block N40: the tool tip (0.0000, 0.0000, -60.0000), direction (0.0000, 0.0000, 1.0000), stands 100.0000 mm"},
      {"the toolpath starting elsewhere",
       Edited(nc, "N40 G1 X0 Y0 Z40.0", "N35 G1 X100.0 Y100.0 Z200.0 A0 C0\nN40 X0 Y0 Z40.0"),
       "block N35: the tool tip (100.0000, 100.0000, 200.0000), direction (0.0000, 0.0000, 1.0000), stands 173.2051 mm "
       "off "
       "the CLDATA segment from record 3 (FROM (0.0000, 0.0000, 100.0000)) to record 5"},
      {"a rapid where it cuts", Edited(nc, "N60 X2.5", "N60 G0 X2.5"),
       "block N60: a rapid (G0) where CLDATA record 6 (GOTO (10.0000, 0.0000, 40.0000)) cuts"},
      // The CAM's rapid onto the point a drilling cycle's return left the
      // tool on, its words a digit apart: no move, the cut goes on.
      {"a rapid onto the point the tool stands on, a digit apart",
       Edited(nc, "N50 X1.25", "N45 G0 X0.001 Z39.999\nN50 G1 X1.25"), ""},
      {"a rapid two digits off that point", Edited(nc, "N50 X1.25", "N45 G0 X0.002\nN50 G1 X1.25"),
       "block N45: a rapid (G0) where CLDATA record 6 (GOTO (10.0000, 0.0000, 40.0000)) cuts"},
      // The tip on the C axis stays on the line, but the table turns along
      // a cut the CAM keeps upright.
      {"a turn of C along the plunge",
       Edited(nc, "N40 G1 X0 Y0 Z40.0 A0 C0 F1000", "N35 G1 X0 Y0 Z70.0 A0 C90.0 F1000\nN40 Z40.0 C0"),
       "block N40: a cut that turns A from 0.0000 to 0.0000 and C from 90.0000 to 0.0000, where CLDATA record 5 "
       "(GOTO (0.0000, 0.0000, 40.0000)) keeps the tool axis"},
      {"a turn of C with the tool at the part", Edited(nc, "N90 ", "N81 C360.0\nN90 "),
       "block N81: on the way from block N80 the tool tip leaves the CLDATA segment from record 5"},
      {"a turn of C at the last point", Edited(nc, "N130 ", "N125 C360.0\nN130 "),
       "block N125: the rotary axes turn with the tool at the part: the tip moves"},
      {"a move past the last point", Edited(nc, "N130 ", "N125 X20.0\nN130 "),
       "direction (0.0000, 0.5000, 0.8660), is a move after the last CLDATA point"},
      {"a drilling cycle where the CLDATA has none", Edited(nc, "N130 M5 M9", "N130 G98 G81 X0 Y0 Z0 R2.0 F100"),
       "block N130: X, Y, A or C move with the tool at the part, before Z rose"},
      {"an arc where the CLDATA has no circle",
       Edited(nc, "N120 X10.0 Y5.0 Z41.34 A30.0", "N120 G3 X10.0 Y5.0 Z41.34 I1.0 J0"),
       "block N120: an arc (G2, G3) where the CLDATA has no circle"},
  };
  ExpectFollowing(cases, Toolpath());
}

// A cut along X while the tool tilts from A20 to A50 about X, in sixteen
// blocks that turn it in proportion (each tip on the line).
std::string TiltingCut(int leadingBlock, double lead) {
  std::string nc = "%\nN10 G21 G90\nN20 (FIVE-AXIS ON)\n";
  for (int k = 0; k <= 16; ++k) {
    const double a = 20.0 + 30.0 * k / 16 + (k == leadingBlock ? lead : 0.0);
    const double radians = a * 3.14159265358979323846 / 180;
    char block[128];
    std::snprintf(block, sizeof block, "N%d G1 X%.3f Y%.3f Z%.3f A%.3f C0 F1000\n", 30 + 10 * k, 10.0 * k / 16,
                  10 * std::sin(radians), 50 - 10 * std::cos(radians), a);
    nc += block;
  }
  return nc + "N300 M30\n%\n";
}

// Within a segment the tool has turned along the turn as far as the tip
// has gone along the segment: a block that turns it in the turn's plane but
// 1.5 degrees ahead of its tip is caught; 1 degree is within a 25th of the
// 30-degree turn.
TEST(FollowWithKinematics, FindsATurnAheadOfTheTip) {
  const double a20[3] = {0, std::sin(20 * 3.14159265358979323846 / 180), std::cos(20 * 3.14159265358979323846 / 180)};
  const double a50[3] = {0, std::sin(50 * 3.14159265358979323846 / 180), std::cos(50 * 3.14159265358979323846 / 180)};
  const std::vector<CldataRecord> records = {
      Record(9000, 9, {trdtest::Int(171), trdtest::Int(0)}),         // 1 units
      Record(9000, 2, {trdtest::Int(1)}),                            // 2 MULTAX
      Point(3, {0, 0, 40, a20[0], a20[1], a20[2]}),                  // 3 FROM
      Record(2000, 1009, {trdtest::Real(1000), trdtest::Int(315)}),  // 4 FEDRAT
      Point(5, {10, 0, 40, a50[0], a50[1], a50[2]}),                 // 5 GOTO
  };
  const FollowCase cases[] = {
      {"the turn in proportion", TiltingCut(-1, 0), ""},
      {"a block 1 degree ahead", TiltingCut(4, 1.0), ""},
      {"a block 1.5 degrees ahead", TiltingCut(4, 1.5),
       "block N70: the tool has turned 9.0000 of the 30.0000 degrees from record 3"},
  };
  ExpectFollowing(cases, records);
}

TEST(FollowWithKinematics, FollowsACutAfterAToolChangeFromWhereTheMachineStands) {
  // A second tool, no FROM: a cut from (10, 0, 40) to (10, 10, 40) while C
  // turns 90 degrees (tool axis (0.5, 0, 0.866): A30 C90).
  std::vector<CldataRecord> records = Toolpath();
  records.push_back(Record(29000, 0, {trdtest::Int(1), trdtest::Text("FLAT"), trdtest::Real(60)}));  // 7
  records.push_back(ToolChange(2));
  records.push_back(Record(2000, 1009, {trdtest::Real(600), trdtest::Int(315)}));  // 9
  records.push_back(Point(5, {10, 10, 40, 0.5, 0, 0.866025404}));                  // 10
  const std::string oneBlock = Edited(kFollowingNc, "N130 ", "N124 T2 M6\nN126 X-10.0 Y13.66 Z46.34 C90.0 F600\nN130 ");
  EXPECT_NE(FollowWithKinematics(oneBlock, records, KinematicsSettings{})
                .find("block N126: on the way from block N120 the tool tip leaves the CLDATA segment from record 6 "
                      "(GOTO (10.0000, 0.0000, 40.0000)) to record 10 (GOTO (10.0000, 10.0000, 40.0000)) by "),
            std::string::npos);
  // The new tool's length added to Z, as if the words were the gauge point:
  // the tip stands 60 mm up the tool axis.
  const std::string elsewhere = Edited(oneBlock, "N126 X-10.0 Y13.66 Z46.34", "N126 X-10.0 Y13.66 Z106.34");
  EXPECT_NE(FollowWithKinematics(elsewhere, records, KinematicsSettings{})
                .find("direction (0.5000, 0.0000, 0.8660), stands 60.0003 mm off the CLDATA segment"),
            std::string::npos)
      << FollowWithKinematics(elsewhere, records, KinematicsSettings{});
}

TEST(FollowWithKinematics, TakesTheRapidFromTheChangerDownToNoLowerThanTheFirstCut) {
  // A second tool of 60 mm whose first move cuts onto (10, 10, 40) with the
  // tool tilted (0.5, 0, 0.866): A30 C90, the tip at machine Z46.34. The
  // table turns with X and Y at the changer's height; the spindle is along
  // machine Z, so the rapid comes straight down over the point.
  std::vector<CldataRecord> records = Toolpath();
  records.push_back(Record(29000, 0, {trdtest::Int(1), trdtest::Text("FLAT"), trdtest::Real(60)}));  // 7
  records.push_back(ToolChange(2));
  records.push_back(Record(2000, 1009, {trdtest::Real(600), trdtest::Int(315)}));  // 9
  records.push_back(Point(5, {10, 10, 40, 0.5, 0, 0.866025404}));                  // 10
  const std::string clearance = Edited(kFollowingNc, "N130 ",
                                       "N124 T2 M6\nN125 G0 X-10.0 Y13.66 A30.0 C90.0\nN126 G43 Z250.0 H2\n"
                                       "N127 G1 Z46.34 F600\nN130 ");
  const FollowCase cases[] = {
      {"down to the clearance height, then the cut", clearance, ""},
      {"down to 5 mm over the point", Edited(clearance, "Z250.0", "Z51.34"), ""},
      {"the whole drop at the cutting feed",
       Edited(clearance, "N126 G43 Z250.0 H2\nN127 G1 Z46.34", "N126 G1 G43 Z46.34 H2"), ""},
      {"the rapid down through the point's height, the cut back up onto it", Edited(clearance, "Z250.0", "Z30.0"),
       "block N126: the rapid from the tool changer comes down to Z30.0000, below Z46.3400 where the cut after it "
       "(block N127) ends"},
      {"the rapid all the way onto the point where the CLDATA cuts",
       Edited(clearance, "N126 G43 Z250.0 H2\nN127 G1 Z46.34 F600", "N126 G43 Z46.34 H2"),
       "block N126: a rapid (G0) where CLDATA record 10 (GOTO (10.0000, 10.0000, 40.0000)) cuts"},
      {"the rapid down to 5 mm before the table turned, the table turning in the cut at the part",
       Edited(clearance, "N125 G0 X-10.0 Y13.66 A30.0 C90.0\nN126 G43 Z250.0 H2\nN127 G1 Z46.34",
              "N125 G0 X10.0 Y10.0 A0 C0\nN126 G43 Z45.0 H2\nN127 G1 X-10.0 Y13.66 Z46.34 A30.0 C90.0"),
       "block N127: a cutting block (F600.0000) on the way onto CLDATA"},
  };
  ExpectFollowing(cases, records);
}

TEST(FollowWithKinematics, LeavesTheWayToAFromPointUnchecked) {
  // A second tool with a FROM point of its own, then a cut straight down.
  std::vector<CldataRecord> records = Toolpath();
  records.push_back(ToolChange(2));
  records.push_back(Point(3, {30, 0, 100, 0, 0, 1}));  // 8 FROM
  records.push_back(Point(5, {30, 0, 40, 0, 0, 1}));   // 9 GOTO
  const std::string viaFrom = Edited(kFollowingNc, "N130 ", "N124 T2 M6\nN125 X30.0 Y0 Z100.0 A0\nN126 Z40.0\nN130 ");
  EXPECT_EQ(FollowWithKinematics(viaFrom, records, KinematicsSettings{}), "");
  // A FROM makes no block: the machine stands there, and the first block
  // goes to the first point (or, linearised, to a point on the way to it)
  // as long as it turns no rotary axis: the tool change left the table at
  // A30, and a cut that turns it back is a turn the CAM never made.
  const std::string direct = Edited(kFollowingNc, "N130 ", "N124 T2 M6\nN125 G0 A0\nN126 G1 X30.0 Y0 Z40.0\nN130 ");
  EXPECT_EQ(FollowWithKinematics(direct, records, KinematicsSettings{}), "");
  const std::string linearised =
      Edited(kFollowingNc, "N130 ", "N124 T2 M6\nN125 G0 A0\nN126 G1 X30.0 Y0 Z70.0\nN127 Z40.0\nN130 ");
  EXPECT_EQ(FollowWithKinematics(linearised, records, KinematicsSettings{}), "");
  const std::string turning = Edited(kFollowingNc, "N130 ", "N124 T2 M6\nN126 X30.0 Y0 Z40.0 A0\nN130 ");
  EXPECT_NE(FollowWithKinematics(turning, records, KinematicsSettings{})
                .find("block N126: a cut that turns A from 30.0000 to 0.0000"),
            std::string::npos)
      << FollowWithKinematics(turning, records, KinematicsSettings{});
  // The cut linearised from where the first toolpath ended, as if there
  // were no FROM: far from the line down from the FROM point.
  const std::string fromTheEnd =
      Edited(kFollowingNc, "N130 ", "N124 T2 M6\nN126 X20.0 Y2.5 Z40.67 A15.0\nN127 X30.0 Y0 Z40.0 A0\nN130 ");
  EXPECT_NE(FollowWithKinematics(fromTheEnd, records, KinematicsSettings{}).find("block N126: the tool tip (20.0000, "),
            std::string::npos)
      << FollowWithKinematics(fromTheEnd, records, KinematicsSettings{});
  EXPECT_NE(FollowWithKinematics(fromTheEnd, records, KinematicsSettings{})
                .find("off the CLDATA segment from record 8 (FROM (30.0000, 0.0000, 100.0000)) to record 9"),
            std::string::npos)
      << FollowWithKinematics(fromTheEnd, records, KinematicsSettings{});
}

TEST(FollowWithKinematics, PositionsOntoALaterFromPointAtRapidAndChecksTheFirstCutFromThere) {
  // A FROM point of a later toolpath, same tool, then a cut straight down.
  std::vector<CldataRecord> records = Toolpath();
  records.push_back(Point(3, {30, 0, 100, 0, 0, 1}));  // 7 FROM
  records.push_back(Point(5, {30, 0, 40, 0, 0, 1}));   // 8 GOTO
  const char* const positioned = "N121 G0 Z150.0\nN122 A0\nN123 X30.0 Y0\nN124 Z100.0\n";
  const FollowCase cases[] = {
      {"up, turned and across at the top, down onto the FROM point, then the cut",
       Edited(kFollowingNc, "N130 ", std::string(positioned) + "N126 G1 Z40.0\nN130 "), ""},
      {"one cutting block onto the FROM point",
       Edited(kFollowingNc, "N130 ", "N121 X30.0 Y0 Z100.0 A0\nN126 Z40.0\nN130 "),
       "block N121: a cutting block (F1000.0000) on the way onto CLDATA record 7 (FROM (30.0000, 0.0000, 100.0000)) "
       "from block N120, where the machine is positioned at rapid"},
      {"one rapid block onto the FROM point",
       Edited(kFollowingNc, "N130 ", "N121 G0 X30.0 Y0 Z100.0 A0\nN126 G1 Z40.0\nN130 "),
       "block N121: Z moves together with X, Y, A or C on the way onto CLDATA record 7"},
      {"turned and moved across at the part",
       Edited(kFollowingNc, "N130 ", "N121 G0 A0\nN122 X30.0 Y0\nN123 Z100.0\nN126 G1 Z40.0\nN130 "),
       "block N121: X, Y, A or C move with the tool at the part, before Z rose on the way onto CLDATA record 7"},
      {"moved across after coming down",
       Edited(kFollowingNc, "N130 ",
              "N121 G0 Z150.0\nN122 Z120.0\nN123 X30.0 Y0 A0\nN124 Z100.0\nN126 G1 Z40.0\nN130 "),
       "block N123: X, Y, A or C move after Z came down on the way onto CLDATA record 7"},
      {"moved across after coming down a few thousandths",
       Edited(kFollowingNc, "N130 ",
              "N121 G0 Z150.0\nN122 Z149.997\nN123 X30.0 Y0 A0\nN124 Z100.0\nN126 G1 Z40.0\nN130 "),
       "block N123: X, Y, A or C move after Z came down on the way onto CLDATA record 7"},
      {"a height a thousandth below where the cut ended, rounded apart, then up and across",
       Edited(kFollowingNc, "N130 ",
              "N121 G0 Z41.339\nN122 Z150.0\nN123 A0\nN124 X30.0 Y0\nN125 Z100.0\nN126 G1 Z40.0\nN130 "),
       ""},
      {"the first cut turns C half a turn from the FROM point",
       Edited(kFollowingNc, "N130 ", std::string(positioned) + "N126 G1 X-30.0 Z40.0 C180.0\nN130 "),
       "block N126: a cut that turns A from 0.0000 to 0.0000 and C from 0.0000 to 180.0000, where CLDATA record 8 "
       "(GOTO (30.0000, 0.0000, 40.0000)) keeps the tool axis"},
  };
  ExpectFollowing(cases, records);
}

TEST(FollowWithKinematics, BeginsTheWayOntoALaterFromPointAfterTheBlocksThatEndTheCut) {
  // A cut down to (60, 0, 40) that ends leaning 0.01 degrees towards +y: C
  // finishes its turn in the last blocks, each of which stands on the end
  // within the words' rounding; then the way onto a later FROM point.
  const std::vector<CldataRecord> records = {
      Record(9000, 9, {trdtest::Int(171), trdtest::Int(0)}),         // 1 units
      Record(9000, 2, {trdtest::Int(1)}),                            // 2 MULTAX
      Point(3, {60, 0, 100, 0, 0, 1}),                               // 3 FROM
      Record(2000, 1009, {trdtest::Real(1000), trdtest::Int(315)}),  // 4 FEDRAT
      Point(5, {60, 0, 40, 0, 0.000174533, 0.999999985}),            // 5 GOTO
      Point(3, {0, 0, 150, 0, 0, 1}),                                // 6 FROM
  };
  const std::string nc = R"(%
N10 O1000
N20 G21 G17 G40 G49 G80 G90
N30 (FIVE-AXIS ON)
N40 G1 X59.991 Y-1.045 Z40.0 A0.01 C-1.0 F1000
N50 X59.998 Y-0.522 C-0.5
N60 X60.0 Y0.002 C0
N90 G0 Z250.0
N100 X0 Y0 A0
N110 Z150.0
N120 M5 M9
N130 G91 G28 Z0
N140 M30
)";
  const FollowCase cases[] = {
      {"the program follows", nc, ""},
      {"a cut off the end before the way", Edited(nc, "N90 ", "N85 X61.0\nN90 "),
       "block N85: a cutting block (F1000.0000) on the way onto CLDATA record 6"},
      {"a cut back onto the end after the way began",
       Edited(nc, "N100 X0 Y0 A0", "N95 G1 X60.0 Y0.002 Z40.0\nN100 G0 X0 Y0 A0"),
       "block N95: a cutting block (F1000.0000) on the way onto CLDATA record 6"},
  };
  ExpectFollowing(cases, records);
}

TEST(FollowWithKinematics, TakesASecondWayThatTurnsTheToolAtTheFromPoint) {
  // A FROM point tilted 30 degrees towards +Y (A30), then a plunge along that
  // axis: X30 Y-25 Z93.301 A30 puts the tip on (30, 0, 100), X30 Y5 Z41.34
  // A30 on (30, 0, 40).
  std::vector<CldataRecord> records = Toolpath();
  records.push_back(Point(3, {30, 0, 100, 0, 0.5, 0.866025404}));  // 7 FROM
  records.push_back(Point(5, {30, 0, 40, 0, 0.5, 0.866025404}));   // 8 GOTO
  const std::string upright = "N121 G0 Z150.0\nN122 A0\nN123 X30.0 Y0\n";
  const std::string turned = "N126 A30.0\nN127 Y-25.0\nN128 Z93.301\nN129 G1 Y5.0 Z41.34\nN130 ";
  const FollowCase cases[] = {
      {"down onto the FROM point upright, then up, turned and down again",
       Edited(kFollowingNc, "N130 ", upright + "N124 Z100.0\nN125 Z150.0\n" + turned), ""},
      {"up again before the tip reached the FROM point",
       Edited(kFollowingNc, "N130 ", upright + "N124 Z120.0\nN125 Z150.0\n" + turned),
       "block N125: Z rises again after X, Y, A or C moved on the way onto CLDATA record 7"},
  };
  ExpectFollowing(cases, records);
  // The same FROM point, then a rapid to (30, 0, 60) along its axis (X30 Y-5
  // Z58.66 A30): the second way may end there instead.
  records.pop_back();
  records.push_back(Record(2000, 5, {}));                         // 8 RAPID
  records.push_back(Point(5, {30, 0, 60, 0, 0.5, 0.866025404}));  // 9 GOTO
  const std::string ontoRapid = "N126 A30.0\nN127 Y-5.0\nN128 Z58.66\nN130 ";
  EXPECT_EQ(FollowWithKinematics(Edited(kFollowingNc, "N130 ", upright + "N124 Z100.0\nN125 Z150.0\n" + ontoRapid),
                                 records, KinematicsSettings{}),
            "");
}

TEST(FollowWithKinematics, TakesARapidMoveMadeAsAPositioning) {
  // After the cut, a rapid move to (30, 0, 100) with the tool vertical.
  std::vector<CldataRecord> records = Toolpath();
  records.push_back(Record(2000, 5, {}));              // 7 RAPID
  records.push_back(Point(5, {30, 0, 100, 0, 0, 1}));  // 8
  const FollowCase cases[] = {
      {"in one block", Edited(kFollowingNc, "N130 ", "N121 G0 X30.0 Y0 Z100.0 A0\nN130 "), ""},
      {"up, turned and across at the top, then down",
       Edited(kFollowingNc, "N130 ", "N121 G0 Z150.0\nN122 A0\nN123 X30.0 Y0\nN124 Z100.0\nN130 "), ""},
      {"in two slanting blocks", Edited(kFollowingNc, "N130 ", "N121 G0 X20.0 Z120.0 A0\nN122 X30.0 Y0 Z100.0\nN130 "),
       "block N121: the tool tip (20.0000, 5.0000, 120.0000), direction (0.0000, 0.0000, 1.0000), stands 22.9129 mm "
       "off"},
      {"turned low, then up, across and down",
       Edited(kFollowingNc, "N130 ", "N121 G0 A0\nN122 Z150.0\nN123 X30.0 Y0\nN124 Z100.0\nN130 "),
       "block N121: X, Y, A or C move with the tool at the part, before Z rose on the way onto CLDATA record 8 (GOTO "
       "(30.0000, 0.0000, 100.0000)) from block N120"},
      {"up, across at the top, down and across again",
       Edited(kFollowingNc, "N130 ", "N121 G0 Z150.0\nN122 A0 X20.0\nN123 Z110.0\nN124 X30.0 Y0\nN125 Z100.0\nN130 "),
       "block N124: X, Y, A or C move after Z came down on the way onto CLDATA record 8"},
  };
  ExpectFollowing(cases, records);
}

TEST(FollowWithKinematics, TakesATurnOntoANewAxisMadeClearOfThePart) {
  // 3+2 after the cut: the tool turned upright (a workplane whose z axis is
  // the machine's), then a cut on from where the tip stood.
  std::vector<CldataRecord> records = Toolpath();
  records.push_back(Record(9000, 2, {trdtest::Int(0)}));  // 7
  std::vector<trdtest::Word> workplane = {trdtest::Int(0), trdtest::Int(0)};
  for (double value : {0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0})
    workplane.push_back(trdtest::Real(value));
  for (int i = 0; i < 3; ++i) workplane.push_back(trdtest::Int(0));
  records.push_back(Record(28000, 2, workplane));  // 8
  records.push_back(Point(5, {20, 0, 40}));        // 9
  // Where the tip stands after the cut, (10, 0, 40), with A and C at 0.
  const char* const upright = "N123 Z40.0\nN124 G1 X20.0\nN130 ";
  const FollowCase cases[] = {
      {"up, turned at the top, down onto the tip's place, then the cut",
       Edited(kFollowingNc, "N130 ", std::string("N121 G0 Z150.0\nN122 X10.0 Y0 A0\n") + upright), ""},
      {"turned at the part", Edited(kFollowingNc, "N130 ", "N121 G0 X10.0 Y0 Z40.0 A0\nN124 G1 X20.0\nN130 "),
       "block N121: "},
  };
  ExpectFollowing(cases, records);
}

TEST(FollowWithKinematics, TakesThreeWordPointsAlongTheWorkplanesZAxis) {
  // 3+2 after the cut: multi-axis off, a workplane whose z axis leans 30
  // degrees towards -Y (A30 C180), a rapid to (0, 0, 50) on both rotary axes.
  std::vector<CldataRecord> records = Toolpath();
  records.push_back(Record(9000, 2, {trdtest::Int(0)}));  // 7
  std::vector<trdtest::Word> workplane = {trdtest::Int(0), trdtest::Int(0)};
  for (double value : {0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.866025404, 0.5, 0.0, -0.5, 0.866025404})
    workplane.push_back(trdtest::Real(value));
  for (int i = 0; i < 3; ++i) workplane.push_back(trdtest::Int(0));
  records.push_back(Record(28000, 2, workplane));  // 8
  records.push_back(Record(2000, 5, {}));          // 9 RAPID
  records.push_back(Point(5, {0, 0, 50}));         // 10
  EXPECT_EQ(FollowWithKinematics(Edited(kFollowingNc, "N130 ", "N125 G0 X0 Y0 Z50.0 A30.0 C180.0\nN130 "), records,
                                 KinematicsSettings{}),
            "");
  // A FROM point of three words takes the axis of its toolpath's workplane,
  // also when the workplane record follows it.
  std::vector<CldataRecord> fromFirst = Toolpath();
  fromFirst.push_back(Record(9000, 2, {trdtest::Int(0)}));
  fromFirst.push_back(Point(3, {0, 0, 150}));
  fromFirst.push_back(Record(28000, 2, workplane));
  fromFirst.push_back(Point(5, {0, 0, 50}));
  const CldataPath path = ReadCldataPath(fromFirst);
  ASSERT_EQ(path.points.size(), 5u);
  for (std::size_t i : {3, 4})
    EXPECT_NEAR(Length(path.points[i].pose.direction - Vector3{0, -0.5, 0.866025}), 0, 1e-6) << i;
  // The tool of the cut before, turned a quarter about the table.
  const std::string aside = FollowWithKinematics(
      Edited(kFollowingNc, "N130 ", "N125 G0 X0 Y0 Z50.0 A30.0 C90.0\nN130 "), records, KinematicsSettings{});
  EXPECT_NE(aside.find("block N125: the tool tip (0.0000, 0.0000, 50.0000), direction (0.5000, 0.0000, 0.8660), "
                       "stands 0.0000 mm and 41.4096 degrees from CLDATA record 10"),
            std::string::npos)
      << aside;
}

TEST(FollowWithKinematics, RefusesToolpathsItCannotFollow) {
  std::vector<CldataRecord> records = Toolpath();
  records.insert(records.begin() + 5, Record(3000, 0, {}));
  EXPECT_EQ(FollowWithKinematics(kFollowingNc, records, KinematicsSettings{}),
            "CLDATA record 6 is a spline, which this check does not follow");
}

// A golden case's records and NC program, by its folder under tests/programs
// ("topic/case").
struct GoldenProgram {
  std::vector<CldataRecord> records;
  std::string nc;
};

GoldenProgram ReadGolden(const char* name) {
  const std::filesystem::path folder = std::filesystem::path(QV_SOURCE_DIR) / "tests/programs" / name;
  GoldenProgram golden;
  if (const auto records = ReadAsciiCldata(ReadWholeFile(folder / "input.cut"))) golden.records = *records;
  golden.nc = ReadWholeFile(folder / "expected.nc");
  std::erase(golden.nc, '\r');
  EXPECT_FALSE(golden.records.empty()) << name;
  return golden;
}

TEST(FollowWithKinematics, FollowsArcsOnATiltedWorkplaneRoundTheirCircles) {
  // A quarter, a half, a full circle (two halves) and a clockwise half helix
  // 2 mm down, R10 on a workplane tilted 30 degrees (A-30).
  const GoldenProgram arcs = ReadGolden("arcs/mill5axis-three-plus-two-arcs-without-multiaxis");
  const FollowCase cases[] = {
      {"the program follows", arcs.nc, ""},
      {"the quarter arc as one chord", Edited(arcs.nc, "N80 G3 X0 Y-15.0 I-10.0 J0\nN90 ", "N80 G1 X0 Y-15.0\nN90 G3 "),
       "block N80: on the way from block N70 the tool tip (9.7"},
      {"the full circle left out", Edited(arcs.nc, "N100 Y-15.0 I0 J10.0\nN110 Y-35.0 I0 J-10.0\n", ""),
       "block N120: on the way from block N90"},
      {"the half arc turning the other way", Edited(arcs.nc, "N90 Y-35.0", "N90 G2 Y-35.0"),
       "the wrong way or past its end"},
      {"the helix without its descent", Edited(arcs.nc, "N120 G2 Y-15.0 Z4.699", "N120 G2 Y-15.0"),
       "leaves the CLDATA circle about"},
      {"the full circle's second half left out", Edited(arcs.nc, "N110 Y-35.0 I0 J-10.0\n", ""), "block N120: "},
      {"the quarter arc's end a digit out: its radii a digit apart, as rounding leaves them",
       Edited(arcs.nc, "N80 G3 X0 Y-15.0 I-10.0 J0", "N80 G3 X0 Y-15.001 I-10.0 J0"), ""},
      {"the quarter arc's end 0.006 mm out, on the circle within the tolerance but its radii as far apart",
       Edited(arcs.nc, "N80 G3 X0 Y-15.0 I-10.0 J0", "N80 G3 X0 Y-14.994 I-10.0 J0"),
       "block N80: an arc whose radius at its start, 10.0000, and at its end, 10.0060, differ by 0.0060 mm"},
      {"the arc with its centre off by 0.1 mm",
       Edited(arcs.nc, "N80 G3 X0 Y-15.0 I-10.0 J0", "N80 G3 X0 Y-15.0 I-10.0 J0.1"),
       "block N80: an arc whose radius at its start, 10.0005, and at its end, 9.9000"},
      {"the arc with its centre 0.1 mm along the chord's bisector: its radii agree, it leaves the circle",
       Edited(arcs.nc, "N80 G3 X0 Y-15.0 I-10.0 J0", "N80 G3 X0 Y-15.0 I-9.929 J0.071"),
       "leaves the CLDATA circle about"},
  };
  ExpectFollowing(cases, arcs.records);
}

// The NC with the blocks from "N<first> " up to "N<next> " replaced.
std::string WithBlocksReplaced(const std::string& nc, int first, int next, const std::string& by) {
  const std::string from = "\nN" + std::to_string(first) + " ", to = "\nN" + std::to_string(next) + " ";
  const std::size_t begin = nc.find(from), end = nc.find(to);
  EXPECT_NE(begin, std::string::npos) << first;
  EXPECT_NE(end, std::string::npos) << next;
  if (begin == std::string::npos || end == std::string::npos || end < begin) return nc;
  return nc.substr(0, begin + 1) + by + nc.substr(end + 1);
}

// The NC with only every n-th block from "N<first> " up to "N<next> " kept
// (the last of them always).
std::string KeepingEveryNthBlock(const std::string& nc, int first, int next, int n) {
  const std::string from = "\nN" + std::to_string(first) + " ", to = "\nN" + std::to_string(next) + " ";
  const std::size_t begin = nc.find(from), end = nc.find(to);
  EXPECT_TRUE(begin != std::string::npos && end != std::string::npos && begin < end) << first << " " << next;
  if (begin == std::string::npos || end == std::string::npos || end < begin) return nc;
  std::vector<std::string> blocks;
  for (std::size_t at = begin + 1; at < end + 1;) {
    const std::size_t lineEnd = nc.find('\n', at);
    blocks.push_back(nc.substr(at, lineEnd + 1 - at));
    at = lineEnd + 1;
  }
  std::string kept;
  for (std::size_t i = 0; i < blocks.size(); ++i)
    if ((i + 1) % n == 0 || i + 1 == blocks.size()) kept += blocks[i];
  return nc.substr(0, begin + 1) + kept + nc.substr(end + 1);
}

TEST(FollowWithKinematics, FollowsChordsOfArcsInTheirOwnPlaneRoundTheirCircles) {
  // 3+2 on a workplane tilted 30 degrees whose x axis is turned 25 degrees:
  // a quarter arc (N80-N260), a half arc (N300-N660) and a full circle
  // (N700-N1350) of the workplane's xz plane, each as chords in its plane.
  const GoldenProgram plane = ReadGolden("arcs/mill5axis-three-plus-two-arcs-in-no-machine-plane");
  const FollowCase threePlusTwo[] = {
      {"the program follows", plane.nc, ""},
      {"the quarter arc as one chord, as the CAM's end point alone gave it",
       WithBlocksReplaced(plane.nc, 80, 270, "N80 X-9.674 Y-51.579 Z-3.302\n"), "block N80: on the way from block N70"},
      {"the half arc as one chord", WithBlocksReplaced(plane.nc, 300, 670, "N300 X-0.611 Y-47.353 Z6.699\n"),
       "block N300: on the way from block N290"},
      {"the full circle left out", WithBlocksReplaced(plane.nc, 700, 1360, ""), "block N1370: "},
      {"the full circle's second half left out", WithBlocksReplaced(plane.nc, 1030, 1360, ""), "block N1370: "},
      {"three chords of every four of the half arc left out, the chords 0.15 mm from it",
       KeepingEveryNthBlock(plane.nc, 300, 670, 4), "leaves the CLDATA circle about"},
  };
  ExpectFollowing(threePlusTwo, plane.records);
  // Continuous 5-axis, the tool 30 degrees off vertical: an arc of R6000
  // over 120 mm about the tool axis, past the control's largest radius.
  const GoldenProgram multiaxis =
      ReadGolden("arcs/mill5axis-multiaxis-arcs-past-the-radius-limit-or-in-no-machine-plane");
  const FollowCase continuous[] = {
      {"the program follows", multiaxis.nc, ""},
      {"the R6000 arc as one chord, 0.3 mm from it", WithBlocksReplaced(multiaxis.nc, 90, 140, ""),
       "block N140: on the way from block N80 the tool tip"},
  };
  ExpectFollowing(continuous, multiaxis.records);
}

TEST(FollowWithKinematics, FollowsHolesAlongTheirAxisToTheirDepth) {
  // Three holes with one hole top on a workplane tilted 40 degrees (A-40):
  // the R point 2 mm over the top, the bottom 5 mm under it, at F100.
  const GoldenProgram holes = ReadGolden("cycles/mill5axis-three-plus-two-holes-share-their-hole-top");
  const FollowCase cases[] = {
      {"the program follows", holes.nc, ""},
      {"drilled 1 mm too deep", Edited(holes.nc, "Z6.698 R13.698", "Z5.698 R13.698"), "block N80: the tool tip"},
      {"the second hole at another top, as a vertical hole top gave",
       Edited(holes.nc, "N90 Y-12.139", "N90 Y-12.139 Z11.698 R18.698"), "block N90: "},
      {"drilled vertical, the table not turned", Edited(holes.nc, "A-40.0", "A0"), "block N"},
      {"at the cycle's feed of another", Edited(holes.nc, "R13.698 F100", "R13.698 F200"),
       "a cut at F200.0000 where CLDATA"},
  };
  ExpectFollowing(cases, holes.records);
}

TEST(FollowWithKinematics, TakesTheWayOnFromWhereAGroupOfHolesReturned) {
  // Continuous 5-axis: groups of G98 holes along a tilted axis, each
  // followed by the CAM's rapid onto where the cycle returned, written a
  // digit aside (N140, N230, N330), then a way: onto a later FROM point, a
  // tool change, a later toolpath's rapid.
  const GoldenProgram holes =
      ReadGolden("cycles/mill5axis-holes-in-continuous-work-then-the-way-from-where-they-returned");
  const FollowCase cases[] = {
      {"the program follows", holes.nc, ""},
      {"no rapid after the cycle", Edited(holes.nc, "N140 G0 Y9.201 Z33.177\n", ""), ""},
      {"the rapid two digits aside", Edited(holes.nc, "N140 G0 Y9.201", "N140 G0 Y9.202"),
       "block N140: X, Y, A or C move with the tool at the part, before Z rose on the way onto CLDATA record 17"},
      {"the table turned before Z rose",
       Edited(holes.nc, "N150 G0 Z250.0\nN160 G0 X0 Y39.281 A20.0 C90.0\n",
              "N150 G0 X0 Y39.281 A20.0 C90.0\nN160 G0 Z250.0\n"),
       "block N150: X, Y, A or C move with the tool at the part, before Z rose on the way onto CLDATA record 17"},
      {"the second group's last hole left out", Edited(holes.nc, "N210 Y74.086\n", ""),
       "on the way onto CLDATA record 23 (GOTO (60.0810, -10.0000, -1.5408))"},
  };
  ExpectFollowing(cases, holes.records);
}

}  // namespace
}  // namespace qvtest

namespace qvtest {
namespace {

// The words that put the tool at `pose` on the part: A and C turn the tool
// onto its direction (of the few pairs a cradle and a table can give that
// do, the one nearest to `near`), then X, Y and Z solve the words' affine
// map onto the tip.
MachineAxes WordsFor(const ToolPose& pose, const MachineAxes& near) {
  const Vector3& d = pose.direction;
  const double tilt = std::acos(std::clamp(d.z, -1.0, 1.0)) / kDegree;
  MachineAxes best;
  double bestScore = 1e300;
  for (double a : {tilt, -tilt})
    for (double c : {std::atan2(d.x, d.y), std::atan2(-d.x, -d.y), std::atan2(d.y, d.x), std::atan2(-d.y, -d.x),
                     std::atan2(d.x, -d.y), std::atan2(-d.x, d.y), std::atan2(d.y, -d.x), std::atan2(-d.y, d.x)}) {
      const MachineAxes words{0, 0, 0, a, c / kDegree};
      if (AngleBetween(PartToolPose(words, 0).direction, d) > 1e-9) continue;
      const double score = std::fabs(a - near.a) + std::fabs(std::remainder(c / kDegree - near.c, 360.0));
      if (score < bestScore) {
        best = words;
        bestScore = score;
      }
    }
  const Vector3 origin = PartToolPose(best, 0).tip;
  Vector3 column[3];
  static double MachineAxes::*const kSlides[3] = {&MachineAxes::x, &MachineAxes::y, &MachineAxes::z};
  for (int k = 0; k < 3; ++k) {
    MachineAxes words = best;
    words.*kSlides[k] = 1;
    column[k] = PartToolPose(words, 0).tip - origin;
  }
  const Vector3 r = pose.tip - origin;
  auto det = [](const Vector3& a, const Vector3& b, const Vector3& c) { return Dot(a, Cross(b, c)); };
  const double whole = det(column[0], column[1], column[2]);
  best.x = det(r, column[1], column[2]) / whole;
  best.y = det(column[0], r, column[2]) / whole;
  best.z = det(column[0], column[1], r) / whole;
  return best;
}

// Blocks every degree round the circle ending at `end` from `start`, the
// tool at each along `direction` (of the share of the sweep gone), written
// as the example's words, numbered from N`number` by 1.
std::string ArcBlocks(const PathPoint& start, const PathPoint& end, const std::function<Vector3(double)>& direction,
                      int number) {
  const Vector3 s = start.pose.tip - end.centre;
  const double startHeight = Dot(s, end.axis);
  const Vector3 u = Normalised(s - startHeight * end.axis);
  const Vector3 v = Cross(end.axis, u);
  const double rise = Dot(end.pose.tip - end.centre, end.axis) - startHeight;
  const int count = static_cast<int>(std::ceil(end.sweep / kDegree));
  std::string blocks;
  MachineAxes last = WordsFor(start.pose, {});
  for (int k = 1; k <= count; ++k) {
    const double share = static_cast<double>(k) / count, angle = share * end.sweep;
    const Vector3 tip = end.centre + (startHeight + share * rise) * end.axis + end.radius * std::cos(angle) * u +
                        end.radius * std::sin(angle) * v;
    const MachineAxes words = WordsFor({tip, Normalised(direction(share))}, last);
    last = words;
    char block[160];
    std::snprintf(block, sizeof block, "N%d X%.3f Y%.3f Z%.3f A%.3f C%.3f\n", number + k, words.x, words.y, words.z,
                  words.a, words.c);
    blocks += block;
  }
  return blocks;
}

Vector3 Blend(const Vector3& a, const Vector3& b, double share) { return (1 - share) * a + share * b; }

TEST(FollowWithKinematics, FollowsAToolThatTurnsAlongACircleAsTheCamTurnsIt) {
  // Continuous 5-axis: a quarter circle of R20 about the tool's axis, the
  // tool turned 5 degrees at the end, first from the end point alone
  // (N100-N480), then from points every 10 degrees (N620-N1060).
  GoldenProgram golden = ReadGolden("arcs/mill5axis-continuous-arc-with-the-tool-turning");
  const CldataPath path = ReadCldataPath(golden.records);
  ASSERT_TRUE(path.problem.empty()) << path.problem;
  std::vector<std::size_t> arcs;
  for (std::size_t i = 1; i < path.points.size(); ++i)
    if (path.points[i].arc) arcs.push_back(i);
  ASSERT_EQ(arcs.size(), 2u);
  const PathPoint& start = path.points[arcs[0] - 1];
  const PathPoint& end = path.points[arcs[0]];
  const Vector3 from = start.pose.direction, to = end.pose.direction;
  auto firstArc = [&](const std::function<Vector3(double)>& direction) {
    return WithBlocksReplaced(golden.nc, 100, 490, ArcBlocks(start, end, direction, 7000));
  };
  // The end's axis mirrored about the start's: the same turn, the other way.
  const Vector3 away = 2 * Dot(to, from) * from - to;
  const Vector3 aside = Normalised(Cross(from, to - from));
  const FollowCase endPointAlone[] = {
      {"the program follows", golden.nc, ""},
      {"every degree, the axes' components blended in proportion",
       firstArc([&](double s) { return Blend(from, to, s); }), ""},
      {"every degree, the tool at the start's axis and turned at the end only (one arc block at the start's A and C "
       "gave that)",
       firstArc([&](double s) { return s < 1 ? from : to; }), "turned 0.0000 of the 5.0000 degrees"},
      {"every degree, the tool turned wholly over the first quarter of the arc",
       firstArc([&](double s) { return Blend(from, to, std::min(1.0, 4 * s)); }), "of the 5.0000 degrees"},
      {"every degree, the tool turning the other way",
       firstArc([&](double s) { return Blend(from, s < 1 ? away : to, s); }), "turned -"},
      {"every degree, the tool up to a tenth of a degree off the turn's plane",
       firstArc([&](double s) { return Blend(from, to, s) + std::sin(3.14159265358979 * s) * 0.0017 * aside; }), ""},
      {"every degree, the tool turning off the turn's plane",
       firstArc([&](double s) { return Blend(from, to, s) + std::sin(3.14159265358979 * s) * 0.02 * aside; }),
       "off its plane"},
      {"the arc as one G3 at the start's A and C",
       WithBlocksReplaced(golden.nc, 100, 490, "N100 G3 X-11.416 Y11.187 I0 J-14.0\n"), "block N100: "},
  };
  ExpectFollowing(endPointAlone, golden.records);

  // Half way round, the tool up 20 mm on its axis (machine Z) and back down,
  // as the machine does to turn C a whole turn at its limit.
  const std::string proportional = firstArc([&](double s) { return Blend(from, to, s); });
  const std::size_t half = proportional.find("\nN7045 ") + 1;
  const std::size_t z = proportional.find(" Z", half) + 2;
  const double height = std::atof(proportional.c_str() + z);
  const std::size_t next = proportional.find('\n', half) + 1;
  auto withWay = [&](const std::string& up, const std::string& down) {
    return proportional.substr(0, next) + up + down + proportional.substr(next);
  };
  char up[64], upAndAside[64], down[64];
  std::snprintf(up, sizeof up, "N8001 Z%.3f F2000\n", height + 20);
  std::snprintf(upAndAside, sizeof upAndAside, "N8001 X0 Z%.3f F2000\n", height + 20);
  std::snprintf(down, sizeof down, "N8002 Z%.3f F500\n", height);
  const FollowCase retract[] = {
      {"up along the tool's axis and back down", withWay(up, down), ""},
      {"up and aside, back down elsewhere", withWay(upAndAside, down), "block N8001: "},
  };
  ExpectFollowing(retract, golden.records);

  // The CAM's points keep the tool on the start's axis for the first 40
  // degrees, then turn it to the end's: the tool turns between the points.
  const std::size_t pointsRecord = 19;  // the GOTO of nine points along the second arc
  CldataRecord& points = golden.records[pointsRecord - 1];
  ASSERT_EQ(points.words.size(), 2u + 9 * 6);
  auto pointDirection = [&](int k) {  // point k (1 to 9), 10 degrees apart
    return k <= 4 ? from : Normalised(Blend(from, to, (k - 4) / 5.0));
  };
  for (int k = 1; k <= 9; ++k) {
    const Vector3 d = pointDirection(k);
    points.words[2 + 6 * (k - 1) + 3].real = d.x;
    points.words[2 + 6 * (k - 1) + 4].real = d.y;
    points.words[2 + 6 * (k - 1) + 5].real = d.z;
  }
  const CldataPath edited = ReadCldataPath(golden.records);
  const PathPoint& secondStart = edited.points[arcs[1] - 1];
  const PathPoint& secondEnd = edited.points[arcs[1]];
  ASSERT_EQ(secondEnd.toolsAlong.size(), 10u);  // the start, eight points within, the end
  auto secondArc = [&](const std::function<Vector3(double)>& direction) {
    return WithBlocksReplaced(golden.nc, 620, 1070, ArcBlocks(secondStart, secondEnd, direction, 7000));
  };
  const FollowCase alongPoints[] = {
      {"every degree, the tool turning between the CAM's points",
       secondArc([&](double s) { return s <= 0.4 ? from : Blend(from, to, (s - 0.4) / 0.6); }), ""},
      {"every degree, the tool turning over the whole arc, past the points that keep it",
       secondArc([&](double s) { return Blend(from, to, s); }), "degrees off a tool axis that the CAM keeps"},
      {"the program as it was, turning in proportion all the way", golden.nc,
       "degrees off a tool axis that the CAM keeps"},
  };
  ExpectFollowing(alongPoints, golden.records);
}

}  // namespace
}  // namespace qvtest
