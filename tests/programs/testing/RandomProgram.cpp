#include "tests/programs/testing/RandomProgram.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <random>
#include <vector>

#include "pathinput/testing/CldataText.h"
#include "tests/programs/testing/ExampleMachineKinematics.h"
#include "tests/programs/testing/RandomDraws.h"

namespace qvtest {

namespace {

using trdtest::A;
using trdtest::F;
using trdtest::I;

// A tool axis `tilt` degrees off vertical, leaning towards `azimuth`.
Vector3 Axis(double tilt, double azimuth) {
  return {std::sin(tilt * kDegree) * std::cos(azimuth * kDegree),
          std::sin(tilt * kDegree) * std::sin(azimuth * kDegree), std::cos(tilt * kDegree)};
}

// A workplane: its origin and axes in the part's coordinates.
struct Workplane {
  Vector3 origin;
  Vector3 x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};

  Vector3 ToPart(const Vector3& local) const { return origin + local.x * x + local.y * y + local.z * z; }
  Vector3 ToLocal(const Vector3& part) const {
    const Vector3 d = part - origin;
    return {Dot(d, x), Dot(d, y), Dot(d, z)};
  }
};

class Generator : private RandomDraws {
 public:
  Generator(std::uint64_t seed, int index)
      : RandomDraws(seed * 1000003u + static_cast<std::uint64_t>(index)), programIndex_(index) {}

  std::string Program() {
    cldata_.Record(9000, 9, {I(171), I(0)});
    // Positional work as many CAM systems write it: no MULTAX record at all,
    // or only its OFF.
    neverMultiaxis_ = Chance(0.25);
    if (neverMultiaxis_ && Chance(0.3)) cldata_.Record(9000, 2, {I(0)});
    const int toolpaths = Uniform(3, 5);
    for (int t = 0; t < toolpaths; ++t) Toolpath(t);
    if (multiaxis_ && Chance(0.5)) Multiaxis(false);
    return cldata_.Fini().Text();
  }

 private:
  // A coordinate on the 0.001 grid, as a CAM system writes them.
  double Grid(double value) { return std::round(value * 1000.0) / 1000.0; }

  void Multiaxis(bool on) {
    cldata_.Record(9000, 2, {I(on ? 1 : 0)});
    multiaxis_ = on;
    multiaxisUsed_ = multiaxisUsed_ || on;
  }

  void ToolChange() {
    ++tool_;
    // No tool record (the length unknown), a length of 0, or a real one.
    const int kind = Uniform(0, 4);
    if (kind > 0) {
      const double length = kind == 1 ? 0.0 : kind == 2 ? 30.0 : kind == 3 ? 80.0 : 150.0;
      cldata_.Record(29000, 0, {I(1), A("FLAT"), F(length)});
    }
    const double diameter = Pick({6.0, 10.0, 12.0});
    cldata_.Record(2000, 1055,
                   {F(tool_), I(0), F(0), I(0), F(diameter), I(0), F(diameter / 2), F(0), I(0),
                    A("ENDMILL D" + std::to_string(static_cast<int>(diameter)))});
  }

  void WorkplaneRecord(const Workplane& w) {
    std::vector<std::string> words = {I(0), I(0)};
    for (const Vector3& v : {w.origin, w.x, w.y, w.z})
      for (double value : {v.x, v.y, v.z}) words.push_back(F(value));
    for (int i = 0; i < 3; ++i) words.push_back(I(0));
    cldata_.RecordWords(28000, 2, words);
  }

  // A tilted workplane for 3+2: its z axis up to 50 degrees off vertical,
  // its x axis level, its origin on the part or beside it.
  Workplane Tilted(bool levelToo = true) {
    Workplane w;
    w.z = Axis(levelToo && Chance(0.15) ? 0.0 : Real(5, 50), Real(-180, 180));
    const Vector3 level = std::fabs(w.z.z) > 0.9999 ? Vector3{1, 0, 0} : Normalised(Cross({0, 0, 1}, w.z));
    w.x = level;
    // Now and then the x axis turned about z: the workplane's xz and yz
    // planes then lie in no plane of the machine once the table has turned.
    if (Chance(0.3)) {
      const double spin = Real(-90, 90) * kDegree;
      w.x = std::cos(spin) * level + std::sin(spin) * Cross(w.z, level);
    }
    w.y = Cross(w.z, w.x);
    if (Chance(0.5)) w.origin = {Grid(Real(-30, 30)), Grid(Real(-30, 30)), Grid(Real(0, 20))};
    return w;
  }

  void Point(int code, const Vector3& tip, const Vector3* axis) {
    std::vector<std::string> words = {I(0), I(0), F(tip.x), F(tip.y), F(tip.z)};
    if (axis)
      for (double value : {axis->x, axis->y, axis->z}) words.push_back(F(value));
    cldata_.RecordWords(5000, code, words);
  }
  void Feed() { cldata_.Record(2000, 1009, {F(Pick({300.0, 500.0, 800.0, 1000.0, 1200.0})), I(315)}); }
  void Rapid() { cldata_.Record(2000, 5, {}); }

  // How a 3+2 toolpath's first move is started: a tool change before it
  // or none (the program's start), a FROM or none, and the move: a cut at
  // feed, a RAPID, an arc from a FROM at its start, or a drilling cycle.
  enum FirstMove { kFeedFirst, kRapidFirst, kArcFirst, kHolesFirst };
  struct FirstCut {
    bool tool, from;
    FirstMove move;
  };

  // The first two toolpaths of half the programs are 3+2 work started in
  // each of these ways in turn, by the program's index: the way onto the
  // first move is the post's own, and a cut the CAM does not turn in may not
  // turn the table.
  std::optional<FirstCut> ForcedFirstCut(int toolpath) const {
    if (toolpath > 1) return std::nullopt;
    const int variant = (programIndex_ + 5 * toolpath) % 32;
    if (variant >= 16) return std::nullopt;
    return FirstCut{(variant & 1) != 0, (variant & 2) != 0, static_cast<FirstMove>((variant >> 2) & 3)};
  }

  void Toolpath(int index) {
    const std::optional<FirstCut> forced = ForcedFirstCut(index);
    // 3+2 toolpaths before the first MULTAX on, after it, and in programs
    // that never turn it on.
    const bool fiveAxis = !forced && !neverMultiaxis_ && Chance(0.6);
    // The records that start a toolpath, in an order of their own.
    enum Start { kTool, kDirective, kWorkplane, kFrom, kSwitch };
    std::vector<Start> start;
    if (forced ? forced->tool : index == 0 ? Chance(0.85) : Chance(0.5)) start.push_back(kTool);
    if (Chance(0.7)) start.push_back(kDirective);
    if (!fiveAxis || Chance(0.4)) start.push_back(kWorkplane);
    // An arc first brings a FROM at its start of its own.
    if (forced ? forced->from && forced->move != kArcFirst : Chance(0.6)) start.push_back(kFrom);
    std::shuffle(start.begin(), start.end(), Engine());
    // The multi-axis switch comes before a FROM, whose words it decides; now
    // and then a continuous toolpath's FROM comes first, in three words
    // where multi-axis work is off (the tool along its workplane's z).
    const auto from = std::find(start.begin(), start.end(), kFrom);
    if (from == start.end()) {
      start.insert(start.begin() + Uniform(0, static_cast<int>(start.size())), kSwitch);
    } else if (fiveAxis && Chance(0.3)) {
      const int after = static_cast<int>(from - start.begin()) + 1;
      start.insert(start.begin() + Uniform(after, static_cast<int>(start.size())), kSwitch);
    } else {
      start.insert(from, kSwitch);
    }

    const Workplane workplane = fiveAxis ? Workplane{} : Tilted(!forced);
    fiveAxis_ = fiveAxis;
    workplane_ = workplane;
    for (Start s : start) {
      if (s == kTool) ToolChange();
      if (s == kDirective) cldata_.Record(2000, 1079, {I(0), A("TOOLPATH " + std::to_string(index + 1))});
      if (s == kWorkplane) WorkplaneRecord(workplane);
      if (s == kSwitch && multiaxis_ != fiveAxis) Multiaxis(fiveAxis);
      if (s == kFrom) FromPoint();
    }
    if (fiveAxis) FiveAxisMoves();
    else
      ThreePlusTwoMoves(forced ? std::optional<FirstMove>(forced->move) : std::nullopt);
  }

  void FromPoint() {
    const Vector3 tip{Grid(Real(-80, 80)), Grid(Real(-80, 80)), Grid(Real(100, 200))};
    if (multiaxis_) {
      const Vector3 axis = Chance(0.5) ? Vector3{0, 0, 1} : Axis(Real(0, 30), Real(-180, 180));
      Point(3, tip, &axis);
    } else {
      Point(3, tip, nullptr);
    }
  }

  // Holes along the tool axis of the cut before (HOLETOP a height along
  // it), now and then a further hole along an axis of its own.
  void FiveAxisHoles(const Vector3& tip, const Vector3& axis) {
    Rapid();
    Point(5, tip + 40.0 * axis, &axis);
    const double top = Grid(Dot(tip, axis) + Real(-3, 0));
    const bool holeTop = Chance(0.7);
    if (holeTop) HoleTop(top);
    Cycle();
    std::vector<std::string> words = {I(0), I(0)};
    const int holes = Uniform(1, 3);
    const Vector3 across = Normalised(Cross(axis, std::fabs(axis.z) > 0.9 ? Vector3{1, 0, 0} : Vector3{0, 0, 1}));
    for (int h = 0; h < holes; ++h) {
      const Vector3 hole = tip + (12.0 * h) * across + (top - Dot(tip, axis) + Real(0, 3)) * axis;
      for (double value : {hole.x, hole.y, hole.z, axis.x, axis.y, axis.z}) words.push_back(F(value));
    }
    cldata_.RecordWords(5000, 5, words);
    Vector3 last = tip + (12.0 * (holes - 1)) * across, lastAxis = axis;
    // A hole along an axis of its own (its point its top: a hole top of
    // the toolpath is a height along the other holes' axis).
    if (!holeTop && Chance(0.5)) {
      const Vector3 other = Axis(Real(0, 40), Real(-180, 180));
      Cycle();
      last = tip + 25.0 * across;
      lastAxis = other;
      Point(5, last, &other);
    }
    // Away from the holes at rapid, as a CAM system leaves a cycle.
    Rapid();
    const Vector3 away = last + 40.0 * lastAxis;
    Point(5, away, &lastAxis);
  }

  void HoleTop(double top) { cldata_.Record(29000, 0, {I(6), A("HOLETOP"), F(top)}); }
  // A G81 cycle: depth, feed, clearance.
  void Cycle() {
    const double depth = Grid(Real(2, 8));
    cldata_.Record(2000, 1054,
                   {I(163), F(depth), F(depth), F(315), F(Pick({100.0, 150.0, 200.0})), F(0), F(Grid(Real(1, 4)))});
  }

  // Continuous 5-axis: the tip wanders over the part while the tool tilts
  // and turns; sometimes the azimuth winds on in one sense past a whole turn.
  void FiveAxisMoves() {
    const bool winding = Chance(0.25);
    double tilt = Pick({0.0, 0.8, Real(5, 60)});
    double azimuth = Real(-180, 180);
    Vector3 tip{Grid(Real(-50, 50)), Grid(Real(-50, 50)), Grid(Real(10, 60))};
    if (Chance(0.5)) {
      // A rapid to above the first point, then the cut down to it.
      Rapid();
      const Vector3 axis = Axis(tilt, azimuth);
      Point(5, tip + 30.0 * axis, &axis);
      Feed();
    } else {
      Feed();
    }
    const int moves = winding ? Uniform(8, 14) : Uniform(3, 8);
    const double sense = Chance(0.5) ? 1 : -1;
    for (int m = 0; m < moves; ++m) {
      const Vector3 axis = Axis(tilt, azimuth);
      Point(5, tip, &axis);
      if (Chance(0.2)) tip = FiveAxisArc(tip, tilt, azimuth);
      tip = {Grid(std::clamp(tip.x + Real(-25, 25), -60.0, 60.0)), Grid(std::clamp(tip.y + Real(-25, 25), -60.0, 60.0)),
             Grid(std::clamp(tip.z + Real(-10, 10), 0.0, 60.0))};
      if (winding) {
        tilt = std::clamp(tilt + Real(-5, 5), 15.0, 50.0);
        azimuth += sense * Real(40, 80);
      } else if (Chance(0.3)) {
        tilt = Pick({0.0, 0.8, Real(5, 60)});
        azimuth = Real(-180, 180);
      } else {
        tilt = std::clamp(tilt + Real(-15, 15), 0.0, 60.0);
        azimuth += Real(-45, 45);
      }
    }
    if (Chance(0.5)) {
      // Away along the tool at rapid.
      Rapid();
      const Vector3 axis = Axis(tilt, azimuth);
      Point(5, tip + 50.0 * axis, &axis);
    }
    if (Chance(0.2)) FiveAxisHoles(tip, Axis(tilt, azimuth));
  }

  // 3+2: points of three words in the workplane, the tool along its z axis;
  // cuts, arcs (a quarter, a half, a full circle, a helix turn) and now and
  // then a new workplane after the first move, or holes.
  // `first`: the toolpath's first move, as its forced start asks.
  void ThreePlusTwoMoves(std::optional<FirstMove> first) {
    Vector3 local{Grid(Real(-30, 30)), Grid(Real(-30, 30)), Grid(Real(0, 20))};
    if (first == kHolesFirst) return ThreePlusTwoHoles(local, false);
    if (!first && Chance(0.25)) return ThreePlusTwoHoles(local, true);
    if (first ? *first == kRapidFirst : Chance(0.5)) {
      Rapid();
      WorkplanePoint({local.x, local.y, local.z + 30});
    }
    if (first == kArcFirst) {
      // An arc in the workplane's xy plane from the FROM at its start, its
      // end clearly not at its start: a quarter, a half, or a helix.
      local = {Grid(local.x), Grid(local.y), Grid(local.z)};
      Point(3, WorkplanePart(local, true), nullptr);
      Feed();
      const double sweep = (Chance(0.5) ? 1 : -1) * Pick({90.0, 180.0, 270.0}) * kDegree;
      const double rise = Chance(0.3) ? -Grid(Real(1, 3)) : 0.0;
      local = ArcAbout(local, {0, 0, 1}, Grid(Real(4, 15)), sweep, rise);
    } else {
      Feed();
    }
    const int moves = Uniform(3, 7);
    for (int m = 0; m < moves; ++m) {
      local = WorkplanePoint(local);
      if (m == 0 && Chance(0.15)) {
        // A workplane record after the toolpath's first move: the cuts
        // after it go along its axis.
        workplane_ = Tilted();
        WorkplaneRecord(workplane_);
        local = workplane_.ToLocal(WorkplanePart(local, true));
        WorkplanePoint({local.x, local.y, local.z + 30});
        continue;
      }
      if (Chance(0.3)) {
        local = Arc(local);
        continue;
      }
      local = {Grid(std::clamp(local.x + Real(-25, 25), -40.0, 40.0)),
               Grid(std::clamp(local.y + Real(-25, 25), -40.0, 40.0)),
               Grid(std::clamp(local.z + Real(-5, 5), 0.0, 20.0))};
    }
    if (Chance(0.5)) {
      Rapid();
      WorkplanePoint({local.x, local.y, local.z + 50});
    }
  }

  // A plane's two axes, from its normal.
  static void PlaneAxes(const Vector3& normal, Vector3& first, Vector3& second) {
    first = Normalised(Cross(normal, std::fabs(normal.z) < 0.9 ? Vector3{0, 0, 1} : Vector3{0, 1, 0}));
    second = Cross(normal, first);
  }

  // The points of a circle about `centre` in the plane of the unit `normal`
  // from the angle `from` over `sweep` (radians, counter-clockwise about the
  // normal for a positive sweep), rising `rise` along the normal: the end,
  // and before it, for a fine CAM, points every few degrees.
  std::vector<Vector3> ArcPoints(const Vector3& centre, const Vector3& normal, double radius, double from, double sweep,
                                 double rise, bool fine) {
    Vector3 first, second;
    PlaneAxes(normal, first, second);
    const auto at = [&](double share) {
      const double angle = from + share * sweep;
      return centre + radius * std::cos(angle) * first + radius * std::sin(angle) * second + (share * rise) * normal;
    };
    std::vector<Vector3> points;
    const int steps = fine ? std::max(2, static_cast<int>(std::fabs(sweep) / (Real(8, 30) * kDegree))) : 1;
    for (int k = 1; k <= steps; ++k) points.push_back(at(static_cast<double>(k) / steps));
    return points;
  }

  // A quarter, a half, a full circle or a helix of up to a whole turn, one
  // way or the other: the sweep, and the helix's fall.
  void ArcShape(double& sweep, double& rise) {
    const int kind = Uniform(0, 3);
    // A helix of a whole turn ends beside its start by the grid's rounding,
    // short of it or past: a whole turn all the same.
    sweep = (kind == 0 ? 90.0 : kind == 1 ? 180.0 : kind == 2 ? 360.0 : Pick({90.0, 180.0, 270.0, 360.0})) * kDegree;
    if (Chance(0.5)) sweep = -sweep;
    rise = kind == 3 ? -Grid(Real(1, 3)) : 0.0;
  }

  void CircleRecord(const Vector3& centre, const Vector3& axis, double radius) {
    cldata_.Record(3000, 2,
                   {I(0), I(0), I(0), I(0), I(0), F(centre.x), F(centre.y), F(centre.z), F(axis.x), F(axis.y),
                    F(axis.z), F(radius)});
  }

  // A CIRCLE from `start` (in the workplane) and the point it ends at, or
  // the points every few degrees to it in one record; the end, where the
  // next cut starts. Mostly in the workplane's xy plane, now and then in its
  // xz or yz plane or about an oblique axis, and now and then a short arc of
  // a radius past the control's limit (5000 mm): the last two lie in no
  // plane of the machine, or past its arcs, and go out as chords.
  Vector3 Arc(const Vector3& start) {
    Vector3 normal{0, 0, 1};
    const int plane = Uniform(0, 9);
    if (plane == 7) normal = Chance(0.5) ? Vector3{0, 1, 0} : Vector3{1, 0, 0};
    if (plane == 8) normal = Normalised({Real(-1, 1), Real(-1, 1), Real(0.3, 1)});
    double radius = Grid(Real(4, 15)), sweep = 0, rise = 0;
    if (plane == 9) {
      radius = Grid(Real(5200, 8000));
      sweep = (Chance(0.5) ? 1 : -1) * Real(30, 80) / radius;
    } else {
      ArcShape(sweep, rise);
    }
    return ArcAbout(start, normal, radius, sweep, rise);
  }

  // The CIRCLE and its points from `start` (in the workplane) about the
  // workplane direction `normal`; the end, in the workplane.
  Vector3 ArcAbout(const Vector3& start, const Vector3& normal, double radius, double sweep, double rise) {
    Vector3 centre;
    const std::vector<Vector3> points = ArcFrom(start, normal, radius, sweep, rise, centre);
    const Vector3 axis =
        (sweep > 0 ? 1.0 : -1.0) * (normal.x * workplane_.x + normal.y * workplane_.y + normal.z * workplane_.z);
    CircleRecord(WorkplanePart(centre, false), axis, radius);
    std::vector<std::string> words = {I(0), I(0)};
    Vector3 end;
    for (const Vector3& local : points) {
      const Vector3 tip = WorkplanePart(local, true);
      for (double value : {tip.x, tip.y, tip.z}) words.push_back(F(value));
      end = kWorkplanePoints ? tip : workplane_.ToLocal(tip);
    }
    cldata_.RecordWords(5000, 5, words);
    return end;
  }

  // The CAM's points of an arc from `start` about `normal`, at a drawn
  // angle of its circle, and its `centre`; a whole turn ends exactly on its
  // start, or a helix's fall straight under it.
  std::vector<Vector3> ArcFrom(const Vector3& start, const Vector3& normal, double radius, double sweep, double rise,
                               Vector3& centre) {
    const double from = Real(-180, 180) * kDegree;
    Vector3 first, second;
    PlaneAxes(normal, first, second);
    centre = start - radius * std::cos(from) * first - radius * std::sin(from) * second;
    std::vector<Vector3> points = ArcPoints(centre, normal, radius, from, sweep, rise, Chance(0.3));
    if (std::fabs(std::fabs(sweep) - 360 * kDegree) < 1e-9) points.back() = start + rise * normal;
    return points;
  }

  // A CIRCLE in continuous 5-axis work from `tip`, the tool along the axis
  // of `tilt` and `azimuth`: about that axis, or about an axis of its own
  // (in no plane of the machine); the tool along one axis all the way, or
  // (clear of the upright, where the machine turns C its own way) turning
  // to another along the arc: in proportion at each of the CAM's points,
  // kept over the first points and turned over the rest, or turned over
  // the first and kept. `tilt` and `azimuth` become the end's; the end.
  Vector3 FiveAxisArc(const Vector3& tip, double& tilt, double& azimuth) {
    const Vector3 axis = Axis(tilt, azimuth);
    const Vector3 normal = Chance(0.5) ? axis : Normalised({Real(-1, 1), Real(-1, 1), Real(0.3, 1)});
    const double radius = Grid(Real(4, 15));
    double sweep = 0, rise = 0;
    ArcShape(sweep, rise);
    Vector3 centre;
    const std::vector<Vector3> points = ArcFrom(tip, normal, radius, sweep, rise, centre);
    CircleRecord(centre, (sweep > 0 ? 1.0 : -1.0) * normal, radius);
    const double startTilt = tilt, startAzimuth = azimuth;
    enum { kKept, kInProportion, kKeptThenTurned, kTurnedThenKept } turn = kKept;
    if (tilt >= 15 && Chance(0.6)) {
      turn = Pick({kInProportion, kInProportion, kKeptThenTurned, kTurnedThenKept});
      tilt = std::clamp(tilt + Pick({-1.0, 1.0}) * Real(2, 15), 15.0, 60.0);
      azimuth += Real(-30, 30);
    }
    const int count = static_cast<int>(points.size());
    const int turnFrom = turn == kKeptThenTurned ? count / 2 : 0;
    const int turnTo = turn == kTurnedThenKept ? std::max(1, count / 2) : count;
    std::vector<std::string> words = {I(0), I(0)};
    Vector3 end;
    for (int k = 1; k <= count; ++k) {
      const Vector3& point = points[static_cast<std::size_t>(k - 1)];
      end = {Grid(point.x), Grid(point.y), Grid(point.z)};
      const double share =
          turn == kKept ? 0.0 : std::clamp(static_cast<double>(k - turnFrom) / (turnTo - turnFrom), 0.0, 1.0);
      const Vector3 toolAxis =
          Axis(startTilt + share * (tilt - startTilt), startAzimuth + share * (azimuth - startAzimuth));
      for (double value : {end.x, end.y, end.z, toolAxis.x, toolAxis.y, toolAxis.z}) words.push_back(F(value));
    }
    cldata_.RecordWords(5000, 5, words);
    return end;
  }

  // Holes in the workplane: a hole top (a height along its z axis) or none,
  // a G81 cycle and two to four holes in one record, their points on or
  // above the top.
  // `approach`: down to a point of the CAM's over the holes first, else
  // straight into the cycle.
  void ThreePlusTwoHoles(Vector3 local, bool approach) {
    if (approach) {
      Rapid();
      WorkplanePoint({local.x, local.y, local.z + 30});
    }
    const bool top = Chance(0.7);
    const double height = Grid(Real(-5, 5));
    if (top) HoleTop(height + Dot(workplane_.origin, workplane_.z));
    Cycle();
    std::vector<std::string> words = {I(0), I(0)};
    const int holes = Uniform(2, 4);
    // Holes 10 mm apart along x, in a row somewhere on the workplane.
    const double x0 = Grid(Real(-40, 40 - 10.0 * holes)), y0 = Grid(Real(-40, 40));
    for (int h = 0; h < holes; ++h) {
      local = {x0 + 10.0 * h + Grid(Real(0, 5)), y0, top ? height + Grid(Real(0, 3)) : Grid(Real(-5, 5))};
      const Vector3 tip = WorkplanePart(local, true);
      for (double value : {tip.x, tip.y, tip.z}) words.push_back(F(value));
    }
    cldata_.RecordWords(5000, 5, words);
    Rapid();
    WorkplanePoint({local.x, local.y, local.z + 40});
  }

  // A workplane point in the part's coordinates, on the CAM's grid when
  // `grid`.
  Vector3 WorkplanePart(const Vector3& local, bool grid) {
    const Vector3 tip = kWorkplanePoints ? local : workplane_.ToPart(local);
    return grid ? Vector3{Grid(tip.x), Grid(tip.y), Grid(tip.z)} : tip;
  }

  // Writes the point; returns it as written, in the workplane.
  Vector3 WorkplanePoint(const Vector3& local) {
    const Vector3 tip = WorkplanePart(local, true);
    Point(5, tip, nullptr);
    return kWorkplanePoints ? tip : workplane_.ToLocal(tip);
  }

  // Whether 3+2 points are written in the workplane's coordinates.
  static constexpr bool kWorkplanePoints = false;

  trdtest::CldataText cldata_;
  bool multiaxis_ = false;
  bool multiaxisUsed_ = false;
  bool neverMultiaxis_ = false;
  bool fiveAxis_ = true;
  Workplane workplane_;
  int tool_ = 0;
  int programIndex_ = 0;
};

}  // namespace

std::string RandomProgramCldata(std::uint64_t seed, int index) { return Generator(seed, index).Program(); }

}  // namespace qvtest
