#include "engine/processing/commands/corBlockStartArcInt.h"

#include <cmath>
#include <limits>

#include "engine/foundation/geometry/matNumericFloors.h"
#include "engine/foundation/registers/corRegRate.h"
#include "engine/processing/motion/corBlockMachine.h"

utlBstring corBlockStartArcInt::BeginOutput() {
  corRegisterMap& registers = *RegisterMap;
  corSharedData& shared = *SharedData;
  const auto input = [&](std::size_t slot) {
    return matVector3D(corRawValue(Reg(slot)), corRawValue(Reg(slot + 1)), corRawValue(Reg(slot + 2)));
  };
  shared.ArcInputStart = input(kXB);
  shared.ArcInputCentre = input(kI);
  shared.ArcInputAxis = input(kXA);
  shared.ArcInputToolAxis = input(kIT);
  shared.ArcInputToolKeptTo = shared.ArcInputStart;
  shared.ArcChordsPending = false;
  // Only the start is a position here; the arc's end places the centre
  // (corBlockCircular::PlaceCentre).
  registers.MoveMultiaxis(1, {&Reg(kXB), &Reg(kYB), &Reg(kZB)}, {&Reg(kIT), &Reg(kJT), &Reg(kKT)}, 0, 0);
  registers.RefreshMachineCoordinates();
  registers.BindMachineAxes();
  WPTransform->TransformAll(0);
  StepPending = 1;
  return {};
}

void corBlockStartArcInt::SetDirection(double d) {
  const bool clockwise = d < 0;
  SharedData->ArcClockwise = clockwise;
  Reg(kMM).SetString(clockwise ? u"CW" : u"CCW");
}

void corBlockStartArcInt::UseInputPoints() {
  SharedData->ArcState = corArcState::kInputPoints;
  Reg(kMM).SetString(u"LIN");
}

void corBlockStartArcInt::UseOwnPlaneChords() {
  // An option file that writes no arc and takes the input's points for
  // every arc keeps them here too, as for a plane without arcs.
  const corSharedData& shared = *SharedData;
  if (!shared.CircularEnabled && !shared.LinearizationSource) return UseInputPoints();
  SharedData->ArcState = corArcState::kOwnPlaneChords;
  Reg(kMM).SetString(u"LIN");
}

void corBlockStartArcInt::BeforeEvaluate() {
  corRegisterMap& registers = *RegisterMap;
  corSharedData& shared = *SharedData;
  Reg(kMM).SetString(u"LIN");
  // An arc is a cut: after a rapid, F takes back its cutting feed.
  if (corRegRate* feed = registers.Feed()) feed->LeaveRapid();
  bool linearize = shared.LinearizationSource;
  bool arcs = shared.CircularEnabled;

  const double radius = corRawValue(Reg(kRD));
  const bool beyondLimit = radius - matZeroTolerance > shared.MaxArcRadius;
  const bool radiusBad = beyondLimit || radius + matZeroTolerance < shared.MinArcRadius || radius < matZeroTolerance;
  matVector3D axis(corRawValue(Reg(kXA), 1), corRawValue(Reg(kYA), 1), corRawValue(Reg(kZA), 1));
  utlBstring plane;

  const corAutoCoordCtrl* control = corFindAutoCoordCtrl(registers);
  const bool tilted = (control != nullptr) && (control->IsToolAxisTilted() != 0);
  if (tilted) {
    // An arc past the control's radius limit, or in the plane of no machine
    // axis, is cut as chords in its own plane: a CAM may give its end point
    // alone, and one line from start to end would leave the arc.
    if (radiusBad && Reg(kXP).GetString(0) == u"ON") return beyondLimit ? UseOwnPlaneChords() : UseInputPoints();
    // Disabled arcs are always replaced by the input's points here.
    linearize = false;
    int flip = 0;
    if (MachinePlane(axis, plane, flip) != 0) return plane.empty() ? UseOwnPlaneChords() : UseInputPoints();
    SetDirection(1 - 2 * flip);
  } else {
    WPTransform->TransformAll(0);
  }

  // The plane test's tolerance is an angle's sine: the tolerance length over
  // the radius. Without a radius any direction passes, and the bad radius
  // decides below.
  double tolerance = std::numeric_limits<double>::infinity();
  if (!(radius < matZeroTolerance)) {
    tolerance = corRawValue(Reg(kOT)) / radius;
    if (tolerance == 0.0) tolerance = 0.001 / radius;
  }
  if (plane.empty()) {
    struct PrincipalPlane {
      matVector3D normal;
      int component;
      bool corSharedData::*disabled;
      const char16_t* name;
    };
    static const PrincipalPlane kPlanes[] = {
        {{0, 0, 1}, 2, &corSharedData::LinearizeXY, u"XY"},
        {{0, 1, 0}, 1, &corSharedData::LinearizeXZ, u"XZ"},
        {{1, 0, 0}, 0, &corSharedData::LinearizeYZ, u"YZ"},
    };
    for (const PrincipalPlane& candidate : kPlanes) {
      if (!(std::sin(axis.AngleTo(candidate.normal)) < tolerance)) continue;
      if (arcs || linearize) SetDirection(axis.Component(candidate.component));
      if (shared.*candidate.disabled) arcs = false;
      plane = candidate.name;
      break;
    }
    // In no principal plane: chords in the arc's own plane, as above.
    if (plane.empty()) return UseOwnPlaneChords();
  }
  Reg(kPL).SetString(plane);
  if (arcs && !radiusBad) {
    shared.ArcState = corArcState::kWriteArcs;  // MM keeps the direction
    return;
  }
  // An arc beyond the control's radius limit in a plane with arcs: a CAM
  // gives its end point alone, and one line from start to end would leave
  // the arc by its sagitta. The engine's chords keep to the arc tolerance;
  // those of the plane where the tool is upright, those of the arc's own
  // plane where it is tilted.
  if (tilted && arcs && beyondLimit) return UseOwnPlaneChords();
  Reg(kMM).SetString(u"LIN");
  shared.ArcState = linearize || (arcs && beyondLimit) ? corArcState::kEngineLinearizes : corArcState::kInputPoints;
}

int corBlockStartArcInt::MachinePlane(matVector3D& axis, utlBstring& plane, int& flip) {
  if (std::fabs(axis.SquaredLength() - 1) >= matZeroTolerance) axis.Normalize();
  const mtkKinematicChain& chain = corUpdatedChain(*RegisterMap, *InfoOutput);
  const double tolerance = corParallelTolerance(*RegisterMap, *InfoOutput);
  struct MachineAxis {
    const char16_t* joint;
    const char16_t* plane;
    matVector3D normal;
    bool corSharedData::*disabled;
  };
  static const MachineAxis kAxes[] = {
      {u"Z", u"XY", {0, 0, 1}, &corSharedData::LinearizeXY},
      {u"Y", u"XZ", {0, 1, 0}, &corSharedData::LinearizeXZ},
      {u"X", u"YZ", {1, 0, 0}, &corSharedData::LinearizeYZ},
  };
  for (const MachineAxis& candidate : kAxes) {
    if (corAxisAlignment(axis, chain, candidate.joint, tolerance, flip) != corAxisAligned) continue;
    plane = candidate.plane;
    axis = flip != 0 ? -1.0 * candidate.normal : candidate.normal;
    return (*SharedData).*candidate.disabled ? 1 : 0;
  }
  return 1;
}
