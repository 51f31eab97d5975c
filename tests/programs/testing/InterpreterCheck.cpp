#include "tests/programs/testing/InterpreterCheck.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>

#include "batch/testing/qvlChildProcess.h"
#include "tests/programs/testing/CldataRecords.h"
#include "tests/programs/testing/KinematicsCheck.h"
#include "tests/programs/testing/ToolTable.h"

namespace qvtest {

namespace fs = std::filesystem;

namespace {

// Where the interpreter's dialect differs from the ISO control the example
// option files write for, the NC text is adapted before it is read; each
// difference is accepted for the reason given.
struct DialectRule {
  const char* word;         // a word of an NC block
  const char* replacement;  // what the interpreter reads in its place
  const char* reason;
};
const DialectRule kDialectRules[] = {
    {"M29", "", "M29 (rigid tapping mode before G84) is a code of ISO controls the interpreter does not have"},
    {"G76", "G86",
     "G76 is fine boring on ISO milling controls and threading in the interpreter; G86 has the same "
     "end points (bore, spindle stop, rapid out)"},
    {"M88", "M8", "the interpreter knows flood and mist coolant only, not coolant through the spindle"},
    {"M83", "M7", "the interpreter knows flood and mist coolant only, not an air blast"},
};
// The interpreter wants a dwell word with G86 and G88 that ISO controls do
// not ask for, and rejects the shift (Q) of fine boring read as G86. It
// takes one M code of a modal group a block, where ISO controls that allow
// several M codes a block take mist and flood together (M7 M8): it reads M8.
// Moves of G28 blocks go to the machine's reference point, which the
// interpreter takes from its parameters (all 0): they are no toolpath moves
// and are not compared.
// Program numbers (O1000) and the tape's % lines it reads as ISO controls do.

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// The interpreter pads a canonical line's N word to six characters and
// writes a longer one (N100000) without a blank before the call: one is put
// there, so that count, N word and call are three words as in other lines.
std::string SeparatedCanonicalLine(std::string line) {
  const std::size_t n = line.find(" N");
  if (n == std::string::npos) return line;
  std::size_t end = n + 2;
  while (end < line.size() && std::isdigit(static_cast<unsigned char>(line[end]))) ++end;
  if (end > n + 2 && end < line.size() && line[end] != ' ') line.insert(end, " ");
  return line;
}

bool HasWord(const std::vector<std::string>& words, const std::string& word) {
  return std::find(words.begin(), words.end(), word) != words.end();
}

bool HasLetter(const std::vector<std::string>& words, char letter) {
  for (const std::string& word : words)
    if (!word.empty() && word.front() == letter) return true;
  return false;
}

std::string InterpreterText(const std::string& nc) {
  std::istringstream in(nc);
  std::string out;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> words = Words(line);
    bool boring = false;
    for (std::string& word : words)
      for (const DialectRule& rule : kDialectRules)
        if (word == rule.word) {
          boring = boring || std::string(rule.word) == "G76";
          word = rule.replacement;
        }
    if (boring) std::erase_if(words, [](const std::string& w) { return !w.empty() && w.front() == 'Q'; });
    if ((HasWord(words, "G86") || HasWord(words, "G88")) && !HasLetter(words, 'P')) words.push_back("P0");
    if (HasWord(words, "M7") && HasWord(words, "M8")) std::erase(words, std::string("M7"));
    std::string adapted;
    for (const std::string& word : words)
      if (!word.empty()) adapted += (adapted.empty() ? "" : " ") + word;
    // Comments keep their blanks.
    const std::size_t comment = line.find('(');
    out += (comment == std::string::npos ? adapted : line) + "\n";
  }
  return out;
}

struct Point {
  double x = 0, y = 0, z = 0;
};

double Distance(const Point& a, const Point& b) { return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z); }
double PlaneDistance(const Point& a, const Point& b) { return std::hypot(a.x - b.x, a.y - b.y); }
double Dot(const Point& a, const Point& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Point Minus(const Point& a, const Point& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Point Middle(const Point& a, const Point& b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2}; }
// The distance of p from the axis through c along the unit vector n: the
// radius of p about that axis.
double RadiusAbout(const Point& p, const Point& c, const Point& n) {
  const Point d = Minus(p, c);
  const double along = Dot(d, n);
  return std::sqrt(std::max(0.0, Dot(d, d) - along * along));
}
Point Cross(const Point& a, const Point& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// The angle from p to q counter-clockwise about the unit n through c, in
// (-π, π].
double TurnAbout(const Point& p, const Point& q, const Point& c, const Point& n) {
  const Point u = Minus(p, c), w = Minus(q, c);
  return std::atan2(Dot(n, Cross(u, w)), Dot(u, w) - Dot(u, n) * Dot(w, n));
}
Point Unit(const Point& v) {
  const double length = std::sqrt(Dot(v, v));
  return length > 0 ? Point{v.x / length, v.y / length, v.z / length} : Point{0, 0, 1};
}

// The interpreter's arc planes (G17, G18, G19): the normal about which a
// positive rotation turns, and the coordinate the plane leaves out.
enum Plane { kXY, kXZ, kYZ };
const Point kPlaneNormal[] = {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}};
const char* const kPlaneName[] = {"XY", "XZ", "YZ"};
std::string Text(const Point& p) {
  std::ostringstream out;
  out << "(" << p.x << ", " << p.y << ", " << p.z << ")";
  return out.str();
}

// One canonical move of the interpreter, where the tool tip goes: the
// program's Z plus the length offset in force, less the length of the tool
// in the spindle.
struct Move {
  std::string block;  // the N word of its NC line
  bool feed = false;
  bool arc = false;
  // After a tool change, the traverse over the first point that keeps Z: the
  // tool stands where the changer left it, at no height the toolpath gives.
  bool positioning = false;
  // The first move after that traverse, which comes from the changer.
  bool fromChanger = false;
  // The control's state while it moves: the feed in force (F) and whether
  // the spindle turns (M3/M4, stopped by M5 and by a tool change).
  double feedRate = 0;
  bool spindleTurns = false;
  Point start, end;
  // Arcs: the centre in the plane (the left-out coordinate is the end's),
  // the plane and the turn about its normal (positive counter-clockwise).
  Point centre;
  Plane plane = kXY;
  double rotation = 0;
};

std::vector<double> Numbers(const std::string& arguments) {
  std::vector<double> numbers;
  std::string argument;
  std::istringstream in(arguments);
  while (std::getline(in, argument, ',')) numbers.push_back(std::atof(argument.c_str()));
  return numbers;
}

// The word format's rounding (three decimals) with some room.
constexpr double kTolerance = 0.0006;
constexpr double kPi = 3.14159265358979323846;
// Two points of the CLDATA closer than this are one point written twice
// (single precision included).
constexpr double kSamePoint = 5e-6;

struct CanonicalReading {
  std::vector<Move> moves;
  // The first move made with a length offset other than its tool's length.
  std::string lengthFault;
};

CanonicalReading CanonicalMoves(const std::string& canon, const ToolTable& tools) {
  CanonicalReading reading;
  Point at;  // where the tip stands
  Plane plane = kXY;
  double atZ = 0;     // the program's Z there
  double offset = 0;  // the length offset in force
  int tool = 0;
  double feedRate = 0;
  bool spindleTurns = false;
  // A tool change, and Z not moved since; the program's start is as one:
  // where the machine stands is not known.
  bool changed = true;
  bool started = false;     // a move of the program was made
  bool toolless = true;     // no tool change yet: the header's G49 is no new tool's offset
  bool offsetSet = false;   // a length offset selected since the tool change
  std::string offsetBlock;  // the block of a new length offset, until a move
  std::istringstream in(canon);
  for (std::string read; std::getline(in, read);) {
    const std::string line = SeparatedCanonicalLine(read);
    const std::vector<std::string> words = Words(line);
    if (words.size() < 3) continue;
    const std::string call = line.substr(line.find(words[2]));
    const std::size_t open = call.find('(');
    const std::string name = call.substr(0, open);
    const std::string arguments = call.substr(open + 1, call.rfind(')') - open - 1);
    if (name == "SET_FEED_RATE") {
      feedRate = std::atof(arguments.c_str());
      continue;
    }
    if (name == "START_SPINDLE_CLOCKWISE" || name == "START_SPINDLE_COUNTERCLOCKWISE") {
      spindleTurns = true;
      continue;
    }
    if (name == "STOP_SPINDLE_TURNING") {
      spindleTurns = false;
      continue;
    }
    if (name == "CHANGE_TOOL") {
      // The control stops the spindle for the change.
      spindleTurns = false;
      tool = std::atoi(arguments.c_str());
      changed = true;
      toolless = false;
      offsetSet = false;
      continue;
    }
    if (name == "USE_TOOL_LENGTH_OFFSET") {
      // "x y z, ...": the first triple is the offset along the axes.
      std::istringstream triple(arguments);
      double x = 0, y = 0, z = 0;
      triple >> x >> y >> z;
      // A new offset moves the tip where the program's Z stays: the control
      // moves Z, for which the interpreter writes no move when the block
      // moves no axis.
      if (std::fabs(z - offset) > kTolerance) offsetBlock = words[1];
      offset = z;
      offsetSet = true;
      continue;
    }
    const bool motion = name == "STRAIGHT_TRAVERSE" || name == "STRAIGHT_FEED" || name == "ARC_FEED";
    if (motion && words[1] == offsetBlock) offsetBlock.clear();
    if (!offsetBlock.empty() && words[1] != offsetBlock) {
      Move move;
      move.block = offsetBlock;
      move.start = at;
      move.end = {at.x, at.y, atZ + offset - tools.Length(tool)};
      at = move.end;
      reading.moves.push_back(move);
      changed = false;
      offsetBlock.clear();
    }
    if (name == "SELECT_PLANE") {
      plane = call.find("PLANE_XZ") != std::string::npos ? kXZ : call.find("PLANE_YZ") != std::string::npos ? kYZ : kXY;
      continue;
    }
    if (name != "STRAIGHT_TRAVERSE" && name != "STRAIGHT_FEED" && name != "ARC_FEED") continue;
    const std::vector<double> n = Numbers(arguments);
    Move move;
    move.block = words[1];
    move.start = at;
    move.feed = name != "STRAIGHT_TRAVERSE";
    move.feedRate = feedRate;
    move.spindleTurns = spindleTurns;
    double programZ = atZ;
    if (name == "ARC_FEED" && n.size() >= 6) {
      // (first end, second end, first centre, second centre, rotation, end
      // along the normal): the first and second axes are X Y in G17, Z X in
      // G18, Y Z in G19.
      move.arc = true;
      move.plane = plane;
      move.rotation = n[4];
      if (plane == kXY) {
        move.end = {n[0], n[1], n[5]};
        move.centre = {n[2], n[3], n[5]};
      } else if (plane == kXZ) {
        move.end = {n[1], n[5], n[0]};
        move.centre = {n[3], n[5], n[2]};
      } else {
        move.end = {n[5], n[0], n[1]};
        move.centre = {n[5], n[2], n[3]};
      }
      programZ = move.end.z;
    } else if (n.size() >= 3) {
      move.end = {n[0], n[1], n[2]};
      programZ = n[2];
    }
    // At the program's start the first traverse may move Z alone: up from
    // wherever the machine stands, at no height of the toolpath.
    const bool startRise = !started && !move.feed && !move.arc && PlaneDistance(move.start, move.end) < kTolerance;
    started = true;
    move.positioning = changed && (!offsetSet || toolless) && !move.feed && !move.arc &&
                       (std::fabs(programZ - atZ) < kTolerance || startRise);
    const double length = tools.Length(tool);
    move.end.z = programZ + offset - length;
    if (move.arc) move.centre.z += offset - length;  // the centre is a program point too
    if (changed && !move.positioning) {
      move.fromChanger = true;
      changed = false;
    }
    if (tool > 0 && !move.positioning && std::fabs(offset - length) > kTolerance && reading.lengthFault.empty()) {
      std::ostringstream fault;
      fault << move.block << " moves tool " << tool << " of length " << length << " with a length offset of " << offset
            << ": its tip is " << offset - length << " mm off every Z of the program (no G43 H" << tool
            << " after its tool change?)";
      reading.lengthFault = fault.str();
    }
    at = move.end;
    atZ = programZ;
    reading.moves.push_back(move);
  }
  return reading;
}

// What the toolpath asks for, point by point.
struct Target {
  enum Kind { kPoint, kArcEnd, kHole, kFrom } kind = kPoint;
  Point point;
  Point centre;
  Point axis;  // arcs: the unit normal about which the arc turns counter-clockwise
  double radius = 0;
  Point start;                     // arcs: the CAM's point before the arc
  Point arcStart;                  // arcs: where the arc starts (before its points within)
  bool arcStartKnown = false;      // arcs: a CAM point came before the circle
  double bottom = 0, retract = 0;  // holes
  // Holes of a cycle that returns to its initial height (RETRACT other than
  // 0, the default): the lowest height the tool may travel at to the hole,
  // where the CAM's path left it before the cycle (after a tool change
  // straight into the cycle, the option file's clearance height).
  std::optional<double> travel;
  // What the CAM has in force at the point: its feed (mm/min; one given per
  // revolution at the spindle speed in force) and whether it has the
  // spindle turning. A hole is drilled at its CYCLE record's feed.
  std::optional<double> feed;
  bool spindleTurns = false;
  // The first point after a tool change whose toolpath starts the tool at a
  // FROM: its height, which the rapid from the changer may not go below.
  std::optional<double> startHeight;
  // A FROM where no move of the program left the tool (its start, a tool
  // change): the way may come onto it, or go straight to the first point.
  bool optional = false;
  int record = 0;  // its place in the CLDATA file
};

// A feed of FEDRAT or CYCLE as the control runs it, a minute: given per
// revolution (MMPR 316, IPR 74) at the spindle speed in force; nothing when
// no speed is known or no unit is given.
std::optional<double> FeedPerMinute(std::optional<double> unit, double feed, std::optional<double> spindleSpeed) {
  if (!unit) return std::nullopt;
  if (*unit != 316 && *unit != 74) return feed;
  if (!spindleSpeed) return std::nullopt;
  return feed * *spindleSpeed;
}

std::vector<Target> ToolpathTargets(const std::vector<CldataRecord>& records, std::optional<double> clearanceHeight) {
  std::vector<Target> targets;
  enum { kLinear, kCircle, kCycle } mode = kLinear;
  Point centre, axis;
  double radius = 0, depth = 0, clearance = 0;
  // The hole top is a height; without one the hole's point is its top.
  // (A flag beside the value: GCC 12 takes an optional<double> here for
  // one that may be read uninitialised.)
  bool hasHoleTop = false;
  double holeTop = 0;
  // The retract mode holds for its own toolpath and tool; G98 by default.
  bool fullRetract = true;
  // Where the CAM's path left the tool: none after a tool change.
  std::optional<double> lastZ;
  std::optional<double> cycleTravel;
  bool moved = false;    // a move since the program's start or the last tool change
  bool changed = false;  // a tool change since the last move
  std::optional<double> feed, cycleFeed;
  bool spindleTurns = false;
  std::optional<double> spindleSpeed;  // the last SPINDL's, revolutions a minute
  bool perRevolution = false;          // the last FEDRAT's feed is a revolution's
  double feedGiven = 0;
  std::optional<double> startHeight;  // a FROM since the tool change, before its first move
  // Inch input: the NC program is metric.
  double scale = 1;
  for (std::size_t r = 0; r < records.size(); ++r) {
    const CldataRecord& record = records[r];
    const std::size_t n = record.words.size();
    auto word = [&](std::size_t i) { return record.Number(i).value_or(0.0) * scale; };
    if (record.recordClass == 9000 && record.code == 9 && n >= 1) {
      scale = record.Number(1) == 173 ? 25.4 : 1;
    } else if (record.recordClass == 2000 && record.code == 1009 && n >= 2) {
      const std::optional<double> unit = record.Number(2);
      perRevolution = unit && (*unit == 316 || *unit == 74);
      feedGiven = word(1);
      feed = FeedPerMinute(unit, feedGiven, spindleSpeed);
    } else if (record.recordClass == 2000 && record.code == 1031 && n >= 1) {
      // SPINDL: a speed and its words, or OFF alone.
      spindleTurns = n > 1;
      if (spindleTurns) spindleSpeed = record.Number(1);
      // A feed per revolution runs at every later speed.
      if (spindleTurns && perRevolution) feed = FeedPerMinute(316, feedGiven, spindleSpeed);
    } else if (record.recordClass == 3000 && record.code == 2 && n >= 7) {
      mode = kCircle;
      centre = {word(n - 6), word(n - 5), word(n - 4)};
      axis = Unit({word(n - 3), word(n - 2), word(n - 1)});
      radius = word(n);
    } else if (record.recordClass == 2000 && record.code == 1054 && n >= 7) {
      // CYCLE: code, first depth, ..., total depth, unit, feed, ..., clearance.
      mode = kCycle;
      depth = word(n - 4);
      clearance = word(n);
      cycleFeed = FeedPerMinute(record.Number(n - 3), word(n - 2), spindleSpeed);
      cycleTravel.reset();
      if (fullRetract) cycleTravel = lastZ ? lastZ : clearanceHeight;
    } else if (record.recordClass == 29000 && n >= 2 && record.Number(1) == 6) {
      holeTop = word(n);
      hasHoleTop = true;
    } else if (record.recordClass == 29000 && n >= 2 && record.Number(1) == 27) {
      fullRetract = record.Number(n).value_or(1) != 0;
    } else if ((record.recordClass == 2000 && record.code == 1055) ||
               (record.recordClass == 2000 && record.code == 1079 && n >= 2 &&
                record.words[1].text.rfind("TOOLPATH", 0) == 0)) {
      // A hole top and a retract mode hold for their own toolpath and tool.
      hasHoleTop = false;
      fullRetract = true;
      if (record.code == 1055) {
        lastZ.reset();
        moved = false;
        changed = true;
        startHeight.reset();
      }
    } else if (record.recordClass == 5000 && record.code == 3 && n >= 5) {
      // A later toolpath's FROM point where a move left the tool elsewhere:
      // the machine is positioned onto it. At the program's start and after
      // a tool change the first move's way may end on it, or pass it by.
      Target target;
      target.kind = Target::kFrom;
      target.point = {word(3), word(4), word(5)};
      target.record = static_cast<int>(r + 1);
      target.optional = !moved;
      targets.push_back(target);
      // After a tool change the machine does not go there: the CAM starts
      // the new tool there.
      if (!changed) lastZ = target.point.z;
      else
        startHeight = target.point.z;
    } else if ((record.recordClass == 5000 || record.recordClass == 32000) && record.code == 5) {
      // The motion and its continuations: points of three words after two.
      std::vector<Point> points;
      for (std::size_t m = r; m < records.size(); ++m) {
        const CldataRecord& motion = records[m];
        if (m > r && !((motion.recordClass == 5000 || motion.recordClass == 32000) && motion.code == 6)) break;
        for (std::size_t i = 3; i + 2 <= motion.words.size(); i += 3)
          points.push_back({motion.Number(i).value_or(0) * scale, motion.Number(i + 1).value_or(0) * scale,
                            motion.Number(i + 2).value_or(0) * scale});
        r = m;
      }
      for (std::size_t i = 0; i < points.size(); ++i) {
        Target target;
        target.point = points[i];
        target.record = static_cast<int>(r + 1);
        target.feed = feed;
        target.spindleTurns = spindleTurns;
        if (changed) target.startHeight = startHeight;
        if (mode == kCircle) {
          // Points within the arc are not written: the arc ends at the last.
          if (i + 1 < points.size()) continue;
          target.kind = Target::kArcEnd;
          target.start = i > 0 ? points[i - 1] : targets.empty() ? Point() : targets.back().point;
          target.arcStart = targets.empty() ? Point() : targets.back().point;
          target.arcStartKnown = !targets.empty();
          target.centre = centre;
          target.axis = axis;
          target.radius = radius;
        } else if (mode == kCycle) {
          target.kind = Target::kHole;
          const double top = hasHoleTop ? holeTop : points[i].z;
          target.bottom = top - depth;
          target.retract = top + clearance;
          target.travel = cycleTravel;
          target.feed = cycleFeed;
        }
        targets.push_back(target);
        if (mode != kCycle) lastZ = points[i].z;
        moved = true;
        changed = false;
      }
      mode = kLinear;
    }
  }
  return targets;
}

// The examples' arc tolerance, for arcs the engine writes as chords.
constexpr double kChordTolerance = 0.01 + kTolerance;

class MoveMatcher {
 public:
  explicit MoveMatcher(std::vector<Move> moves) : moves_(std::move(moves)) {}

  // The first fault, or an empty text.
  std::string Follow(const std::vector<Target>& targets) {
    for (const Target& target : targets) {
      const std::size_t before = next_;
      std::string fault = target.kind == Target::kPoint    ? LinearTo(target)
                          : target.kind == Target::kArcEnd ? ArcTo(target)
                          : target.kind == Target::kFrom   ? FromWay(target)
                                                           : Hole(target);
      // A rapid that comes down where no record goes says more than the
      // mismatch it leads to (the move a check stopped at, too).
      const std::size_t end = std::min(moves_.size(), fault.empty() ? next_ : next_ + 1);
      if (const std::string descent = RapidDescent(before, end, target); !descent.empty()) fault = descent;
      if (!fault.empty()) return "CLDATA record " + std::to_string(target.record) + ": " + fault;
    }
    SkipStandstill();
    if (next_ < moves_.size()) return "a move that is in no record: " + Describe(moves_[next_]);
    return {};
  }

 private:
  // The moves made on the way to `target` (`first` to `end`) come down at
  // rapid only onto it or straight over it, no lower than it (for a hole,
  // than its retract plane, its cycle's own moves aside): a rapid that
  // comes down anywhere else, where no record takes the tool, can meet
  // what stands there (a boss beside the hole, a wall beside the FROM).
  std::string RapidDescent(std::size_t first, std::size_t end, const Target& target) const {
    const auto cycleBlock = [&](const std::string& block) {
      if (target.kind != Target::kHole) return false;
      for (std::size_t i = first; i < end; ++i)
        if (moves_[i].block == block && moves_[i].feed) return true;
      return false;
    };
    const double floor = target.kind == Target::kHole ? target.retract : target.point.z;
    for (std::size_t i = first; i < end; ++i) {
      const Move& move = moves_[i];
      // (The positioning after a tool change keeps the changer's height;
      // the tip's Z there, with no length offset yet, is no height. The
      // rapid down from the changer has checks of its own, which name the
      // cut or FROM below it.)
      if (move.feed || move.arc || move.positioning || move.fromChanger || move.end.z >= move.start.z - kTolerance)
        continue;
      if (Distance(move.end, target.point) <= kTolerance || cycleBlock(move.block)) continue;
      if (PlaneDistance(move.end, target.point) <= kTolerance && move.end.z >= floor - kTolerance) continue;
      // The way onto an arc's start comes down over it.
      if (target.kind == Target::kArcEnd && target.arcStartKnown &&
          PlaneDistance(move.end, target.arcStart) <= kTolerance && move.end.z >= target.arcStart.z - kTolerance)
        continue;
      return "the rapid " + Describe(move) + " comes down from Z " + std::to_string(move.start.z) +
             " to where no record takes the tool at rapid, on the way to " + Text(target.point);
    }
    return {};
  }
  // Moves that do not move (a tool change's first move at the current
  // point), and the positioning over the first point after a tool change.
  void SkipStandstill() {
    while (next_ < moves_.size() && !moves_[next_].arc &&
           (moves_[next_].positioning || Distance(moves_[next_].end, moves_[next_].start) < kTolerance))
      ++next_;
  }
  std::string LinearTo(const Target& target) {
    // A point where the tool stands already (the initial height a cycle
    // returned to) needs no move.
    bool there = next_ > 0 && Distance(moves_[next_ - 1].end, target.point) <= kTolerance;
    const std::size_t before = next_;
    SkipStandstill();
    // Also where the positioning after a tool change left it, at the height
    // it stood (a new tool of the same length moves no Z).
    there = there || (next_ > before && Distance(moves_[next_ - 1].end, target.point) <= kTolerance);
    if (const std::string fault = ChangerDrop(target); !fault.empty()) return fault;
    if (there && (next_ >= moves_.size() || Distance(moves_[next_].end, target.point) > kTolerance)) return {};
    if (next_ >= moves_.size()) return "no move to " + Text(target.point);
    const Move& move = moves_[next_++];
    if (move.arc || Distance(move.end, target.point) > kTolerance)
      return "expected a move to " + Text(target.point) + ", got " + Describe(move);
    return CutState(move, target);
  }
  // A cut goes with the spindle turning where the CAM has it turning, and
  // at the CAM's feed (the control's F rounds to a whole number).
  static std::string CutState(const Move& move, const Target& target) {
    if (!move.feed) return {};
    if (target.spindleTurns && !move.spindleTurns)
      return "the spindle stands still in the cut " + Describe(move) + ", where the CAM has it turning";
    if (target.feed && std::fabs(move.feedRate - *target.feed) > 0.5 + 1e-6 * *target.feed)
      return "the cut " + Describe(move) + " runs at F" + std::to_string(move.feedRate) + ", the CAM's feed is " +
             std::to_string(*target.feed);
    return {};
  }
  static std::string Describe(const Move& move) {
    return move.block + (move.arc ? " arc to " : move.feed ? " feed to " : " traverse to ") + Text(move.end);
  }
  // After a tool change a first move that cuts comes down from the changer
  // at rapid, straight over its point, and cuts from there straight down
  // onto it: the rapid may not go below the point, whose height the cut
  // would then reach from underneath, through what stands there.
  std::string ChangerDrop(const Target& target) {
    if (next_ + 1 >= moves_.size()) return {};
    const Move& drop = moves_[next_];
    const Move& cut = moves_[next_ + 1];
    // Only a cut onto the point: a cycle's feed after the way down to its R
    // plane belongs to the next record.
    if (!drop.fromChanger || drop.feed || drop.arc || PlaneDistance(drop.start, drop.end) > kTolerance ||
        Distance(drop.end, target.point) <= kTolerance || !cut.feed || cut.arc ||
        PlaneDistance(cut.start, cut.end) > kTolerance || Distance(cut.end, target.point) > kTolerance)
      return {};
    if (drop.end.z < cut.end.z - kTolerance)
      return "the rapid from the tool changer comes down to Z " + std::to_string(drop.end.z) + " in " + drop.block +
             ", below Z " + std::to_string(cut.end.z) + " where the cut after it ends, on the way to " +
             Text(target.point);
    // Nor below where the CAM starts the tool: from there it cuts at feed.
    if (target.startHeight && drop.end.z < *target.startHeight - kTolerance)
      return "the rapid from the tool changer comes down to Z " + std::to_string(drop.end.z) + " in " + drop.block +
             ", below the FROM at Z " + std::to_string(*target.startHeight) + " where the CAM starts the tool";
    ++next_;
    return {};
  }
  // An arc of the NC program follows the CLDATA circle: its plane is the
  // circle's, its centre the circle's centre, its radius the circle's and
  // it turns the same way; chords (the engine's, or the input's points) end
  // on the circle and keep their middles within the arc tolerance of it.
  std::string ArcTo(const Target& target) {
    SkipStandstill();
    if (const std::string fault = ChangerDrop(target); !fault.empty()) return fault;
    // An arc that ends a hair past its start (a chord across its axis
    // shorter than two digits) is too short for an arc block: a line to
    // its end, or nothing where the end rounds to where the tool stands.
    if (TooShortForAnArc(target)) {
      if (next_ > 0 && Distance(moves_[next_ - 1].end, target.point) <= kTolerance) return {};
      if (next_ >= moves_.size()) return "no line to " + Text(target.point);
      const Move& move = moves_[next_++];
      if (move.arc || !move.feed || Distance(move.end, target.point) > kTolerance)
        return "expected a line for the arc too short for the output, got " + Describe(move);
      return {};
    }
    // The CAM's data may disagree a little (within the reader's 0.01 mm):
    // the arc keeps start and end, and its centre moves across the chord
    // by as much, so that its two radii agree.
    // Across a short chord of a large radius the centre moves by the
    // radius over half the chord times as much.
    const double halfChord = Distance(target.start, target.point) / 2;
    const double slip = (Miss(target.start, target) + Miss(target.point, target)) *
                        (halfChord > 0 ? std::max(1.0, target.radius / halfChord) : 1.0);
    // How far round the circle the moves go, counter-clockwise about its
    // axis: they must go as far as the CAM's arc, a whole turn all of it.
    double turned = 0;
    for (;;) {
      if (next_ >= moves_.size()) return "no arc to " + Text(target.point);
      const Move& move = moves_[next_++];
      const double turn = TurnOf(move, target);
      // The first move round starts at the height of the CAM's start along
      // the axis: from anywhere else (where a drilling cycle left the tool)
      // the arc would be a helix the CAM never gave.
      if (turned == 0 && turn != 0 && target.arcStartKnown) {
        const double off = Dot(Minus(move.start, target.arcStart), target.axis);
        if (std::fabs(off) > kTolerance)
          return "the circle starting at " + Text(target.arcStart) + " starts " + std::to_string(off) +
                 " mm along its axis from there in " + Describe(move);
      }
      turned += turn;
      if (const std::string fault = CutState(move, target); !fault.empty()) return fault;
      if (move.arc) {
        const Point& normal = kPlaneNormal[move.plane];
        const double along = Dot(normal, target.axis);
        if (std::fabs(std::fabs(along) - 1) > 1e-6)
          return "an arc in the " + std::string(kPlaneName[move.plane]) + " plane in " + Describe(move) +
                 ", the circle turns about " + Text(target.axis);
        if (RadiusAbout(move.centre, target.centre, normal) > kTolerance + slip)
          return "arc centre " + Text(move.centre) + " in " + Describe(move) + ", expected " + Text(target.centre);
        if (std::fabs(RadiusAbout(move.end, target.centre, normal) - target.radius) > kTolerance + slip)
          return "arc radius " + std::to_string(RadiusAbout(move.end, target.centre, normal)) + " in " +
                 Describe(move) + ", expected " + std::to_string(target.radius);
        if ((move.rotation > 0) != (along > 0)) return "the arc turns the wrong way in " + Describe(move);
      } else {
        if (std::fabs(RadiusAbout(move.end, target.centre, target.axis) - target.radius) > kChordTolerance)
          return "expected an arc about " + Text(target.centre) + ", got " + Describe(move);
        if (std::fabs(RadiusAbout(Middle(move.start, move.end), target.centre, target.axis) - target.radius) >
            kChordTolerance)
          return "a chord that leaves the arc about " + Text(target.centre) +
                 " by more than its tolerance: " + Describe(move);
      }
      if (Distance(move.end, target.point) > kTolerance) continue;
      const double sweep = CamSweep(target);
      if (std::fabs(turned - sweep) > 3 * kTolerance / std::max(target.radius, kTolerance))
        return "the moves to " + Text(target.point) + " go " + std::to_string(turned * 180 / kPi) +
               " degrees round the circle about " + Text(target.centre) + ", the CAM's arc " +
               std::to_string(sweep * 180 / kPi) + " degrees (up to " + Describe(move) + ")";
      return {};
    }
  }
  // The turn of a move about the circle's axis: an arc's own turn about
  // its plane's normal (a whole turn where it ends on its start, more for
  // each further turn), a line's from its start to its end.
  static double TurnOf(const Move& move, const Target& target) {
    if (!move.arc) return TurnAbout(move.start, move.end, target.centre, target.axis);
    const Point& normal = kPlaneNormal[move.plane];
    const double turn = TurnAbout(move.start, move.end, move.centre, normal);
    const double ccw = turn > 1e-9 ? turn : turn + 2 * kPi, cw = -turn > 1e-9 ? -turn : -turn + 2 * kPi;
    const double turns = std::max(1.0, std::fabs(move.rotation)) - 1;
    const double about = move.rotation > 0 ? ccw + turns * 2 * kPi : -(cw + turns * 2 * kPi);
    return Dot(normal, target.axis) > 0 ? about : -about;
  }
  // How far round the CAM's arc goes: a whole turn (and the hair on to its
  // end) where its end meets its start across the axis, falls a hair short
  // of it, or, for a helix, lies within two digits of it on either side (a
  // helical arc of next to no sweep is no CAM's); a flat arc a hair past its
  // start is too short for an arc and handled before.
  static double CamSweep(const Target& target) {
    const Point d = Minus(target.point, target.arcStart);
    const double rise = Dot(d, target.axis);
    const double across = std::sqrt(std::max(0.0, Dot(d, d) - rise * rise));
    const double turn = TurnAbout(target.arcStart, target.point, target.centre, target.axis);
    // A whole turn goes once round and on to its end, a hair either side.
    if (across < kSamePoint || (across < 0.002 && (std::fabs(rise) >= 0.001 || turn < 0))) return 2 * kPi + turn;
    return turn > 0 ? turn : turn + 2 * kPi;
  }
  static double Miss(const Point& p, const Target& target) {
    return std::fabs(RadiusAbout(p, target.centre, target.axis) - target.radius);
  }
  static bool TooShortForAnArc(const Target& target) {
    const Point& n = target.axis;
    const auto across = [&](const Point& p) {
      const Point d{p.x - target.centre.x, p.y - target.centre.y, p.z - target.centre.z};
      const double along = Dot(d, n);
      return Point{d.x - n.x * along, d.y - n.y * along, d.z - n.z * along};
    };
    const Point u = across(target.start), w = across(target.point);
    const Point chord{w.x - u.x, w.y - u.y, w.z - u.z};
    const double length = std::sqrt(Dot(chord, chord));
    if (length < kSamePoint || length >= 0.002) return false;
    // A helix back over its start is a whole turn, short or past.
    if (std::fabs(Dot(Minus(target.point, target.arcStart), n)) >= 0.001) return false;
    const Point turn{u.y * w.z - u.z * w.y, u.z * w.x - u.x * w.z, u.x * w.y - u.y * w.x};
    return Dot(turn, n) > 0;  // a hair past the start, not a hair short of a whole turn
  }
  // The way onto a later toolpath's FROM point: traverses that move Z
  // alone, and X and Y only at a height no lower than where the way began
  // nor than the FROM point, ending on it.
  std::string FromWay(const Target& target) {
    const std::size_t before = next_;
    const std::string fault = FromWayMoves(target);
    if (fault.empty() || !target.optional) return fault;
    next_ = before;
    return {};
  }
  std::string FromWayMoves(const Target& target) {
    SkipStandstill();
    if (next_ > 0 && Distance(moves_[next_ - 1].end, target.point) <= kTolerance) return {};
    if (next_ >= moves_.size()) return "no way onto the FROM point " + Text(target.point);
    const double floor = std::max(moves_[next_].start.z, target.point.z) - kTolerance;
    while (next_ < moves_.size()) {
      const Move& move = moves_[next_++];
      if (move.feed || move.arc)
        return "the way onto the FROM point " + Text(target.point) + " is not at rapid: " + Describe(move);
      if (PlaneDistance(move.start, move.end) > kTolerance && std::min(move.start.z, move.end.z) < floor)
        return "the way onto the FROM point " + Text(target.point) +
               " crosses below where it began or the point: " + Describe(move);
      if (Distance(move.end, target.point) <= kTolerance) return {};
    }
    return "the way does not reach the FROM point " + Text(target.point);
  }
  std::string Hole(const Target& target) {
    SkipStandstill();
    // Before a hole higher than the tool travels, the cycle ends and the
    // tool rises over the last hole (a traverse straight up, a block of its
    // own); the cycle starts again over the new hole.
    if (next_ + 1 < moves_.size() && !moves_[next_].feed && !moves_[next_].arc &&
        PlaneDistance(moves_[next_].end, moves_[next_].start) <= kTolerance &&
        moves_[next_].end.z > moves_[next_].start.z + kTolerance &&
        PlaneDistance(moves_[next_].end, target.point) > kTolerance && moves_[next_ + 1].block != moves_[next_].block)
      ++next_;
    // The first move after a tool change goes to the first hole before the
    // cycle starts: a traverse of its own that ends over the hole, at its
    // retract plane or above it (at the clearance height for a cycle that
    // returns to its initial height). Between two cycles the tool travels
    // over the hole at the height it rose to, then comes down there: never
    // down while it travels, nor below the hole's retract plane.
    while (next_ + 1 < moves_.size() && !moves_[next_].arc && moves_[next_ + 1].block != moves_[next_].block &&
           PlaneDistance(moves_[next_].end, target.point) <= kTolerance) {
      const Move& approach = moves_[next_];
      if (approach.feed || approach.end.z < target.retract - kTolerance)
        return "the move to the hole at " + Text(target.point) +
               " is not a traverse to its retract plane: " + Describe(approach);
      if (PlaneDistance(approach.start, approach.end) > kTolerance && approach.end.z < approach.start.z - kTolerance)
        return "the move to the hole at " + Text(target.point) + " comes down while it travels: " + Describe(approach);
      ++next_;
    }
    if (next_ >= moves_.size()) return "no hole at " + Text(target.point);
    const std::string block = moves_[next_].block;
    // An ISO control moves over the hole at the height it stands at; the
    // interpreter first rises to the R plane when it stands lower, which
    // hides a move through what lies between the holes.
    if (next_ + 1 < moves_.size() && moves_[next_ + 1].block == block && !moves_[next_].feed &&
        PlaneDistance(moves_[next_].end, moves_[next_].start) <= kTolerance &&
        moves_[next_].end.z > moves_[next_].start.z + kTolerance &&
        PlaneDistance(moves_[next_ + 1].end, moves_[next_ + 1].start) > kTolerance)
      return "the control moves to the hole at " + Text(target.point) + " at Z " +
             std::to_string(moves_[next_].start.z) + ", below its retract plane " + std::to_string(target.retract);
    // A cycle that returns to its initial height travels between holes
    // where the CAM's path left the tool, never lower.
    // (The interpreter leaves a G88 bore at its bottom for the operator's
    // retract: no travel of the control's.)
    const bool manualRetract = lastBottom_ && std::fabs(moves_[next_].start.z - *lastBottom_) <= kTolerance;
    if (target.travel && !manualRetract && moves_[next_].start.z < *target.travel - kTolerance)
      return "the control moves to the hole at " + Text(target.point) + " at Z " +
             std::to_string(moves_[next_].start.z) + ", below the height " + std::to_string(*target.travel) +
             " the toolpath left the tool at before its cycle (G98)";
    double lowest = moves_[next_].end.z;
    std::optional<double> feedStart;
    for (bool first = true; next_ < moves_.size() && moves_[next_].block == block; first = false) {
      const Move& move = moves_[next_++];
      if (!first && PlaneDistance(move.end, target.point) > kTolerance)
        return "hole at " + Text(target.point) + ": the cycle moves off it, " + Describe(move);
      lowest = std::min(lowest, move.end.z);
      if (move.feed && !feedStart) feedStart = move.start.z;
      // The control's F rounds to a whole number.
      if (move.feed && target.feed && std::fabs(move.feedRate - *target.feed) > 0.5 + 1e-6 * *target.feed)
        return "hole at " + Text(target.point) + " drilled at F" + std::to_string(move.feedRate) +
               ", the cycle's feed is " + std::to_string(*target.feed);
      if (move.feed && target.spindleTurns && !move.spindleTurns)
        return "hole at " + Text(target.point) + " drilled with the spindle standing still: " + Describe(move);
    }
    if (PlaneDistance(moves_[next_ - 1].end, target.point) > kTolerance)
      return "expected a hole at " + Text(target.point) + ", got " + Describe(moves_[next_ - 1]);
    lastBottom_ = lowest;
    if (std::fabs(lowest - target.bottom) > kTolerance)
      return "hole at " + Text(target.point) + " drilled to Z " + std::to_string(lowest) + ", its bottom is " +
             std::to_string(target.bottom);
    if (!feedStart || std::fabs(*feedStart - target.retract) > kTolerance)
      return "hole at " + Text(target.point) + " fed from Z " + (feedStart ? std::to_string(*feedStart) : "nowhere") +
             ", its retract plane is " + std::to_string(target.retract);
    return {};
  }

  std::vector<Move> moves_;
  std::size_t next_ = 0;
  std::optional<double> lastBottom_;  // where the last hole's cycle went down to
};

// The option file's clearance height (user parameter CLRZ), where a tool
// change's approach to a cycle that returns to its initial height stops.
// `text` is the option file as the run gets it (its changes applied).
std::optional<double> ClearanceHeight(const std::string& text) {
  const std::size_t param = text.find("id=\"CLRZ\"");
  if (param == std::string::npos) return std::nullopt;
  const std::string open = "<qvl:init-value>";
  const std::size_t value = text.find(open, param);
  const std::size_t end = text.find("</qvl:user-param>", param);
  if (value == std::string::npos || value > end) return std::nullopt;
  return std::atof(text.c_str() + value + open.size());
}

// The N words of the blocks that go to the reference point.
std::vector<Move> WithoutReferenceMoves(std::vector<Move> moves, const std::string& nc) {
  std::istringstream in(nc);
  std::vector<std::string> reference;
  for (std::string line; std::getline(in, line);) {
    const std::vector<std::string> words = Words(line);
    if (!words.empty() && HasWord(words, "G28")) reference.push_back(words.front());
  }
  std::erase_if(moves, [&](const Move& move) { return HasWord(reference, move.block); });
  return moves;
}

// The first place where the case's NC program leaves its toolpath is a
// failure; with the case's known fault, a program that no longer shows it.
void CheckWithKinematics(const ProgramCase& programCase, const std::string& nc) {
  std::string problem;
  const std::optional<KinematicsSettings> settings = ReadKinematicsSettings(programCase.OptionBytes(), problem);
  ASSERT_TRUE(settings) << problem;
  const std::optional<std::vector<CldataRecord>> records = ReadAsciiCldata(ReadWholeFile(programCase.input));
  ASSERT_TRUE(records) << "the moves are checked against ASCII CLDATA input";
  const std::string fault = FollowWithKinematics(nc, *records, *settings);
  if (programCase.knownFault.empty()) {
    EXPECT_TRUE(fault.empty()) << "the NC program leaves the toolpath: " << fault;
  } else if (fault.empty()) {
    ADD_FAILURE() << "the kinematics check passes: the known fault (" << programCase.knownFault
                  << ") is mended, remove its line from case.txt";
  } else {
    std::cout << "known fault (" << programCase.knownFault << "): " << fault << "\n";
  }
}

constexpr const char* kInterpreter = "/usr/bin/rs274";

// rs274's canonical calls for the NC program, each tool with its real
// length; nothing, with `refused` said, when it refuses the program.
std::optional<std::string> InterpreterCanon(const std::string& nc, const ToolTable& tools, const fs::path& folder,
                                            std::string& refused) {
  fs::create_directories(folder);
  {
    std::ofstream(folder / "tools.tbl") << tools.Rs274Text();
    std::ofstream(folder / "program.ngc", std::ios::binary) << InterpreterText(nc);
  }
  // rs274 shares its tool table through $HOME/.tool.mmap; a HOME of the
  // case's own keeps runs that overlap (other test programs, other users)
  // from loading each other's tables.
  const std::string command = "cd '" + folder.string() + "' && HOME='" + folder.string() + "' " + kInterpreter +
                              " -g -t tools.tbl program.ngc canon.txt </dev/null >out.txt 2>&1";
  const int status = std::system(command.c_str());
  const std::string said = ReadWholeFile(folder / "out.txt");
  // It reports some errors without failing.
  if (status != 0 || said.find("rror") != std::string::npos) {
    refused = "rs274 refuses the NC program:\n" + said;
    return std::nullopt;
  }
  return ReadWholeFile(folder / "canon.txt");
}

}  // namespace

std::string FollowWithInterpreter(const std::string& nc, const std::vector<CldataRecord>& records,
                                  std::optional<double> clearanceHeight, const fs::path& folder) {
  const ToolTable tools(records);
  std::string refused;
  const std::optional<std::string> canon = InterpreterCanon(nc, tools, folder, refused);
  if (!canon) return refused;
  const CanonicalReading reading = CanonicalMoves(*canon, tools);
  if (!reading.lengthFault.empty()) return reading.lengthFault;
  MoveMatcher matcher(WithoutReferenceMoves(reading.moves, nc));
  return matcher.Follow(ToolpathTargets(records, clearanceHeight));
}

void CheckWithInterpreter(const ProgramCase& programCase, const std::string& nc, const fs::path& workRoot) {
  ASSERT_TRUE(fs::exists(kInterpreter))
      << "LinuxCNC's rs274 is missing: tools/setup.sh --tests installs linuxcnc-uspace";
  const fs::path folder = workRoot / "interpreter";
  const std::optional<std::vector<CldataRecord>> records = ReadAsciiCldata(ReadWholeFile(programCase.input));
  // Each tool with its real length: the program's Z is the tool tip.
  const ToolTable tools = records ? ToolTable(*records) : ToolTable();
  std::string refused;
  const std::optional<std::string> canon = InterpreterCanon(nc, tools, folder, refused);
  ASSERT_TRUE(canon) << refused;
  const CanonicalReading reading = CanonicalMoves(*canon, tools);
  EXPECT_EQ(reading.lengthFault, "") << "a tool runs without its length";
  if (programCase.interpreter == "kinematics") CheckWithKinematics(programCase, nc);
  if (programCase.interpreter != "moves") return;
  ASSERT_TRUE(records) << "the moves are checked against ASCII CLDATA input";
  MoveMatcher matcher(WithoutReferenceMoves(reading.moves, nc));
  const std::string fault = matcher.Follow(ToolpathTargets(*records, ClearanceHeight(programCase.OptionBytes())));
  EXPECT_TRUE(fault.empty()) << fault;
}

}  // namespace qvtest
