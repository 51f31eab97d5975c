#include "tests/programs/testing/KinematicsPath.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <utility>

namespace qvtest {

std::string NumberText(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", std::fabs(value) < 5e-5 ? 0.0 : value);
  return text;
}

std::string VectorText(const Vector3& v) {
  return "(" + NumberText(v.x) + ", " + NumberText(v.y) + ", " + NumberText(v.z) + ")";
}

namespace {

std::string WithoutComments(const std::string& line) {
  std::string text;
  int depth = 0;
  for (char c : line) {
    if (c == '(') ++depth;
    else if (c == ')' && depth > 0)
      --depth;
    else if (depth == 0)
      text += c;
  }
  return text;
}

}  // namespace

namespace {

bool IsCycleCode(int code) { return code == 73 || code == 76 || (code >= 81 && code <= 89); }

// The words of a block that this reading needs.
struct BlockWords {
  std::string block;
  std::vector<int> gCodes;
  std::optional<double> value[26];  // by letter
  bool toolChange = false;
  bool reference = false;  // G28
  std::optional<double> Of(char letter) const { return value[letter - 'A']; }
  bool HasG(int code) const { return std::find(gCodes.begin(), gCodes.end(), code) != gCodes.end(); }
};

std::optional<BlockWords> ReadBlock(const std::string& line, int lineNumber) {
  std::istringstream words(WithoutComments(line));
  std::vector<std::string> all;
  for (std::string word; words >> word;) all.push_back(word);
  if (all.empty() || all.front() == "%") return std::nullopt;
  BlockWords block;
  block.block = std::toupper(static_cast<unsigned char>(all.front()[0])) == 'N' ? all.front()
                                                                                : "line " + std::to_string(lineNumber);
  for (const std::string& word : all) {
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(word[0])));
    if (letter < 'A' || letter > 'Z') continue;
    const double value = std::atof(word.c_str() + 1);
    if (letter == 'G') {
      block.gCodes.push_back(static_cast<int>(value));
      block.reference = block.reference || static_cast<int>(value) == 28;
    } else if (letter == 'M') {
      block.toolChange = block.toolChange || static_cast<int>(value) == 6;
    } else if (letter != 'N') {
      block.value[letter - 'A'] = value;
    }
  }
  return block;
}

}  // namespace

NcReading ReadNcPositions(const std::string& nc) {
  NcReading reading;
  std::istringstream in(nc);
  int motion = 0;  // 0, 1, 2, 3 or a drilling cycle's G code
  int plane = 0;
  bool retractToStart = true;  // G98, else G99
  double cycleBottom = 0, cycleR = 0, cycleStartZ = 0;
  double feed = 0;
  MachineAxes axes;
  std::string written;  // the axis letters written so far
  // The program's start is as a tool change: where the machine stands is
  // not known, and its first moves are positioning.
  bool toolChanged = true;
  int lineNumber = 0;
  for (std::string line; std::getline(in, line);) {
    ++lineNumber;
    const std::optional<BlockWords> words = ReadBlock(line, lineNumber);
    if (!words) continue;
    const std::string& block = words->block;
    // G28 goes to the reference point, which is no toolpath position.
    if (words->reference) continue;
    if (words->toolChange) toolChanged = true;
    bool feedWritten = false;
    bool cycleStarts = false;
    for (int code : words->gCodes) {
      if (code >= 0 && code <= 3) {
        motion = code;
      } else if (code == 17 || code == 18 || code == 19) {
        plane = code - 17;
      } else if (code == 80) {
        if (IsCycleCode(motion)) motion = 0;
      } else if (code == 98 || code == 99) {
        retractToStart = code == 98;
      } else if (IsCycleCode(code)) {
        motion = code;
        cycleStarts = true;
      } else if (code == 91) {
        reading.problem = "block " + block + ": G91 (incremental positions), which this check does not follow";
        return reading;
      }
    }
    if (const std::optional<double> f = words->Of('F')) {
      feed = *f;
      feedWritten = true;
    }
    const MachineAxes start = axes;
    bool moves = false, movesZ = false;
    for (const char letter : std::string("XYZAC")) {
      const std::optional<double> value = words->Of(letter);
      if (!value) continue;
      // In a drilling cycle Z is the hole's bottom, not where the tool goes.
      if (letter == 'Z' && IsCycleCode(motion)) {
        cycleBottom = *value;
        continue;
      }
      double* axis = letter == 'X'   ? &axes.x
                     : letter == 'Y' ? &axes.y
                     : letter == 'Z' ? &axes.z
                     : letter == 'A' ? &axes.a
                                     : &axes.c;
      *axis = *value;
      if (written.find(letter) == std::string::npos) written += letter;
      moves = true;
      movesZ = movesZ || letter == 'Z';
    }
    if (IsCycleCode(motion)) {
      if (const std::optional<double> r = words->Of('R')) cycleR = *r;
      if (cycleStarts) cycleStartZ = start.z;
      if (!moves && !cycleStarts) continue;
      if (axes.a != start.a || axes.c != start.c) {
        reading.problem = "block " + block + ": a drilling cycle's hole that turns A or C, which no control makes";
        return reading;
      }
      if (written.size() < 5u) {
        reading.problem = "block " + block + ": a hole before all of X, Y, Z, A and C were written";
        return reading;
      }
      const bool afterToolChange = std::exchange(toolChanged, false);
      // As the control drills: up to R where the tool stands lower, over
      // the hole, down to R, the hole at the cycle's feed, and back.
      MachineAxes at = start;
      bool first = true;
      auto add = [&](double x, double y, double z, bool rapid) {
        at.x = x;
        at.y = y;
        at.z = z;
        reading.positions.push_back({block, rapid, false, afterToolChange && first, at, feed, false});
        first = false;
      };
      if (at.z < cycleR) add(at.x, at.y, cycleR, true);
      const double travel = at.z;
      const bool travels = axes.x != at.x || axes.y != at.y;
      if (travels) add(axes.x, axes.y, travel, true);
      // The hole's R point, also where the tool stood on it already (a way
      // that came down, or rose, to the R plane over the hole).
      if (travel != cycleR || !travels) add(axes.x, axes.y, cycleR, true);
      add(axes.x, axes.y, cycleBottom, false);
      reading.positions.back().feedWritten = feedWritten;
      add(axes.x, axes.y, retractToStart ? std::max(cycleStartZ, cycleR) : cycleR, true);
      axes = at;
      continue;
    }
    // A block that leaves every axis where it stands (a Z written again
    // after a cycle) moves nothing.
    const bool stands = axes.x == start.x && axes.y == start.y && axes.z == start.z && axes.a == start.a &&
                        axes.c == start.c && written.size() == 5u && !toolChanged && motion < 2;
    if (!moves || stands) continue;
    const bool rapid = motion == 0;
    // At the program's start the first rapid may move Z alone: up from
    // wherever the machine stands, before X, Y, A and C.
    const bool startRise = toolChanged && rapid && written == "Z";
    const bool positioning = toolChanged && rapid && (!movesZ || startRise);
    const bool afterToolChange = startRise ? true : std::exchange(toolChanged, false);
    if (!startRise && written.size() < (positioning && written.find('Z') == std::string::npos ? 4u : 5u)) {
      reading.problem = "block " + block + ": a move before all of X, Y, Z, A and C were written";
      return reading;
    }
    NcPosition position{block, rapid, positioning, afterToolChange, axes, feed, feedWritten};
    if (motion == 2 || motion == 3) {
      // The centre's offsets from the start: I J in G17, K I in G18, J K in G19.
      static const char kOffsets[3][2] = {{'I', 'J'}, {'K', 'I'}, {'J', 'K'}};
      static double MachineAxes::*const kAxes[3][2] = {
          {&MachineAxes::x, &MachineAxes::y}, {&MachineAxes::z, &MachineAxes::x}, {&MachineAxes::y, &MachineAxes::z}};
      position.arc = true;
      position.clockwise = motion == 2;
      position.plane = plane;
      for (int k = 0; k < 2; ++k)
        position.centre[k] = start.*kAxes[plane][k] + words->Of(kOffsets[plane][k]).value_or(0.0);
    }
    reading.positions.push_back(position);
  }
  return reading;
}

std::string Describe(const PathPoint& point) {
  if (point.record == 0) return "the machine's initial position " + VectorText(point.pose.tip);
  return "record " + std::to_string(point.record) + " (" + (point.from ? "FROM " : "GOTO ") +
         VectorText(point.pose.tip) + ")";
}

namespace {

// The z axis of a workplane record (28000/2): origin, then the x, y and z axes.
Vector3 WorkplaneZ(const CldataRecord& record) {
  return Normalised({record.Number(12).value_or(0), record.Number(13).value_or(0), record.Number(14).value_or(1)});
}

}  // namespace

namespace {

// The angle from `start` to `end` counter-clockwise about `axis` through
// `centre`, in (0, 2π]: a whole turn where they lie on one line along it.
double SweepAbout(const Vector3& start, const Vector3& end, const Vector3& centre, const Vector3& axis) {
  const Vector3 s = start - centre, e = end - centre;
  const Vector3 u = Normalised(s - Dot(s, axis) * axis);
  const Vector3 v = Cross(axis, u);
  double angle = std::atan2(Dot(e, v), Dot(e, u));
  if (angle < 0) angle += 2 * 3.14159265358979323846;
  return angle < 1e-6 ? 2 * 3.14159265358979323846 : angle;
}

// How far round a CLDATA circle goes from `start` to its `end`: as
// SweepAbout, and a whole turn where a helix (rising a digit of the
// examples' lengths or more) comes back within two digits of its start on
// either side: no CAM means a helical arc of next to no sweep.
double CircleSweep(const Vector3& start, const Vector3& end, const Vector3& centre, const Vector3& axis) {
  const Vector3 d = end - start;
  const double rise = Dot(d, axis);
  if (std::fabs(rise) >= 0.001 && Length(d - rise * axis) < 0.002) return 2 * 3.14159265358979323846;
  return SweepAbout(start, end, centre, axis);
}

}  // namespace

CldataPath ReadCldataPath(const std::vector<CldataRecord>& records) {
  CldataPath path;
  bool multiaxis = false, rapid = false;
  // The motion after a CIRCLE is its end; after a CYCLE its holes.
  enum { kLinear, kCircle, kCycle } mode = kLinear;
  Vector3 circleCentre, circleAxis;
  double circleRadius = 0;
  double holeDepth = 0, holeClearance = 0, holeFeed = 0;
  // A hole top holds for its own toolpath and tool.
  bool holeTopGiven = false;
  double holeTop = 0;
  // The workplane of the last 28000/2 record: a point of three words is the
  // tool tip with the tool along its z axis (3+2).
  Vector3 workplaneZ{0, 0, 1};
  double feed = 0;
  int tool = 0;
  double toolLength = 0, nextToolLength = 0;
  // The last point the CAM gave (a hole's own point, not its R or bottom).
  Vector3 camTip;
  auto add = [&](const CldataRecord& record, std::size_t first, bool withDirection, std::size_t r, bool from) {
    auto word = [&](std::size_t i) { return record.Number(i).value_or(0.0); };
    PathPoint point;
    point.pose.tip = {word(first), word(first + 1), word(first + 2)};
    // Without a tool axis of its own the tool stands along the workplane's z.
    point.pose.direction = withDirection ? Normalised({word(first + 3), word(first + 4), word(first + 5)}) : workplaneZ;
    point.rapid = rapid && !from;
    point.from = from;
    point.record = static_cast<int>(r + 1);
    point.tool = tool;
    point.toolLength = toolLength;
    point.feed = feed;
    camTip = point.pose.tip;
    path.points.push_back(point);
  };
  for (std::size_t r = 0; r < records.size() && path.problem.empty(); ++r) {
    const CldataRecord& record = records[r];
    const std::size_t n = record.words.size();
    const int kind = record.recordClass * 10000 + record.code;
    if (kind == 9000 * 10000 + 2) {
      multiaxis = record.Number(1).value_or(0) != 0;
    } else if (kind == 2000 * 10000 + 5) {
      rapid = true;
    } else if (kind == 2000 * 10000 + 1009) {
      rapid = false;
      feed = record.Number(1).value_or(0);
    } else if (kind == 29000 * 10000 && record.Number(1) == 1 && n >= 2) {
      // Tool type and length, for the next tool change.
      nextToolLength = record.Number(n).value_or(0);
    } else if (kind == 2000 * 10000 + 1055) {
      tool = static_cast<int>(record.Number(1).value_or(0));
      toolLength = nextToolLength;
      holeTopGiven = false;
    } else if (kind == 2000 * 10000 + 1079 && n >= 2 && record.words[1].text.rfind("TOOLPATH", 0) == 0) {
      holeTopGiven = false;
    } else if (record.recordClass == 29000 && n >= 2 && record.Number(1) == 6) {
      holeTopGiven = true;
      holeTop = record.Number(n).value_or(0);
    } else if (kind == 3000 * 10000 + 2 && n >= 7) {
      mode = kCircle;
      circleCentre = {record.Number(n - 6).value_or(0), record.Number(n - 5).value_or(0),
                      record.Number(n - 4).value_or(0)};
      circleAxis = Normalised(
          {record.Number(n - 3).value_or(0), record.Number(n - 2).value_or(0), record.Number(n - 1).value_or(1)});
      circleRadius = record.Number(n).value_or(0);
    } else if (kind == 2000 * 10000 + 1054 && n >= 7) {
      // CYCLE: code, first depth, ..., total depth, unit, feed, ..., clearance.
      mode = kCycle;
      holeDepth = record.Number(n - 4).value_or(0);
      holeFeed = record.Number(n - 2).value_or(0);
      holeClearance = record.Number(n).value_or(0);
    } else if (kind == 28000 * 10000 + 2 && n >= 14) {
      workplaneZ = WorkplaneZ(record);
    } else if (kind == 5000 * 10000 + 3) {
      // A FROM point of three words belongs to its toolpath, whose workplane
      // record may follow it before the first move.
      const Vector3 current = workplaneZ;
      for (std::size_t next = r + 1; next < records.size() && records[next].recordClass != 5000; ++next)
        if (records[next].recordClass == 28000 && records[next].code == 2 && records[next].words.size() >= 14)
          workplaneZ = WorkplaneZ(records[next]);
      add(record, 3, multiaxis && n >= 8, r, true);
      workplaneZ = current;
    } else if (record.recordClass == 5000 && record.code == 5) {
      // The motion and its continuations: points after two words.
      const std::size_t size = multiaxis ? 6 : 3;
      const std::size_t first = path.points.size();
      const Vector3 camStart = camTip;
      for (std::size_t m = r; m < records.size(); ++m) {
        const CldataRecord& motion = records[m];
        if (m > r && !(motion.recordClass == 5000 && motion.code == 6)) break;
        for (std::size_t i = 3; i + size - 1 <= motion.words.size(); i += size) add(motion, i, multiaxis, m, false);
        r = m;
      }
      if (mode == kCircle && path.points.size() > first && first > 0) {
        // Points within the arc are not written: it ends at the last. Their
        // tool axes say how the tool turns along it.
        const PathPoint& start = path.points[first - 1];
        const double sweep = CircleSweep(start.pose.tip, path.points.back().pose.tip, circleCentre, circleAxis);
        std::vector<PathPoint::ToolAlong> tools{{0.0, start.pose.direction}};
        for (std::size_t i = first; i + 1 < path.points.size(); ++i) {
          const double angle = SweepAbout(start.pose.tip, path.points[i].pose.tip, circleCentre, circleAxis);
          if (angle > tools.back().angle && angle < sweep) tools.push_back({angle, path.points[i].pose.direction});
        }
        tools.push_back({sweep, path.points.back().pose.direction});
        path.points.erase(path.points.begin() + static_cast<std::ptrdiff_t>(first), path.points.end() - 1);
        PathPoint& end = path.points.back();
        end.arc = true;
        end.centre = circleCentre;
        end.axis = circleAxis;
        end.radius = circleRadius;
        end.sweep = sweep;
        end.camStart = camStart;
        end.toolsAlong = std::move(tools);
      } else if (mode == kCycle) {
        // Each hole: its R point at rapid, its bottom at the cycle's feed.
        std::vector<PathPoint> holes(path.points.begin() + static_cast<std::ptrdiff_t>(first), path.points.end());
        path.points.resize(first);
        for (const PathPoint& hole : holes) {
          const Vector3& axis = hole.pose.direction;
          const double height = Dot(hole.pose.tip, axis);
          const double top = holeTopGiven ? holeTop : height;
          PathPoint over = hole;
          over.pose.tip = hole.pose.tip + (top + holeClearance - height) * axis;
          over.rapid = true;
          PathPoint bottom = hole;
          bottom.pose.tip = hole.pose.tip + (top - holeDepth - height) * axis;
          bottom.rapid = false;
          bottom.holeBottom = true;
          bottom.feed = holeFeed;
          path.points.push_back(over);
          path.points.push_back(bottom);
        }
      }
      mode = kLinear;
      rapid = false;
    } else if (record.recordClass == 32000 || kind == 3000 * 10000) {
      path.problem = "CLDATA record " + std::to_string(r + 1) + " is a " +
                     (record.recordClass == 32000 ? "motion with surface normals" : "spline") +
                     ", which this check does not follow";
    }
  }
  return path;
}

}  // namespace qvtest
