#include "tests/programs/testing/PositioningTable.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <optional>
#include <sstream>

#include "pathinput/testing/CldataText.h"

namespace qvtest {

namespace {

using trdtest::A;
using trdtest::F;
using trdtest::I;

constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

// A frame whose z axis leans `tilt` degrees towards `azimuth`, its x axis
// level.
TableFrame Tilted(double tilt, double azimuth, Vector3 origin = {}) {
  TableFrame frame;
  frame.origin = origin;
  frame.z = {std::sin(tilt * kDegree) * std::cos(azimuth * kDegree),
             std::sin(tilt * kDegree) * std::sin(azimuth * kDegree), std::cos(tilt * kDegree)};
  frame.x = tilt == 0 ? Vector3{1, 0, 0} : Normalised(Cross({0, 0, 1}, frame.z));
  frame.y = Cross(frame.z, frame.x);
  return frame;
}

bool Cycle(TableMove move) { return move >= TableMove::kG98BelowClearance && move <= TableMove::kG99AboveTheTool; }
bool G98(TableMove move) { return move >= TableMove::kG98BelowClearance && move <= TableMove::kG98AboveTheTool; }
bool FiveAxis(TableMachine machine) { return machine != TableMachine::kThreeAxis; }
bool StartsAtAFrom(TableMove move) { return move >= TableMove::kFromAbove && move <= TableMove::kHelix; }
bool Wound(const TableRow& row) { return row.rotary == TableRotary::kWoundNearItsLimit; }
bool GroupElsewhere(TableState state) {
  return state == TableState::kAfterG98GroupElsewhere || state == TableState::kAfterG99GroupElsewhere;
}
// A state that leaves a CAM point for a circle to start from.
bool LeavesAPoint(TableState state) {
  return state != TableState::kProgramStart && state != TableState::kAfterToolChange;
}

const char* StateName(TableState state) {
  switch (state) {
    case TableState::kProgramStart: return "program_start";
    case TableState::kAfterToolChange: return "after_tool_change";
    case TableState::kAfterCut: return "after_cut";
    case TableState::kAfterG98Group: return "after_g98_group";
    case TableState::kAfterG99Group: return "after_g99_group";
    case TableState::kAfterOtherWorkplane: return "after_other_workplane";
    case TableState::kAfterContinuousWork: return "after_continuous_work";
    case TableState::kAfterG98GroupElsewhere: return "after_g98_group_elsewhere";
    case TableState::kAfterG99GroupElsewhere: return "after_g99_group_elsewhere";
  }
  return "";
}

const char* MoveName(TableMove move) {
  switch (move) {
    case TableMove::kRapid: return "rapid";
    case TableMove::kCutAtFeed: return "cut_at_feed";
    case TableMove::kFromAbove: return "from_above";
    case TableMove::kFromBeside: return "from_beside";
    case TableMove::kFromBelow: return "from_below";
    case TableMove::kArc: return "arc";
    case TableMove::kNearlyFullTurn: return "nearly_full_turn";
    case TableMove::kHelix: return "helix";
    case TableMove::kG98BelowClearance: return "g98_below_clearance";
    case TableMove::kG98AboveClearance: return "g98_above_clearance";
    case TableMove::kG98AboveTheTool: return "g98_above_the_tool";
    case TableMove::kG99BelowClearance: return "g99_below_clearance";
    case TableMove::kG99AboveClearance: return "g99_above_clearance";
    case TableMove::kG99AboveTheTool: return "g99_above_the_tool";
    case TableMove::kArcOnFromTheLastPoint: return "arc_on_from_the_last_point";
  }
  return "";
}

const char* MachineName(TableMachine machine) {
  switch (machine) {
    case TableMachine::kThreeAxis: return "mill3axis";
    case TableMachine::kThreePlusTwo: return "mill5axis_3plus2";
    case TableMachine::kContinuous: return "mill5axis_continuous";
  }
  return "";
}

// The program of one row, written in the next toolpath's frame: the last
// point of the state before at x -40, the next start at x 40, a boss
// between them.
class Writer {
 public:
  explicit Writer(const TableRow& row) : row_(row) {
    program_.fiveAxis = FiveAxis(row.machine);
    program_.optionFile = program_.fiveAxis ? "mill5axis_ac.qvopt" : "mill3axis.qvopt";
    clearance_ = program_.fiveAxis ? 250 : 50;
    // 3+2 and continuous work lean 30 degrees; the 3-axis machine keeps the
    // part's frame, and its "other workplane" is the part's moved aside.
    // After wound axes the next toolpath stands within a degree of the
    // upright, where a small turn of the tool is a large one of C.
    program_.frame = Wound(row) ? Tilted(0.8, 202) : program_.fiveAxis ? Tilted(30, 45) : TableFrame{};
    other_ = program_.fiveAxis ? Tilted(20, -90) : TableFrame{{100, 0, 0}};
    continuousAxis_ = Tilted(15, 180).z;
  }

  TableProgram Program() {
    cldata_.Record(9000, 9, {I(171), I(0)});
    if (row_.state != TableState::kProgramStart) Tool(1);
    cldata_.Record(2000, 1031, {F(1200), I(0), I(60), I(0), I(0), I(0), F(1), I(0), I(0)});
    State();
    Next();
    program_.cldata = cldata_.Fini().Text();
    return program_;
  }

 private:
  const TableFrame& Frame() const { return program_.frame; }

  void Tool(int number) {
    cldata_.Record(29000, 0, {I(1), A("FLAT"), F(50)});
    cldata_.Record(2000, 1055, {F(number), I(0), F(0), I(0), F(6), I(0), F(3), F(0), I(0), A("ENDMILL D6")});
  }
  void Directive(const char* name) { cldata_.Record(2000, 1079, {I(0), A(std::string("TOOLPATH ") + name)}); }
  void Feed() { cldata_.Record(2000, 1009, {F(400), I(315)}); }
  void Rapid() { cldata_.Record(2000, 5, {}); }
  void Multiaxis(bool on) {
    if (multiaxis_ == on) return;
    cldata_.Record(9000, 2, {I(on ? 1 : 0)});
    multiaxis_ = on;
  }
  void WorkplaneRecord(const TableFrame& w) {
    std::vector<std::string> words = {I(0), I(0)};
    for (const Vector3& v : {w.origin, w.x, w.y, w.z})
      for (double value : {v.x, v.y, v.z}) words.push_back(F(value));
    for (int i = 0; i < 3; ++i) words.push_back(I(0));
    cldata_.RecordWords(28000, 2, words);
    workplane_ = w;
  }

  // A point given in the next frame, written as the CLDATA of the work
  // under way wants it: in the part's coordinates, three words (the tool
  // along the workplane's z axis) or six with the tool axis of continuous
  // work.
  std::vector<std::string> Words(const Vector3& local) const {
    const Vector3 part = Frame().ToPart(local);
    std::vector<std::string> words;
    for (double v : {part.x, part.y, part.z}) words.push_back(F(v));
    if (multiaxis_)
      for (double v : {axis_.x, axis_.y, axis_.z}) words.push_back(F(v));
    return words;
  }
  void Motion(int code, std::initializer_list<Vector3> points) {
    std::vector<std::string> words = {I(0), I(0)};
    for (const Vector3& p : points)
      for (const std::string& w : Words(p)) words.push_back(w);
    cldata_.RecordWords(5000, code, words);
  }
  void Goto(const Vector3& p) { Motion(5, {p}); }
  // The next toolpath's FROM, as the row gives it: of three words before
  // continuous work goes on again (the tool along the part's own z axis
  // there, which the first cut leaves), or as the work under way wants it.
  void From(const Vector3& p) {
    if (row_.from == TableFrom::kAsTheWork) return Motion(3, {p});
    Multiaxis(false);
    Motion(3, {p});
    Multiaxis(true);
  }
  void CycleRecord(double depth, double clearance) {
    cldata_.Record(2000, 1054, {I(163), F(depth), F(depth), F(315), F(120), F(0), F(clearance)});
  }
  void Retract(bool full) { cldata_.Record(29000, 0, {I(27), A("RETRACT"), F(full ? 1 : 0)}); }
  void Circle(const Vector3& centre, double radius) {
    const Vector3 c = Frame().ToPart(centre);
    const Vector3& n = Frame().z;
    cldata_.Record(3000, 2, {I(0), I(0), I(0), I(0), I(0), F(c.x), F(c.y), F(c.z), F(n.x), F(n.y), F(n.z), F(radius)});
  }

  // Work on the next frame: its workplane (3+2 and 3-axis), or its tool
  // axis in continuous work.
  void EnterNextWork() {
    if (row_.machine == TableMachine::kContinuous) {
      // Continuous work's points are the part's: the part's own workplane.
      if (!IsPartsOwn(workplane_)) WorkplaneRecord(TableFrame{});
      Multiaxis(true);
      axis_ = Frame().z;
    } else {
      Multiaxis(false);
      WorkplaneRecord(Frame());
    }
  }

  static bool IsPartsOwn(const TableFrame& w) {
    return Length(w.origin) < 1e-9 && std::fabs(w.x.x - 1) < 1e-9 && std::fabs(w.y.y - 1) < 1e-9 &&
           std::fabs(w.z.z - 1) < 1e-9;
  }

  // Continuous cuts round `at` whose tool axis, leaning 15 degrees, goes
  // round the upright by 250 degrees: on the 5-axis example C ends at 340,
  // 20 degrees short of the end of its travel.
  void WindRound(const Vector3& at) {
    Multiaxis(true);
    axis_ = continuousAxis_;
    Rapid();
    Goto({at.x, at.y, 10});
    Feed();
    for (int step = 0; step <= 10; ++step) {
      axis_ = Tilted(15, 180 - 25 * step).z;
      Goto({at.x + 2 * std::cos(step * 25 * kDegree), at.y + 2 * std::sin(step * 25 * kDegree), at.z});
    }
  }

  // The state the tool is left in; standing_ its height in the next frame
  // where that says where it is.
  void State() {
    const Vector3 above{-40, 0, 10}, at{-40, 0, -2};
    switch (row_.state) {
      case TableState::kProgramStart: return;
      case TableState::kAfterToolChange:
        // An earlier tool left the axes wound; the changer takes it away.
        if (Wound(row_)) {
          Directive("BEFORE");
          WindRound(at);
          Rapid();
          Goto({at.x, at.y, 20});
          Tool(2);
        }
        return;
      case TableState::kAfterCut:
        Directive("BEFORE");
        EnterNextWork();
        Rapid();
        Goto(above);
        Feed();
        Goto(at);
        standing_ = -2;
        lastPoint_ = at;
        return;
      case TableState::kAfterG98Group:
      case TableState::kAfterG99Group: {
        Directive("BEFORE");
        EnterNextWork();
        if (row_.state == TableState::kAfterG99Group) Retract(false);
        Rapid();
        Goto({-40, 0, 5});
        // A hole at top 0 and one on a boss at top 8: the group ends at Z10.
        CycleRecord(5, 2);
        Motion(5, {{-40, 0, 0}, {-60, 0, 8}});
        standing_ = 10;
        lastPoint_ = {-60, 0, 8};
        return;
      }
      case TableState::kAfterOtherWorkplane: {
        Directive("BEFORE");
        if (row_.machine == TableMachine::kContinuous) Multiaxis(false);
        WorkplaneRecord(other_);
        Rapid();
        Goto(above);
        Feed();
        Goto(at);
        sameFrame_ = !program_.fiveAxis;
        standing_ = -2;
        lastPoint_ = at;
        // The part the tool cut into: a way onto the next start that comes
        // back down where the tool stood meets it (a cut at feed, or a
        // circle, on from there starts there, as the CAM gives it).
        if (row_.move != TableMove::kCutAtFeed && row_.move != TableMove::kArcOnFromTheLastPoint)
          program_.obstacles.push_back(
              {at.x - 4, at.x + 4, at.y - 4, at.y + 4, at.z + 1, "the part where the tool cut", true});
        return;
      }
      case TableState::kAfterG98GroupElsewhere:
      case TableState::kAfterG99GroupElsewhere: return GroupElsewhere();
      case TableState::kAfterContinuousWork: {
        Directive("BEFORE");
        if (Wound(row_)) {
          WindRound(at);
        } else {
          Multiaxis(true);
          axis_ = continuousAxis_;
          Rapid();
          Goto(above);
          Feed();
          Goto(at);
        }
        sameFrame_ = false;
        standing_ = -2;
        lastPoint_ = at;
        return;
      }
    }
  }

  // Two holes along the other frame's z axis, at x -40 and -60 of the next
  // frame, their points at the foot of a boss: one height along that axis,
  // the top (HOLETOP) 10 above it, drilled 5 deep, so that solid stands
  // under each hole between its bottom and its point.
  void GroupElsewhere() {
    Directive("BEFORE");
    if (row_.machine == TableMachine::kContinuous) {
      if (!IsPartsOwn(workplane_)) WorkplaneRecord(TableFrame{});
      Multiaxis(true);
      axis_ = other_.z;
    } else {
      Multiaxis(false);
      WorkplaneRecord(other_);
    }
    const Vector3 first = Frame().ToPart({-40, 0, -10});
    const double foot = Dot(first, other_.z);
    const Vector3 base = Frame().ToPart({-60, 0, 0});
    const Vector3 second{-60, 0, (foot - Dot(base, other_.z)) / Dot(Frame().z, other_.z)};
    if (row_.state == TableState::kAfterG99GroupElsewhere) Retract(false);
    cldata_.Record(29000, 0, {I(6), A("HOLETOP"), F(foot + 10)});
    Rapid();
    Goto(Frame().ToLocal(first + 15 * other_.z));
    CycleRecord(5, 2);
    Motion(5, {{-40, 0, -10}, second});
    sameFrame_ = !program_.fiveAxis;
    lastPoint_ = second;
    // G98 returns to where the tool stood over the first hole, G99 to R,
    // along the holes' axis: that height over the last hole in this frame.
    const double over = row_.state == TableState::kAfterG98GroupElsewhere ? 15 : 12;
    standing_ = Frame().ToLocal(Frame().ToPart(second) + over * other_.z).z;
    // The solid under each hole: a way onto where a hole's point is, not
    // where the cycle left the tool, comes down into it (a circle on from
    // the last hole's point cuts there, as the CAM gives it).
    if (row_.move == TableMove::kArcOnFromTheLastPoint) return;
    for (const Vector3& hole : {Vector3{-40, 0, -10}, second})
      program_.obstacles.push_back({hole.x - 2, hole.x + 2, -2, 2, hole.z + 1, "the solid under a drilled hole"});
  }

  void Next() {
    Directive("NEXT");
    EnterNextWork();
    const Vector3 start{40, 0, -2};
    double approach = start.z;
    switch (row_.move) {
      case TableMove::kRapid:
        Rapid();
        Goto({40, 0, 20});
        approach = 20;
        Feed();
        Goto(start);
        break;
      case TableMove::kCutAtFeed:
        Feed();
        Goto(start);
        break;
      case TableMove::kFromAbove:
        From({40, 0, 10});
        approach = 10;
        Feed();
        Goto(start);
        break;
      case TableMove::kFromBeside:
        From({25, 0, -2});
        Feed();
        Goto(start);
        break;
      case TableMove::kFromBelow:
        From({40, 0, -6});
        approach = -6;
        Feed();
        Goto(start);
        break;
      case TableMove::kArc:
      case TableMove::kNearlyFullTurn:
      case TableMove::kHelix: {
        // About (30, 0) from the FROM at its start, counter-clockwise: a
        // quarter, 330 degrees, or three quarters falling 2 mm.
        From(start);
        Feed();
        Circle({30, 0, -2}, 10);
        const double sweep = row_.move == TableMove::kArc ? 90 : row_.move == TableMove::kNearlyFullTurn ? 330 : 270;
        const double fall = row_.move == TableMove::kHelix ? 2 : 0;
        const Vector3 end{30 + 10 * std::cos(sweep * kDegree), 10 * std::sin(sweep * kDegree), -2 - fall};
        Goto(end);
        Goto({end.x - 10, end.y, end.z});
        break;
      }
      case TableMove::kArcOnFromTheLastPoint: {
        // A quarter about 10 along x from the CAM's last point, in the next
        // frame's plane through it, counter-clockwise: it starts where the
        // CAM left the tool, whatever stands there.
        Feed();
        const Vector3 centre = lastPoint_ + Vector3{10, 0, 0};
        Circle(centre, 10);
        Goto(centre + Vector3{0, -10, 0});
        approach = lastPoint_.z;
        break;
      }
      default: {
        // Two holes at x 40 and 70 at one top, clearance 2: R below the
        // clearance height, above it, or above where the tool stands.
        double top = 0;
        if (row_.move == TableMove::kG98AboveClearance || row_.move == TableMove::kG99AboveClearance)
          top = clearance_ + 5;
        else if (row_.move == TableMove::kG98AboveTheTool || row_.move == TableMove::kG99AboveTheTool)
          top = (std::isnan(standing_) ? 10 : standing_) + 3;
        if (!G98(row_.move)) Retract(false);
        CycleRecord(5, 2);
        Motion(5, {{40, 0, top}, {70, 0, top}});
        approach = top + 2;
        // The part under the holes, where they stand above the clearance or
        // the tool: the control must not travel into it.
        if (top > 0) program_.obstacles.push_back({30, 80, -8, 8, top, "the part under the holes"});
        // A G98 group travels between its holes no lower than where the
        // tool stood before it.
        if (G98(row_.move) && sameFrame_ && !std::isnan(standing_) && standing_ - 1 > approach)
          program_.obstacles.push_back({50, 60, -20, 20, standing_ - 1, "a boss between the holes"});
        Rapid();
        Goto({70, 0, top + 30});
        break;
      }
    }
    // The boss between where the tool stands and the next start: lower than
    // both, so that only a way below both meets it.
    double top = approach;
    if (!std::isnan(standing_)) top = std::min(top, standing_);
    program_.obstacles.push_back({-15, 15, -20, 20, top - 1, "the boss between the two"});
    // From within a degree of the upright the tool leans 15 degrees away
    // while it cuts: C turns by about 110 degrees along the cut.
    if (Wound(row_)) {
      axis_ = Tilted(15, 92).z;
      Goto({50, 0, -2});
    }
    if (!Cycle(row_.move)) {
      Rapid();
      Goto({20, 10, 40});
    }
  }

  const TableRow row_;
  TableProgram program_;
  trdtest::CldataText cldata_;
  double clearance_ = 50;
  TableFrame other_;
  Vector3 continuousAxis_;
  bool multiaxis_ = false;
  TableFrame workplane_;
  Vector3 axis_{0, 0, 1};
  double standing_ = kNone;
  // The CAM's last point of the state, in the next frame.
  Vector3 lastPoint_;
  bool sameFrame_ = true;
};

// --- Reading the NC program's moves --------------------------------------

struct Block {
  std::map<char, double> words;
  std::vector<int> gCodes;
  bool toolChange = false;
};

std::optional<Block> ReadLine(const std::string& raw) {
  std::string line;
  int depth = 0;
  for (char c : raw) {
    if (c == '(') ++depth;
    else if (c == ')')
      depth = std::max(0, depth - 1);
    else if (depth == 0 && c != '\r')
      line += c;
  }
  Block block;
  std::istringstream in(line);
  for (std::string word; in >> word;) {
    if (word.size() < 2 || !std::isalpha(static_cast<unsigned char>(word[0]))) continue;
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(word[0])));
    const double value = std::atof(word.c_str() + 1);
    if (letter == 'G') block.gCodes.push_back(static_cast<int>(std::lround(value)));
    else if (letter == 'M' && std::lround(value) == 6)
      block.toolChange = true;
    else if (letter != 'N')
      block.words[letter] = value;
  }
  return block;
}

bool IsCycleCode(int code) { return code == 73 || code == 76 || (code >= 81 && code <= 89); }

}  // namespace

Vector3 TableFrame::ToPart(const Vector3& local) const { return origin + local.x * x + local.y * y + local.z * z; }

Vector3 TableFrame::ToLocal(const Vector3& part) const {
  const Vector3 d = part - origin;
  return {Dot(d, x), Dot(d, y), Dot(d, z)};
}

std::string TableRow::Name() const {
  std::string name = std::string(StateName(state)) + "_" + MoveName(move) + "_" + MachineName(machine);
  if (from == TableFrom::kThreeWordsBeforeMultiaxis) name += "_from_of_three_words";
  if (rotary == TableRotary::kWoundNearItsLimit) name += "_wound_near_its_limit";
  return name;
}

std::vector<TableRow> PositioningTableRows() {
  std::vector<TableRow> rows;
  for (int m = 0; m < 3; ++m)
    for (int s = 0; s <= static_cast<int>(TableState::kAfterG99GroupElsewhere); ++s)
      for (int n = 0; n <= static_cast<int>(TableMove::kArcOnFromTheLastPoint); ++n) {
        const TableRow row{static_cast<TableState>(s), static_cast<TableMove>(n), static_cast<TableMachine>(m)};
        if (row.machine == TableMachine::kThreeAxis && row.state == TableState::kAfterContinuousWork) continue;
        if (row.move == TableMove::kArcOnFromTheLastPoint && !LeavesAPoint(row.state)) continue;
        rows.push_back(row);
        if (row.machine == TableMachine::kContinuous && StartsAtAFrom(row.move)) {
          TableRow threeWords = row;
          threeWords.from = TableFrom::kThreeWordsBeforeMultiaxis;
          rows.push_back(threeWords);
        }
        const bool windable =
            row.state == TableState::kAfterToolChange || row.state == TableState::kAfterContinuousWork;
        if (row.machine == TableMachine::kContinuous && windable && !Cycle(row.move)) {
          TableRow wound = row;
          wound.rotary = TableRotary::kWoundNearItsLimit;
          rows.push_back(wound);
        }
      }
  return rows;
}

std::vector<TableRow> PositioningTableSample() {
  std::vector<TableRow> rows;
  constexpr int kMoves = static_cast<int>(TableMove::kG99AboveTheTool) + 1;
  const auto groupMeetsMove = [](const TableRow& row) {
    const bool group =
        row.state == TableState::kAfterG98Group || row.state == TableState::kAfterG99Group || GroupElsewhere(row.state);
    // (A circle after a group along another tool axis on the 5-axis
    // machine is left to the whole table: its check does not follow it yet.)
    const bool arcAfterAGroupElsewhere =
        row.move == TableMove::kArcOnFromTheLastPoint && GroupElsewhere(row.state) && FiveAxis(row.machine);
    return group && !arcAfterAGroupElsewhere &&
           (row.move == TableMove::kCutAtFeed || row.move == TableMove::kArcOnFromTheLastPoint);
  };
  for (const TableRow& row : PositioningTableRows()) {
    const int s = static_cast<int>(row.state), m = static_cast<int>(row.machine);
    if (Wound(row)) {
      if (row.move == TableMove::kCutAtFeed || static_cast<int>(row.move) == 2 + s % 6) rows.push_back(row);
      // A cycle group met straight on by a cut or a circle, on every machine.
    } else if (row.from == TableFrom::kAsTheWork && groupMeetsMove(row)) {
      rows.push_back(row);
    } else if (row.from == TableFrom::kThreeWordsBeforeMultiaxis) {
      constexpr int kFromMoves = static_cast<int>(TableMove::kHelix) - static_cast<int>(TableMove::kFromAbove) + 1;
      if (static_cast<int>(row.move) == static_cast<int>(TableMove::kFromAbove) + s % kFromMoves) rows.push_back(row);
    } else if (static_cast<int>(row.move) == (2 * s + 5 * m) % kMoves)
      rows.push_back(row);
  }
  return rows;
}

TableProgram MakeTableProgram(const TableRow& row) { return Writer(row).Program(); }

std::string ObstacleFault(const std::string& nc, const TableProgram& program) {
  // The axes where the last block left them; NaN where the program has not
  // said (at its start, and Z after a tool change).
  MachineAxes at{kNone, kNone, kNone, program.fiveAxis ? kNone : 0.0, program.fiveAxis ? kNone : 0.0};
  int motion = 0;
  bool returnsToInitial = true;
  double cycleR = 0, initial = 0;
  const auto known = [](const MachineAxes& a) {
    return !std::isnan(a.x) && !std::isnan(a.y) && !std::isnan(a.z) && !std::isnan(a.a) && !std::isnan(a.c);
  };
  const auto local = [&](const MachineAxes& axes) {
    const Vector3 tip = program.fiveAxis ? PartToolPose(axes, 0).tip : Vector3{axes.x, axes.y, axes.z};
    return program.frame.ToLocal(tip);
  };
  // A move that goes sideways in the frame may not pass below an
  // obstacle's top over it.
  bool nextStarted = false;
  const auto check = [&](const MachineAxes& from, const MachineAxes& to, const std::string& line) -> std::string {
    if (!known(from) || !known(to)) return {};
    // The tool's radius (3 mm) round the box, and a hair for the words'
    // rounding below its top.
    const auto inside = [](const Vector3& p, const TableObstacle& o) {
      return p.x > o.x0 - 3 && p.x < o.x1 + 3 && p.y > o.y0 - 3 && p.y < o.y1 + 3 && p.z < o.top - 1e-3;
    };
    const Vector3 start = local(from);
    constexpr int kSamples = 40;
    for (int k = 0; k <= kSamples; ++k) {
      const double s = static_cast<double>(k) / kSamples;
      const MachineAxes axes{from.x + s * (to.x - from.x), from.y + s * (to.y - from.y), from.z + s * (to.z - from.z),
                             from.a + s * (to.a - from.a), from.c + s * (to.c - from.c)};
      const Vector3 p = local(axes);
      for (const TableObstacle& o : program.obstacles) {
        if (o.onlyComingIn && (!nextStarted || inside(start, o))) continue;
        if (inside(p, o)) {
          std::ostringstream fault;
          fault << "the block \"" << line << "\" passes through " << o.what << " (top " << o.top << ") at (" << p.x
                << ", " << p.y << ", " << p.z << ") in the toolpath's frame";
          return fault.str();
        }
      }
    }
    return {};
  };
  std::istringstream in(nc);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find("(NEXT)") != std::string::npos) nextStarted = true;
    const std::optional<Block> block = ReadLine(line);
    if (!block) continue;
    if (block->toolChange) at.z = kNone;
    if (std::find(block->gCodes.begin(), block->gCodes.end(), 28) != block->gCodes.end()) continue;
    bool cycleStarts = false;
    for (int code : block->gCodes) {
      if (code >= 0 && code <= 3) motion = code;
      else if (code == 80 && IsCycleCode(motion))
        motion = 0;
      else if (code == 98 || code == 99)
        returnsToInitial = code == 98;
      else if (IsCycleCode(code)) {
        motion = code;
        cycleStarts = true;
      }
    }
    MachineAxes to = at;
    bool moves = false;
    for (const auto& [letter, value] : block->words) {
      double* axis = letter == 'X'   ? &to.x
                     : letter == 'Y' ? &to.y
                     : letter == 'Z' ? &to.z
                     : letter == 'A' ? &to.a
                     : letter == 'C' ? &to.c
                                     : nullptr;
      if (!axis) continue;
      if (letter == 'Z' && IsCycleCode(motion)) continue;  // a hole's bottom
      *axis = value;
      moves = true;
    }
    if (IsCycleCode(motion)) {
      if (const auto r = block->words.find('R'); r != block->words.end()) cycleR = r->second;
      if (cycleStarts) initial = at.z;
      if (!moves && !cycleStarts) continue;
      // As the control drills: up to R where it stands lower, over the hole
      // at that height, the hole itself, and back to R or the initial level.
      MachineAxes travel = at;
      if (!std::isnan(travel.z) && travel.z < cycleR) travel.z = cycleR;
      MachineAxes over = to;
      over.z = travel.z;
      if (const std::string fault = check(travel, over, line); !fault.empty()) return fault;
      at = over;
      at.z = returnsToInitial ? std::max(initial, cycleR) : cycleR;
      continue;
    }
    if (!moves) continue;
    if (motion <= 1) {
      if (const std::string fault = check(at, to, line); !fault.empty()) return fault;
    }
    at = to;
  }
  return {};
}

}  // namespace qvtest
