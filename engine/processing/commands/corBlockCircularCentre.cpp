// Where the machine puts an arc's centre. The centre is no point of the
// tool's path and may lie beyond the axes' travel (a large radius near the
// table's edge), so it is never positioned. For one tool axis the machine's
// positions are a rigid map of the input's: two points of the arc itself, a
// third and two thirds of the way round, are positioned, and the centre
// follows from them and the start.
#include <cmath>
#include <numbers>

#include "engine/foundation/geometry/matNumericFloors.h"
#include "engine/processing/commands/corBlockCircular.h"
#include "engine/processing/motion/corBlockMachine.h"

namespace {

// v turned by `angle` (radians) about the unit vector n.
matVector3D Turned(const matVector3D& v, const matVector3D& n, double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  return v * c + n.Cross(v) * s + n * (n.Dot(v) * (1 - c));
}

matVector3D Unit(const matVector3D& v) { return v.Length() > matZeroTolerance ? v / v.Length() : matVector3D(0, 0, 0); }

}  // namespace

void corBlockCircular::PlaceCentre() {
  const corSharedData& shared = *SharedData;
  const matVector3D& start = shared.ArcInputStart;
  const matVector3D& centre = shared.ArcInputCentre;
  const matVector3D end(corRawValue(Reg(kX)), corRawValue(Reg(kY)), corRawValue(Reg(kZ)));
  const matVector3D fromCentre = start - centre;
  // The arc turns counter-clockwise about its axis.
  matVector3D axis = Unit(shared.ArcInputAxis);
  if (axis.SquaredLength() == 0) axis = Unit(fromCentre.Cross(end - centre));
  if (axis.SquaredLength() == 0) axis = matVector3D(0, 0, 1);
  const matVector3D u = fromCentre - axis * axis.Dot(fromCentre);
  const matVector3D w = (end - centre) - axis * axis.Dot(end - centre);
  double sweep = std::atan2(axis.Dot(u.Cross(w)), u.Dot(w));
  if (sweep <= 1e-9) sweep += 2 * std::numbers::pi;  // a whole turn ends where it starts
  const double rise = axis.Dot(end - start);
  const double toolAxis[3] = {corRawValue(Reg(kIT)), corRawValue(Reg(kJT)), corRawValue(Reg(kKT))};
  matVector3D along[2], machineAlong[2];
  const matVector3D machineStart(corRawValue(Reg(kXB)), corRawValue(Reg(kYB)), corRawValue(Reg(kZB)));
  for (int k = 0; k < 2; ++k) {
    const double share = (k + 1) / 3.0;
    const matVector3D point = centre + Turned(fromCentre, axis, share * sweep) + axis * (share * rise);
    const double input[3] = {point.x, point.y, point.z};
    double machine[3];
    RegisterMap->MachinePointOf(input, toolAxis, machine);
    along[k] = point - start;
    machineAlong[k] = matVector3D(machine[0], machine[1], machine[2]) - machineStart;
  }
  // The centre in the frame of the two chords and their normal, which the
  // rigid map carries over to the machine's chords and their normal.
  const matVector3D& a = along[0];
  const matVector3D& b = along[1];
  const matVector3D d = a.Cross(b);
  const double det = d.SquaredLength();
  if (!(det > matZeroTolerance)) return;  // no arc to speak of: the centre stays as it came
  const matVector3D x = centre - start;
  const double alpha = x.Dot(b.Cross(d)) / det, beta = x.Dot(d.Cross(a)) / det, gamma = x.Dot(d) / det;
  const matVector3D placed =
      machineStart + machineAlong[0] * alpha + machineAlong[1] * beta + machineAlong[0].Cross(machineAlong[1]) * gamma;
  const double values[3] = {placed.x, placed.y, placed.z};
  for (int k = 0; k < 3; ++k) {
    corRegBase& reg = Reg(kI + k);
    reg.SetReal(values[k], reg.GetDecimals(), 0);
  }
}
