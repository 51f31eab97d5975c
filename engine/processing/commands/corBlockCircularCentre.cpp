// Where the machine puts an arc's centre. The centre is no point of the
// tool's path and may lie beyond the axes' travel (a large radius near the
// table's edge), so it is never positioned. For one tool axis the machine's
// positions are a rigid map of the input's: two points of the arc itself, a
// third and two thirds of the way round, are positioned, and the centre
// follows from them and the start.
#include "engine/processing/commands/corBlockCircular.h"
#include "engine/processing/motion/corBlockMachine.h"

namespace {

// The sine of the least angle between the two chords that still places the
// centre: their rounding in double precision lies far below it.
constexpr double kLeastChordSine = 1e-9;

}  // namespace

void corBlockCircular::PlaceCentre(const corArcInput& arc) {
  // The points a third and two thirds of the way round the sweep every
  // road takes: a whole turn's lie apart wherever its end falls.
  const double sweep = corArcSweepAngle(arc, IsWholeTurn() != 0);
  const double toolAxis[3] = {corRawValue(Reg(kIT)), corRawValue(Reg(kJT)), corRawValue(Reg(kKT))};
  matVector3D along[2], machineAlong[2];
  const matVector3D machineStart(corRawValue(Reg(kXB)), corRawValue(Reg(kYB)), corRawValue(Reg(kZB)));
  for (int k = 0; k < 2; ++k) {
    const matVector3D point = corArcPointAlong(arc, sweep, (k + 1) / 3.0);
    const double input[3] = {point.x, point.y, point.z};
    double machine[3];
    RegisterMap->MachinePointOf(input, toolAxis, machine);
    along[k] = point - arc.start;
    machineAlong[k] = matVector3D(machine[0], machine[1], machine[2]) - machineStart;
  }
  // The centre in the frame of the two chords and their normal, which the
  // rigid map carries over to the machine's chords and their normal.
  const matVector3D& a = along[0];
  const matVector3D& b = along[1];
  const matVector3D d = a.Cross(b);
  const double det = d.SquaredLength();
  // Judged on the chords' angle, not their size: the chords of an arc of a
  // fraction of a degree are short, and still span the plane.
  if (!(det > kLeastChordSine * kLeastChordSine * a.SquaredLength() * b.SquaredLength()))
    return;  // no arc to speak of: the centre stays as it came
  const matVector3D x = arc.centre - arc.start;
  const double alpha = x.Dot(b.Cross(d)) / det, beta = x.Dot(d.Cross(a)) / det, gamma = x.Dot(d) / det;
  const matVector3D placed =
      machineStart + machineAlong[0] * alpha + machineAlong[1] * beta + machineAlong[0].Cross(machineAlong[1]) * gamma;
  const double values[3] = {placed.x, placed.y, placed.z};
  for (int k = 0; k < 3; ++k) {
    corRegBase& reg = Reg(kI + k);
    reg.SetReal(values[k], reg.GetDecimals(), 0);
  }
}
