#include "engine/processing/motion/corArcChords.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/foundation/geometry/matChordStep.h"
#include "engine/foundation/geometry/matNumericFloors.h"
#include "engine/foundation/registers/corSharedData.h"
#include "engine/foundation/util/utlReportedError.h"
#include "engine/processing/messages/corInfoOutput.h"

corArcInput corArcBegun(const corSharedData& shared) {
  corArcInput arc;
  arc.start = shared.ArcInputStart;
  arc.centre = shared.ArcInputCentre;
  arc.axis = shared.ArcInputAxis;
  arc.startToolAxis = shared.ArcInputToolAxis;
  arc.toolKeptTo = shared.ArcInputToolKeptTo;
  return arc;
}

namespace {

constexpr double kWholeTurn = 2 * std::numbers::pi;
constexpr double kSameNumber = 2e-7;  // relative: a few units of single precision
constexpr double kShortestChordDigits = 2;
// The share of the arc tolerance a chord's sag may take where the tool turns
// along the arc; the rest is left to the rotary axes' own path between the
// chord's ends.
constexpr double kTurningChordShare = 0.5;

matVector3D Unit(const matVector3D& v) { return v.Length() > matZeroTolerance ? v / v.Length() : matVector3D(0, 0, 0); }

// v turned by `angle` (radians) about the unit vector n.
matVector3D Turned(const matVector3D& v, const matVector3D& n, double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  return v * c + n.Cross(v) * s + n * (n.Dot(v) * (1 - c));
}

// The part of v across the unit vector n.
matVector3D Across(const matVector3D& v, const matVector3D& n) { return v - n * n.Dot(v); }

}  // namespace

matVector3D corArcAxis(const corArcInput& arc) {
  matVector3D axis = Unit(arc.axis);
  if (axis.SquaredLength() == 0) axis = Unit((arc.start - arc.centre).Cross(arc.end - arc.centre));
  if (axis.SquaredLength() == 0) axis = matVector3D(0, 0, 1);
  return axis;
}

corArcSweep corClassifySweep(const corArcInput& arc, double resolution) {
  const matVector3D axis = corArcAxis(arc);
  const double chord = Across(arc.end - arc.start, axis).Length();
  // The same point written twice reads as the same number; what a CAM's
  // arithmetic leaves between them lies far below a micrometre.
  // Never as much as a digit of the output, which then decides.
  const double noise =
      std::min(kSameNumber * (1 + arc.start.Length() + arc.end.Length()), resolution / kShortestChordDigits / 2);
  if (!(chord > noise)) return corArcSweep::kWholeTurn;
  if (!(chord < kShortestChordDigits * resolution)) return corArcSweep::kArc;
  // A helix back over its start: a whole turn, short or past.
  if (!(std::fabs(axis.Dot(arc.end - arc.start)) < resolution)) return corArcSweep::kWholeTurn;
  // A flat arc of a chord that short: next to nothing swept, or next to a
  // whole turn (which the output's whole turn follows within two digits).
  const matVector3D u = Across(arc.start - arc.centre, axis), w = Across(arc.end - arc.centre, axis);
  const double turn = std::atan2(axis.Dot(u.Cross(w)), u.Dot(w));
  return turn < 0 ? corArcSweep::kWholeTurn : corArcSweep::kTooShort;
}

double corArcSweepAngle(const corArcInput& arc, bool wholeTurn) {
  if (wholeTurn) return kWholeTurn;
  const matVector3D axis = corArcAxis(arc);
  const matVector3D u = Across(arc.start - arc.centre, axis), w = Across(arc.end - arc.centre, axis);
  const double sweep = std::atan2(axis.Dot(u.Cross(w)), u.Dot(w));
  return sweep > 0 ? sweep : sweep + kWholeTurn;
}

matVector3D corArcPointAlong(const corArcInput& arc, double sweep, double share) {
  const matVector3D axis = corArcAxis(arc);
  return arc.centre + Turned(arc.start - arc.centre, axis, share * sweep) +
         axis * (share * axis.Dot(arc.end - arc.start));
}

bool corArcToolTurns(const corArcInput& arc, double tolerance) {
  const matVector3D from = Unit(arc.startToolAxis), to = Unit(arc.endToolAxis);
  if (from.SquaredLength() == 0 || to.SquaredLength() == 0) return false;
  return from.AngleTo(to) > tolerance;
}

void corRequireChordTolerance(double tolerance, corInfoOutput& output) {
  // A NaN passes, as it always has: its arc is then one chord.
  if (!(tolerance < matSmallestTolerance)) return;
  output.Error(0, 27, u"Multi-Axis linearisation tolerance value is too small");
  throw utlReportedError();
}

void corArcChordPoints(const corArcInput& arc, double tolerance, double resolution, bool wholeTurn,
                       std::vector<corArcChordPoint>& points) {
  points.clear();
  const matVector3D axis = corArcAxis(arc);
  const matVector3D u = Across(arc.start - arc.centre, axis);
  const double sweep = corArcSweepAngle(arc, wholeTurn);
  const double rise = axis.Dot(arc.end - arc.start);
  const matVector3D startTool = Unit(arc.startToolAxis), endTool = Unit(arc.endToolAxis);
  const bool toolTurns = (startTool - endTool).Length() > matZeroTolerance && startTool.SquaredLength() > 0;
  // The engine's chords of a plane arc; a helix of no finite rise is one
  // chord to the end. Where the tool turns along the arc, the rotary axes
  // move the tip off each chord on the way between its ends: the chords
  // keep only their share of the tolerance.
  const double radius = arc.radius > matZeroTolerance ? arc.radius : u.Length();
  const double chordTolerance = toolTurns ? tolerance * kTurningChordShare : tolerance;
  const int count = std::isfinite(rise) ? matChordCount(sweep, radius, chordTolerance, resolution) : 1;
  // The share of the sweep over which the CAM keeps the start's tool axis.
  double kept = 0;
  if (arc.toolKeptTo && sweep > matZeroTolerance) {
    const matVector3D k = Across(*arc.toolKeptTo - arc.centre, axis);
    double angle = std::atan2(axis.Dot(u.Cross(k)), u.Dot(k));
    // The start itself, a hair behind in rounding, keeps nothing.
    angle = angle < -1e-9 ? angle + kWholeTurn : std::max(angle, 0.0);
    if (std::isfinite(angle)) kept = std::clamp(angle / sweep, 0.0, 1.0);
  }
  points.reserve(static_cast<std::size_t>(count));
  for (int k = 1; k < count; ++k) {
    const double share = static_cast<double>(k) / count;
    corArcChordPoint chord;
    chord.point = corArcPointAlong(arc, sweep, share);
    const double turned = kept < 1 ? std::max(0.0, share - kept) / (1 - kept) : 1.0;
    chord.toolAxis = toolTurns ? Unit(startTool * (1 - turned) + endTool * turned) : arc.endToolAxis;
    points.push_back(chord);
  }
  points.push_back({arc.end, arc.endToolAxis});
}
