#include "tests/programs/testing/KinematicsPath.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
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
    if (c == '(')
      ++depth;
    else if (c == ')' && depth > 0)
      --depth;
    else if (depth == 0)
      text += c;
  }
  return text;
}

}  // namespace

NcReading ReadNcPositions(const std::string& nc) {
  NcReading reading;
  std::istringstream in(nc);
  bool rapid = true;
  double feed = 0;
  MachineAxes axes;
  std::string written;  // the axis letters written so far
  bool toolChanged = false;
  int lineNumber = 0;
  for (std::string line; std::getline(in, line);) {
    ++lineNumber;
    std::istringstream words(WithoutComments(line));
    std::vector<std::string> all;
    for (std::string word; words >> word;) all.push_back(word);
    if (all.empty() || all.front() == "%") continue;
    const std::string block = std::toupper(static_cast<unsigned char>(all.front()[0])) == 'N'
                                  ? all.front()
                                  : "line " + std::to_string(lineNumber);
    // G28 goes to the reference point, which is no toolpath position.
    if (std::find(all.begin(), all.end(), "G28") != all.end()) continue;
    bool moves = false, movesZ = false, feedWritten = false;
    if (std::find(all.begin(), all.end(), "M6") != all.end()) toolChanged = true;
    for (const std::string& word : all) {
      const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(word[0])));
      const double value = std::atof(word.c_str() + 1);
      if (letter == 'G') {
        const int code = static_cast<int>(value);
        if (code == 0 || code == 1)
          rapid = code == 0;
        else if (code == 2 || code == 3)
          reading.problem = "block " + block + ": " + word + " is an arc";
        else if (code == 73 || code == 76 || (code >= 81 && code <= 89))
          reading.problem = "block " + block + ": " + word + " is a drilling cycle";
        else if (code == 91)
          reading.problem = "block " + block + ": G91 (incremental positions)";
      } else if (letter == 'F') {
        feed = value;
        feedWritten = true;
      } else if (std::string("XYZAC").find(letter) != std::string::npos) {
        double* axis = letter == 'X'   ? &axes.x
                       : letter == 'Y' ? &axes.y
                       : letter == 'Z' ? &axes.z
                       : letter == 'A' ? &axes.a
                                       : &axes.c;
        *axis = value;
        if (written.find(letter) == std::string::npos) written += letter;
        moves = true;
        movesZ = movesZ || letter == 'Z';
      }
    }
    if (!reading.problem.empty()) {
      reading.problem += ", which this check does not follow";
      return reading;
    }
    if (!moves) continue;
    const bool positioning = toolChanged && rapid && !movesZ;
    const bool afterToolChange = std::exchange(toolChanged, false);
    if (written.size() < (positioning && written.find('Z') == std::string::npos ? 4u : 5u)) {
      reading.problem = "block " + block + ": a move before all of X, Y, Z, A and C were written";
      return reading;
    }
    reading.positions.push_back({block, rapid, positioning, afterToolChange, axes, feed, feedWritten});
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

CldataPath ReadCldataPath(const std::vector<CldataRecord>& records) {
  CldataPath path;
  bool multiaxis = false, rapid = false;
  // The workplane of the last 28000/2 record: a point of three words is the
  // tool tip with the tool along its z axis (3+2).
  Vector3 workplaneZ{0, 0, 1};
  double feed = 0;
  int tool = 0;
  double toolLength = 0, nextToolLength = 0;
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
      for (std::size_t m = r; m < records.size(); ++m) {
        const CldataRecord& motion = records[m];
        if (m > r && !(motion.recordClass == 5000 && motion.code == 6)) break;
        for (std::size_t i = 3; i + size - 1 <= motion.words.size(); i += size) add(motion, i, multiaxis, m, false);
        r = m;
      }
      rapid = false;
    } else if (record.recordClass == 32000 || kind == 3000 * 10000 + 2 || kind == 3000 * 10000 ||
               kind == 2000 * 10000 + 1054) {
      path.problem = "CLDATA record " + std::to_string(r + 1) + " is a " +
                     (record.recordClass == 32000  ? "motion with surface normals"
                      : record.recordClass == 3000 ? (record.code == 2 ? "circle" : "spline")
                                                   : "drilling cycle") +
                     ", which this check does not follow";
    }
  }
  return path;
}

}  // namespace qvtest
