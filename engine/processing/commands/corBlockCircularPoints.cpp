// The points of an arc: the engine's chord points (LC) and the pieces of a
// split arc. A long arc has thousands of points; their list items are kept
// after use, so the engine allocates for the longest arc once.
#include <cmath>
#include <numbers>

#include "engine/foundation/geometry/matChordStep.h"
#include "engine/foundation/geometry/matNumericFloors.h"
#include "engine/foundation/registers/corRegArcAngle.h"
#include "engine/processing/commands/corBlockCircular.h"
#include "engine/processing/motion/corArcChords.h"
#include "engine/processing/motion/corBlockMachine.h"

namespace {

constexpr double kAngleSlack = 1e-8;  // the last chord point may fall a hair past the end angle
constexpr double kQuarterTurn = std::numbers::pi / 2;
constexpr double kAngleLimit = 1e6;

}  // namespace

void corBlockCircular::Append(utlRingList<matVector3D>& list, const matVector3D& point) {
  if (spentPoints_.IsEmpty()) {
    list.Append(point);
    return;
  }
  *utlRingList<matVector3D>::MoveBefore(list.Anchor(), spentPoints_.First())->value = point;
}

void corBlockCircular::DropFirst(utlRingList<matVector3D>& list) {
  utlRingList<matVector3D>::MoveBefore(spentPoints_.Anchor(), list.First());
}

void corBlockCircular::DropAll(utlRingList<matVector3D>& list) {
  while (!list.IsEmpty()) DropFirst(list);
}

double corBlockCircular::AngleFactor() const {
  return SharedData->AngularUnits == corAngularUnits::kRadians ? 1.0 : std::numbers::pi / 180;
}

void corBlockCircular::LinearizeArc() {
  // An aborted run may have left points; they belong to no later arc.
  DropAll(LinearPoints);
  const double tolerance = corRawValue(Reg(kAT));
  corRequireChordTolerance(tolerance, *InfoOutput);
  const double radius = corRawValue(Reg(kRD));
  corRegBase& angle = Reg(kAA);
  const double k = AngleFactor();
  const double startAngle = angle.GetRealEx(0, 0, 0, 0, 0) * k;
  const double endAngle = angle.GetRealEx(0, 0, 0, 1, 0) * k;

  const double sweep = endAngle - startAngle;
  const double direction = sweep >= 0 ? 1.0 : -1.0;
  // Equal chords within the tolerance of the arc. An arc of no chord step
  // (a radius of 0, a tolerance beyond the diameter) is one point at the end angle.
  double step = 0.0;
  const double resolution = OutputResolution();
  if (matChordStep(radius, matChordSag(tolerance, resolution)) > 0 && std::isfinite(sweep))
    step = sweep / matChordCount(sweep, radius, tolerance, resolution);

  double c1 = 0, c2 = 0;
  linearFirst_ = linearSecond_ = linearAxial_ = nullptr;
  switch (LinearPlane) {
    case 1:
      c1 = corRawValue(Reg(kI), 1), c2 = corRawValue(Reg(kJ), 1);
      linearFirst_ = &Reg(kX), linearSecond_ = &Reg(kY);
      linearAxial_ = &Reg(kZ);
      break;
    case 2:
      c1 = corRawValue(Reg(kK), 1), c2 = corRawValue(Reg(kI), 1);
      linearFirst_ = &Reg(kZ), linearSecond_ = &Reg(kX);
      linearAxial_ = &Reg(kY);
      break;
    case 3:
      c1 = corRawValue(Reg(kJ), 1), c2 = corRawValue(Reg(kK), 1);
      linearFirst_ = &Reg(kY), linearSecond_ = &Reg(kZ);
      linearAxial_ = &Reg(kX);
      break;
    default: break;
  }
  linearDecimals_ = corFormatDecimals(*WordFormats, Reg(kX));

  double theta = startAngle + step;
  if (std::fabs(step) < matZeroTolerance) {
    theta = endAngle;
    step = 1.0;
  }
  for (; theta * direction - kAngleSlack <= endAngle * direction; theta += step)
    Append(LinearPoints, matVector3D(radius * std::cos(theta) + c1, radius * std::sin(theta) + c2,
                                     AxialAt(theta, startAngle, sweep)));
  // The last chord ends on the arc's end itself: the angles come from the
  // rounded centre, and at a large radius a hair of angle is a step at the end.
  if (!LinearPoints.IsEmpty() && linearFirst_)
    *LinearPoints.Last()->value =
        matVector3D(corRawValue(Reg(EndFirstId), 1), corRawValue(Reg(EndSecondId), 1), endAxial_);
}

void corBlockCircular::SplitAtQuadrants() {
  const auto local = [&](std::size_t id) { return corRawValue(Reg(id), 1); };
  const double c1 = local(CentreFirstId), c2 = local(CentreSecondId);
  corRegBase& angle = Reg(kAA);
  const double k = AngleFactor();
  const double a0 = angle.GetRealEx(0, 0, 0, 0, 0) * k;
  const double a1 = angle.GetRealEx(0, 0, 0, 1, 0) * k;
  const double tolerance = OutputResolution();
  const double radius = corRawValue(Reg(kRD));

  DropAll(QuadrantPoints);
  matVector3D last(local(StartFirstId), local(StartSecondId), startAxial_);
  Append(QuadrantPoints, last);
  const auto differs = [&](const matVector3D& q) {
    return std::fabs(q.x - last.x) > tolerance || std::fabs(q.y - last.y) > tolerance;
  };
  // Angles beyond a few turns are no arc angles: no boundary points for them.
  if (std::fabs(a0) < kAngleLimit && std::fabs(a1) < kAngleLimit) {
    const bool clockwise = Clockwise != 0;
    const int first = static_cast<int>(clockwise ? std::floor(a0 / kQuarterTurn) : std::ceil(a0 / kQuarterTurn));
    const int final = static_cast<int>(clockwise ? std::ceil(a1 / kQuarterTurn) : std::floor(a1 / kQuarterTurn));
    const int step = clockwise ? -1 : 1;
    for (int i = first; clockwise ? i >= final : i <= final; i += step) {
      const double theta = i * kQuarterTurn;
      const matVector3D q(radius * std::cos(theta) + c1, radius * std::sin(theta) + c2, AxialAt(theta, a0, a1 - a0));
      if (!differs(q)) continue;
      Append(QuadrantPoints, q);
      last = q;
    }
  }
  const matVector3D end(local(EndFirstId), local(EndSecondId), endAxial_);
  if (differs(end)) {
    Append(QuadrantPoints, end);
  } else if (QuadrantPoints.First() != QuadrantPoints.Last()) {
    // The last boundary point stands for the end: it ends at the end's depth.
    QuadrantPoints.Last()->value->z = endAxial_;
  }
}

void corBlockCircular::SplitInHalves() {
  const auto local = [&](std::size_t id) { return corRawValue(Reg(id), 1); };
  corRegBase& angle = Reg(kAA);
  const double k = AngleFactor();
  const double a0 = angle.GetRealEx(0, 0, 0, 0, 0) * k;
  const double a1 = angle.GetRealEx(0, 0, 0, 1, 0) * k;
  const double middle = (a0 + a1) / 2;
  const double radius = corRawValue(Reg(kRD));
  DropAll(QuadrantPoints);
  Append(QuadrantPoints, matVector3D(local(StartFirstId), local(StartSecondId), startAxial_));
  Append(QuadrantPoints, matVector3D(radius * std::cos(middle) + local(CentreFirstId),
                                     radius * std::sin(middle) + local(CentreSecondId), AxialAt(middle, a0, a1 - a0)));
  Append(QuadrantPoints, matVector3D(local(EndFirstId), local(EndSecondId), endAxial_));
}

int corBlockCircular::NextQuadrantSegment() {
  const auto load = [&](std::size_t firstId, std::size_t secondId, std::size_t axialId, const matVector3D& point) {
    corRegBase& first = Reg(firstId);
    corRegBase& second = Reg(secondId);
    first.SetReal(point.x, corFormatDecimals(*WordFormats, first), 1);
    second.SetReal(point.y, corFormatDecimals(*WordFormats, second), 1);
    // Each piece of a helix takes its share of the change along the axis.
    if (!helical_) return;
    corRegBase& axial = Reg(axialId);
    axial.SetReal(point.z, corFormatDecimals(*WordFormats, axial), 1);
  };
  load(StartFirstId, StartSecondId, StartAxialId, *QuadrantPoints.First()->value);
  DropFirst(QuadrantPoints);
  load(EndFirstId, EndSecondId, EndAxialId, *QuadrantPoints.First()->value);
  SetArcAngle();
  SetIncrementalReferences();
  // The end of this piece stays as the start of the next.
  return QuadrantPoints.First() != QuadrantPoints.Last() ? 1 : 0;
}
