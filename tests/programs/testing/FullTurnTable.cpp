#include "tests/programs/testing/FullTurnTable.h"

#include <cmath>

#include "pathinput/testing/CldataText.h"
#include "tests/programs/testing/ExampleMachineKinematics.h"

namespace qvtest {

namespace {

using trdtest::A;
using trdtest::F;
using trdtest::I;

constexpr double kPi = 3.14159265358979323846;
// Near the origin and of R8, so that no end offset lies where reading the
// CAM's data may go either way: 0.000001 mm is the same point written twice
// (the numbers' noise here stays under 0.00001 mm), 0.00001 mm is not.
constexpr double kRadius = 8;
constexpr double kPitch = 2;  // a helix's descent along its axis

const double kOffsets[] = {-1e-4, -1e-5, -1e-6, 0, 1e-6, 1e-5, 1e-4};
const char* const kPlanes[] = {"XY", "XZ", "YZ", "oblique"};
enum Work { kThreeAxis, kThreePlusTwo, kContinuous };
const char* const kWorkNames[] = {"3-axis", "3+2", "continuous"};

// The frame the turn is drawn in: the part's own for the 3-axis machine,
// else the axes of a workplane (or a tool axis) the table reaches at A-40 C-30.
struct Frame {
  Vector3 x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
  Vector3 At(double a, double b, double c) const { return a * x + b * y + c * z; }
};

Frame Tilted() {
  const double a = 40 * kPi / 180, c = 30 * kPi / 180;
  Frame f;
  f.z = {std::sin(a) * std::sin(c), -std::sin(a) * std::cos(c), std::cos(a)};
  f.x = {std::cos(c), std::sin(c), 0};
  f.y = Cross(f.z, f.x);
  return f;
}

struct Turn {
  int offset, plane;
  bool helix, clockwise;
  Work work;
};

std::string OffsetText(double offset) {
  if (offset == 0) return "ending on its start";
  char text[48];
  std::snprintf(text, sizeof text, "ending %g mm %s", std::fabs(offset), offset < 0 ? "short" : "past");
  return text;
}

constexpr int kOffsetCount = sizeof kOffsets / sizeof kOffsets[0];
constexpr int kPlaneCount = sizeof kPlanes / sizeof kPlanes[0];

// The row's place in the whole table (FullTurnTable's order).
std::size_t IndexOf(const Turn& t) {
  const std::size_t planes = static_cast<std::size_t>(t.work) * kPlaneCount + static_cast<std::size_t>(t.plane);
  return ((planes * 2 + (t.helix ? 1 : 0)) * 2 + (t.clockwise ? 1 : 0)) * kOffsetCount +
         static_cast<std::size_t>(t.offset);
}

FullTurnRow Row(const Turn& t) {
  const Frame frame = t.work == kThreeAxis ? Frame{} : Tilted();
  // The plane's normal and its first and second axes, in the frame.
  Vector3 normal = frame.z, first = frame.x;
  if (t.plane == 1) normal = frame.y, first = frame.z;
  if (t.plane == 2) normal = frame.x, first = frame.y;
  if (t.plane == 3) {
    normal = Normalised(0.3 * frame.x - 0.4 * frame.y + 0.866 * frame.z);
    first = Normalised(Cross(normal, frame.z));
  }
  const Vector3 second = Cross(normal, first);
  const Vector3 axis = t.clockwise ? -1.0 * normal : normal;
  const Vector3 centre = frame.At(3, -4, 6);
  const Vector3 start = centre + kRadius * first;
  // On along the way round (past) or back (short), and down a pitch.
  const Vector3 along = t.clockwise ? -1.0 * second : second;
  const Vector3 end = start + kOffsets[t.offset] * along + (t.helix ? -kPitch : 0.0) * axis;

  trdtest::CldataText cldata;
  cldata.Record(9000, 9, {I(171), I(0)});
  cldata.Record(29000, 0, {I(1), A("FLAT"), F(100)});
  cldata.Record(2000, 1055, {F(1), I(0), F(0), I(0), F(6), I(0), F(3), F(0), I(0), A("ENDMILL D6")});
  cldata.Directive("TOOLPATH TURN");
  const bool continuous = t.work == kContinuous;
  if (continuous) {
    cldata.Record(9000, 2, {I(1)});
  } else {
    std::vector<std::string> words = {I(0), I(0)};
    for (const Vector3& v : {Vector3{0, 0, 0}, frame.x, frame.y, frame.z})
      for (double value : {v.x, v.y, v.z}) words.push_back(F(value));
    for (int i = 0; i < 3; ++i) words.push_back(I(0));
    cldata.RecordWords(28000, 2, words);
  }
  const auto point = [&](const Vector3& p) {
    std::vector<std::string> words = {I(0), I(0), F(p.x), F(p.y), F(p.z)};
    if (continuous)
      for (double value : {frame.z.x, frame.z.y, frame.z.z}) words.push_back(F(value));
    cldata.RecordWords(5000, 5, words);
  };
  cldata.Record(2000, 5, {});
  point(start + 25.0 * frame.z);
  cldata.Record(2000, 1009, {F(400), I(315)});
  point(start);
  cldata.Record(3000, 2,
                {I(0), I(0), I(0), I(0), I(0), F(centre.x), F(centre.y), F(centre.z), F(axis.x), F(axis.y), F(axis.z),
                 F(kRadius)});
  point(end);
  cldata.Record(2000, 5, {});
  point(end + 25.0 * frame.z);
  if (continuous) cldata.Record(9000, 2, {I(0)});

  FullTurnRow row;
  row.index = IndexOf(t);
  row.name = std::string(kWorkNames[t.work]) + ", " + kPlanes[t.plane] + ", " + (t.helix ? "helix" : "flat") + ", " +
             (t.clockwise ? "clockwise" : "counter-clockwise") + ", " + OffsetText(kOffsets[t.offset]);
  row.machine = t.work == kThreeAxis ? "mill3axis" : "mill5axis_ac";
  row.cldata = cldata.Fini().Text();
  return row;
}

}  // namespace

std::vector<FullTurnRow> FullTurnTable() {
  std::vector<FullTurnRow> rows;
  for (int work = 0; work < 3; ++work)
    for (int plane = 0; plane < kPlaneCount; ++plane)
      for (const bool helix : {false, true})
        for (const bool clockwise : {false, true})
          for (int offset = 0; offset < kOffsetCount; ++offset)
            rows.push_back(Row({offset, plane, helix, clockwise, static_cast<Work>(work)}));
  return rows;
}

std::vector<FullTurnRow> FullTurnSample() {
  std::vector<FullTurnRow> rows;
  for (int plane = 0; plane < kPlaneCount; ++plane)
    for (int offset = 0; offset < kOffsetCount; ++offset) {
      const int k = offset + plane;
      rows.push_back(Row({offset, plane, k % 2 == 1, (k / 2) % 2 == 1, static_cast<Work>((offset + 2 * plane) % 3)}));
    }
  return rows;
}

}  // namespace qvtest
