#include "tests/programs/testing/RandomProgram.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "pathinput/testing/CldataText.h"
#include "tests/programs/testing/ExampleMachineKinematics.h"

namespace qvtest {

namespace {

using trdtest::A;
using trdtest::F;
using trdtest::I;

constexpr double kDegree = 3.14159265358979323846 / 180.0;

Vector3 Cross(const Vector3& a, const Vector3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// A tool axis `tilt` degrees off vertical, leaning towards `azimuth`.
Vector3 Axis(double tilt, double azimuth) {
  return {std::sin(tilt * kDegree) * std::cos(azimuth * kDegree), std::sin(tilt * kDegree) * std::sin(azimuth * kDegree),
          std::cos(tilt * kDegree)};
}

// A workplane: its origin and axes in the part's coordinates.
struct Workplane {
  Vector3 origin;
  Vector3 x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};

  Vector3 ToPart(const Vector3& local) const {
    return origin + local.x * x + local.y * y + local.z * z;
  }
};

class Generator {
 public:
  Generator(std::uint64_t seed, int index) : random_(seed * 1000003u + static_cast<std::uint64_t>(index)) {}

  std::string Program() {
    cldata_.Record(9000, 9, {I(171), I(0)});
    const int toolpaths = Uniform(3, 5);
    for (int t = 0; t < toolpaths; ++t) Toolpath(t);
    if (multiaxis_ && Chance(0.5)) Multiaxis(false);
    return cldata_.Fini().Text();
  }

 private:
  int Uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  double Real(double low, double high) { return std::uniform_real_distribution<double>(low, high)(random_); }
  bool Chance(double p) { return std::bernoulli_distribution(p)(random_); }
  template <typename T>
  T Pick(std::initializer_list<T> values) {
    return *(values.begin() + Uniform(0, static_cast<int>(values.size()) - 1));
  }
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
  Workplane Tilted() {
    Workplane w;
    w.z = Axis(Chance(0.15) ? 0.0 : Real(5, 50), Real(-180, 180));
    const Vector3 level = std::fabs(w.z.z) > 0.9999 ? Vector3{1, 0, 0} : Normalised(Cross({0, 0, 1}, w.z));
    w.x = level;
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

  void Toolpath(int index) {
    // A program that never turned multi-axis on is a 3-axis one, where a
    // workplane record tilts nothing: 3+2 follows continuous 5-axis work.
    const bool fiveAxis = !multiaxisUsed_ || Chance(0.7);
    // The records that start a toolpath, in an order of their own.
    enum Start { kTool, kDirective, kWorkplane, kFrom, kSwitch };
    std::vector<Start> start;
    if (index == 0 ? Chance(0.85) : Chance(0.5)) start.push_back(kTool);
    if (Chance(0.7)) start.push_back(kDirective);
    if (!fiveAxis || Chance(0.4)) start.push_back(kWorkplane);
    if (Chance(0.6)) start.push_back(kFrom);
    std::shuffle(start.begin(), start.end(), random_);
    // The multi-axis switch comes before a FROM, whose words it decides.
    const auto from = std::find(start.begin(), start.end(), kFrom);
    start.insert(from == start.end() ? start.begin() + Uniform(0, static_cast<int>(start.size())) : from, kSwitch);

    const Workplane workplane = fiveAxis ? Workplane{} : Tilted();
    fiveAxis_ = fiveAxis;
    workplane_ = workplane;
    for (Start s : start) {
      if (s == kTool) ToolChange();
      if (s == kDirective) cldata_.Record(2000, 1079, {I(0), A("TOOLPATH " + std::to_string(index + 1))});
      if (s == kWorkplane) WorkplaneRecord(workplane);
      if (s == kSwitch && multiaxis_ != fiveAxis) Multiaxis(fiveAxis);
      if (s == kFrom) FromPoint();
    }
    if (fiveAxis)
      FiveAxisMoves();
    else
      ThreePlusTwoMoves();
  }

  void FromPoint() {
    const Vector3 tip{Grid(Real(-80, 80)), Grid(Real(-80, 80)), Grid(Real(100, 200))};
    if (fiveAxis_) {
      const Vector3 axis = Chance(0.5) ? Vector3{0, 0, 1} : Axis(Real(0, 30), Real(-180, 180));
      Point(3, tip, &axis);
    } else {
      Point(3, tip, nullptr);
    }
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
  }

  // 3+2: points of three words in the workplane, the tool along its z axis.
  void ThreePlusTwoMoves() {
    Vector3 local{Grid(Real(-30, 30)), Grid(Real(-30, 30)), Grid(Real(0, 20))};
    if (Chance(0.5)) {
      Rapid();
      WorkplanePoint({local.x, local.y, local.z + 30});
    }
    Feed();
    const int moves = Uniform(3, 7);
    for (int m = 0; m < moves; ++m) {
      WorkplanePoint(local);
      local = {Grid(std::clamp(local.x + Real(-25, 25), -40.0, 40.0)),
               Grid(std::clamp(local.y + Real(-25, 25), -40.0, 40.0)), Grid(std::clamp(local.z + Real(-5, 5), 0.0, 20.0))};
    }
    if (Chance(0.5)) {
      Rapid();
      WorkplanePoint({local.x, local.y, local.z + 50});
    }
  }

  void WorkplanePoint(const Vector3& local) {
    const Vector3 tip = kWorkplanePoints ? local : workplane_.ToPart(local);
    Point(5, {Grid(tip.x), Grid(tip.y), Grid(tip.z)}, nullptr);
  }

  // Whether 3+2 points are written in the workplane's coordinates.
  static constexpr bool kWorkplanePoints = false;

  std::mt19937_64 random_;
  trdtest::CldataText cldata_;
  bool multiaxis_ = false;
  bool multiaxisUsed_ = false;
  bool fiveAxis_ = true;
  Workplane workplane_;
  int tool_ = 0;
};

}  // namespace

std::string RandomProgramCldata(std::uint64_t seed, int index) { return Generator(seed, index).Program(); }

}  // namespace qvtest
