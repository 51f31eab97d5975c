#include "tests/programs/testing/RandomShopJob.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "pathinput/testing/CldataText.h"
#include "tests/programs/testing/RandomDraws.h"

namespace qvtest {

namespace {

using trdtest::A;
using trdtest::F;
using trdtest::I;

constexpr double kPi = 3.14159265358979323846;

struct Point2 {
  double x = 0, y = 0;
};

// A drilling cycle of the example machines: its CLDATA number and whether
// its block writes a peck depth (which it needs) or a dwell.
struct Cycle {
  int number;
  bool pecks;
  bool dwells;
};
const Cycle kCycles[] = {
    {163, false, false},  // G81
    {153, true, false},   // G83
    {288, true, false},   // G73
    {210, false, true},   // G82
    {209, false, false},  // G85
};

// A value as the examples' cycle words write it: three decimals at most,
// one at least ("1.0", "2.5"), 0 alone.
std::string Word(char letter, double value) {
  if (value == 0) return std::string(1, letter) + "0";
  std::string text = std::to_string(std::round(value * 1000) / 1000);
  text.erase(text.find_last_not_of('0') + 1);
  if (text.back() == '.') text += '0';
  return letter + text;
}

class Generator : private RandomDraws {
 public:
  Generator(std::uint64_t seed, int index) : RandomDraws(seed * 1000003u + static_cast<std::uint64_t>(index) + 69) {}

  ShopJob Job() {
    inch_ = Chance(0.25);
    cldata_.Record(9000, 9, {I(inch_ ? 173 : 171), I(0)});
    const int toolpaths = Uniform(3, 6);
    for (int t = 0; t < toolpaths; ++t) Toolpath(t);
    Spindle(false);
    job_.cldata = cldata_.Fini().Text();
    return std::move(job_);
  }

 private:
  // Millimetres on the 0.001 grid, in the job's unit.
  double Length(double mm) const { return inch_ ? mm / 25.4 : std::round(mm * 1000.0) / 1000.0; }
  double Grid(double mm) const { return std::round(mm * 1000.0) / 1000.0; }
  // Millimetres as they are, in the job's unit.
  double Exact(double mm) const { return inch_ ? mm / 25.4 : mm; }

  void Goto(double x, double y, double z) {
    cldata_.Goto({Length(x), Length(y), Length(z)});
    moved_ = true;
  }
  void Rapid() { cldata_.Record(2000, 5, {}); }
  void Spindle(bool on) {
    spindleOn_ = on;
    if (on) cldata_.Record(2000, 1031, {F(1200), I(0), I(60), I(0), I(0), I(0), F(1), I(0), I(0)});
    else
      cldata_.Record(2000, 1031, {I(0)});
  }
  void Data(int minor, const char* name, double value) { cldata_.Record(29000, 0, {I(minor), A(name), F(value)}); }

  void ToolChange() {
    ++tool_;
    const int kind = Uniform(0, 3);
    if (kind > 0) Data(1, "FLAT", Length(kind == 1 ? 60.0 : kind == 2 ? 100.0 : 130.0));
    const double diameter = Pick({5.0, 8.0, 10.0});
    cldata_.Record(2000, 1055,
                   {F(tool_), I(0), F(0), I(0), F(Length(diameter)), I(0), F(Length(diameter / 2)), F(0), I(0),
                    A("TOOL " + std::to_string(tool_))});
    // Some CAM systems write the spindle only when it changes: the new tool
    // runs at the speed in force.
    if (!spindleOn_ || Chance(0.6)) Spindle(true);
    moved_ = false;
  }

  // Up from where the toolpath ended, at rapid, as a CAM system retracts.
  void Retract() {
    Rapid();
    Goto(at_.x, at_.y, Pick({20.0, 40.0, 60.0}));
  }

  void Toolpath(int index) {
    // Now and then the program starts with the tool the machine holds: no
    // tool change before its first move.
    const bool toolChange = index == 0 ? Chance(0.8) : Chance(0.5);
    if (toolChange) ToolChange();
    // The CAM starts the spindle of the tool the machine holds.
    else if (!spindleOn_)
      Spindle(true);
    const std::string name = "OP" + std::to_string(index + 1);
    cldata_.Directive("TOOLPATH " + name);
    const Point2 start{Grid(Real(0, 200)), Grid(Real(0, 150))};
    // A tall part: after the tool change the CAM starts the tool at a FROM
    // high over the first point and cuts down onto the part at feed.
    if (toolChange && Chance(0.3)) {
      TallMilling(start);
      Retract();
      return;
    }
    // A FROM point of a later toolpath, where the last move left the tool
    // elsewhere (or, after a tool change, where the changer left it).
    if (index > 0 && Chance(0.4)) {
      cldata_.Record(5000, 3, {I(0), I(0), F(Length(start.x)), F(Length(start.y)), F(Length(Pick({60.0, 100.0})))});
    }
    if (Chance(0.5)) Drilling(name, start, toolChange);
    else
      Milling(start);
    Retract();
  }

  void Drilling(const std::string& name, Point2 first, bool toolChange) {
    const Cycle cycle = kCycles[Uniform(0, 4)];
    // Retract mode: none (G98), partial (G99) or full (G98).
    const int retract = Uniform(0, 2);
    if (retract > 0) Data(27, "RETRACT", retract == 1 ? 0 : 1);
    std::vector<std::string> words = {retract == 1 ? "G99" : "G98"};
    if (cycle.pecks || Chance(0.3)) {
      const double peck = Pick({1.0, 1.5, 2.0, 2.5, 3.0});
      Data(23, "PECK", Length(peck));
      if (cycle.pecks) words.push_back(Word('Q', peck));
    }
    if (cycle.dwells || Chance(0.3)) {
      const bool given = Chance(0.6);
      const double dwell = given ? Pick({0.5, 1.0, 1.5}) : 0.0;
      if (given) Data(5, "DWELL", dwell);
      if (cycle.dwells) words.push_back(Word('P', dwell));
    }
    // Without a hole top each hole is its own top, at one of three heights.
    const bool holeTop = Chance(0.3);
    const double top = Pick({-3.0, 0.0, 4.0});
    if (holeTop) Data(6, "HOLETOP", Length(top));
    // Straight into the cycle, or down to a point of the toolpath's own
    // over the first hole.
    if (!(toolChange && Chance(0.5)) && Chance(0.6)) {
      Rapid();
      Goto(first.x, first.y, Pick({20.0, 40.0, 60.0}));
    }
    // A feed for the cuts after the cycle, given before it.
    const bool millsAfter = Chance(0.4);
    const double feed = Pick({300.0, 500.0, 800.0});
    if (millsAfter) cldata_.Record(2000, 1009, {F(Length(feed)), I(315)});
    Point2 hole = first;
    // One cycle, or two straight after each other over holes at other
    // heights (bosses, steps, pockets).
    const int cycles = Chance(0.4) ? 2 : 1;
    // Now and then the second cycle's holes stand on a tall boss, their R
    // planes above the clearance height.
    const bool tallBoss = cycles == 2 && !holeTop && Chance(0.3);
    for (int c = 0; c < cycles; ++c) Holes(cycle, holeTop, top, hole, c == 1 && tallBoss ? 70.0 : 0.0);
    if (millsAfter) {
      // The same feed again, or none: the cut after the cycle runs at it.
      if (Chance(0.5)) cldata_.Record(2000, 1009, {F(Length(feed)), I(315)});
      Rapid();
      Goto(at_.x, at_.y, 5);
      Goto(at_.x, at_.y, -1);
      at_ = {Grid(std::clamp(at_.x + Real(-40, 40), 0.0, 200.0)), Grid(std::clamp(at_.y + Real(-40, 40), 0.0, 150.0))};
      Goto(at_.x, at_.y, -1);
    }
    // Metric jobs: the peck and dwell words as written (inch ones are
    // converted, their words not compared).
    if (inch_) words.resize(1);
    job_.cycleWords[name] = words;
  }

  // The holes of one CYCLE record, from `hole` on, `lift` higher than the
  // toolpath's; `hole` is left where the next hole would go.
  void Holes(const Cycle& cycle, bool holeTop, double top, Point2& hole, double lift) {
    const double depth = Pick({5.0, 8.0, 12.0});
    const double clearance = Pick({1.0, 2.0, 3.0});
    // The feed a minute (MMPM, IPM) or a revolution (MMPR, IPR), which runs
    // at the spindle speed in force.
    const bool perRevolution = Chance(0.5);
    const int unit = perRevolution ? (inch_ ? 74 : 316) : (inch_ ? 73 : 315);
    const double feed = perRevolution ? Exact(Pick({0.05, 0.08, 0.12})) : Length(100);
    cldata_.Record(2000, 1054,
                   {I(cycle.number), F(Length(depth)), F(Length(depth)), F(unit), F(feed), F(0), F(Length(clearance))});
    std::vector<double> points;
    const int holes = Uniform(2, 4);
    for (int h = 0; h < holes; ++h) {
      const double z = holeTop ? top + Pick({0.0, 2.0}) : Pick({-5.0, 0.0, 5.0}) + lift;
      for (double v : {hole.x, hole.y, z}) points.push_back(Length(v));
      at_ = hole;
      // Each hole elsewhere (a CAM drills no hole twice over).
      const Point2 last = hole;
      do {
        hole = {Grid(std::clamp(last.x + Real(-60, 60), 0.0, 200.0)),
                Grid(std::clamp(last.y + Real(-40, 40), 0.0, 150.0))};
      } while (std::hypot(hole.x - last.x, hole.y - last.y) < 5);
    }
    std::vector<std::string> record = {I(0), I(0)};
    for (double v : points) record.push_back(F(v));
    cldata_.RecordWords(5000, 5, record);
    moved_ = true;
  }

  void TallMilling(Point2 start) {
    const double from = Pick({60.0, 80.0, 120.0});
    cldata_.Record(5000, 3, {I(0), I(0), F(Length(start.x)), F(Length(start.y)), F(Length(from))});
    cldata_.Record(2000, 1009, {F(Length(Pick({300.0, 500.0, 800.0}))), I(315)});
    const double z = from - Pick({10.0, 15.0});
    Goto(start.x, start.y, z);
    at_ = start;
    at_ = {Grid(std::clamp(at_.x + Real(-50, 50), 0.0, 200.0)), Grid(std::clamp(at_.y + Real(-50, 50), 0.0, 150.0))};
    Goto(at_.x, at_.y, z);
  }

  void Milling(Point2 start) {
    Rapid();
    Goto(start.x, start.y, 5);
    cldata_.Record(2000, 1009, {F(Length(Pick({300.0, 500.0, 800.0}))), I(315)});
    const double z = -2;
    Goto(start.x, start.y, z);
    at_ = start;
    const int elements = Uniform(1, 4);
    for (int e = 0; e < elements; ++e) {
      if (Chance(0.3)) {
        at_ = {Grid(std::clamp(at_.x + Real(-50, 50), 0.0, 200.0)),
               Grid(std::clamp(at_.y + Real(-50, 50), 0.0, 150.0))};
        Goto(at_.x, at_.y, z);
      } else {
        Arc(z);
      }
    }
  }

  // An arc in the XY plane from where the tool stands, either way round:
  // of small radius, or of a radius near or past the control's limit over a
  // chord of 50 to 200 mm, heading for the middle of the part.
  void Arc(double z) {
    const int kind = Uniform(0, 2);
    const double radius = kind == 0 ? Real(10, 30) : kind == 1 ? Real(4900, 4999) : Real(5050, 6500);
    const double sweep = kind == 0 ? Real(0.5, 2.5) : 2 * std::asin(Real(50, 200) / (2 * radius));
    const bool clockwise = Chance(0.5);
    const double heading = std::atan2(75 - at_.y, 100 - at_.x);
    const double startAngle = heading + (clockwise ? kPi / 2 : -kPi / 2);
    const Point2 centre{Grid(at_.x - radius * std::cos(startAngle)), Grid(at_.y - radius * std::sin(startAngle))};
    const double from = std::atan2(at_.y - centre.y, at_.x - centre.x);
    const double to = from + (clockwise ? -sweep : sweep);
    const double startRadius = std::hypot(at_.x - centre.x, at_.y - centre.y);
    const Point2 end{Grid(centre.x + startRadius * std::cos(to)), Grid(centre.y + startRadius * std::sin(to))};
    // The CAM's radius: the start's and the end's, each within the grid.
    const double r = (startRadius + std::hypot(end.x - centre.x, end.y - centre.y)) / 2;
    cldata_.Record(3000, 2,
                   {I(0), I(0), I(0), I(0), I(0), F(Length(centre.x)), F(Length(centre.y)), F(Length(z)), F(0), F(0),
                    F(clockwise ? -1 : 1), F(Exact(r))});
    at_ = end;
    Goto(end.x, end.y, z);
  }

  trdtest::CldataText cldata_;
  ShopJob job_;
  bool inch_ = false;
  bool moved_ = false;
  bool spindleOn_ = false;
  int tool_ = 0;
  Point2 at_;
};

}  // namespace

ShopJob RandomShopJob(std::uint64_t seed, int index) { return Generator(seed, index).Job(); }

}  // namespace qvtest
