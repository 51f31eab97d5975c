#include "engine/processing/commands/corBlockCircular.h"

#include <cmath>

#include "engine/commands/corCommandCatalogue.h"
#include "engine/foundation/registers/corRegArcAngle.h"
#include "engine/processing/motion/corBlockCoordCtrl.h"
#include "engine/processing/motion/corBlockMachine.h"

namespace {

bool BeginsWith(const utlBstring& text, std::u16string_view prefix) { return text.starts_with(prefix); }

}  // namespace

corBlockCircular::corBlockCircular(int arcKind, utlSafePointer<corRegisterMap> registerMap,
                                   utlSafePointer<corWordFormatMap> wordFormats,
                                   utlSafePointer<corWPTransform> transform, utlSafePointer<corSharedData> shared,
                                   utlSafePointer<corInfoOutput> output)
    : corBlockBase(registerMap, wordFormats, transform, shared, output), ArcKind(arcKind) {
  switch (arcKind) {
    case kXY: SetPlaneIds(u'X', u'Y'); break;
    case kXZ: SetPlaneIds(u'Z', u'X'); break;
    case kYZ: SetPlaneIds(u'Y', u'Z'); break;
    default: break;  // LC takes its plane from PL at each arc
  }
}

void corBlockCircular::SetPlaneIds(char16_t a, char16_t b) {
  const std::size_t first = kX + static_cast<std::size_t>(a - u'X');
  const std::size_t second = kX + static_cast<std::size_t>(b - u'X');
  // The letter of X, Y, Z that is neither axis of the plane.
  const std::size_t axial = kX + kY + kZ - first - second;
  StartFirstId = first + kStartOf;
  StartSecondId = second + kStartOf;
  EndFirstId = first;
  EndSecondId = second;
  // X, Y, Z give the centres I, J, K.
  CentreFirstId = first + kCentreOf;
  CentreSecondId = second + kCentreOf;
  StartAxialId = axial + kStartOf;
  EndAxialId = axial;
}

utlBstring corBlockCircular::GetRedirect(const utlBstring& code) {
  RedirectNote.clear();
  corSharedData& shared = *SharedData;
  const utlBstring plane = Reg(kPL).GetString(0);
  utlBstring planeCode;
  if (BeginsWith(plane, u"XY")) planeCode = corCode::kArcXY;
  else if (BeginsWith(plane, u"XZ"))
    planeCode = corCode::kArcXZ;
  else if (BeginsWith(plane, u"YZ"))
    planeCode = corCode::kArcYZ;
  const auto redirect = [&](std::u16string_view to) {
    // Made once: every arc command of a linearised arc passes here.
    static const utlBstring kReason = u"Arc interpolation for this plane is disabled in this option file.";
    RedirectNote = ReportRedirect(kReason, planeCode, to);
    return utlBstring(to);
  };
  const bool middlePoint = code == corCode::kArcMiddle;
  const auto ownPlaneChords = [&](const utlBstring& reason) {
    // The linear move cuts the chords to this point (corBlockMotion).
    shared.ArcChordsPending = true;
    RedirectNote = ReportRedirect(reason, code, corCode::kLinearMove);
    return utlBstring(corCode::kLinearMove);
  };
  const corArcState state = shared.ArcState;
  if (state == corArcState::kWriteArcs || state == corArcState::kEngineLinearizes ||
      state == corArcState::kOwnPlaneChords) {
    const corArcInput arc = CamArc();
    // Too short for an arc block: one line to the end, which writes what
    // changed at the output's resolution (nothing where nothing did).
    if (!middlePoint && corClassifySweep(arc, OutputResolution()) == corArcSweep::kTooShort) {
      Reg(kMM).SetString(u"LIN");
      static const utlBstring kReason = u"The arc is too short for the output's resolution.";
      RedirectNote = ReportRedirect(kReason, planeCode.empty() ? code : planeCode, corCode::kLinearMove);
      return utlBstring(corCode::kLinearMove);
    }
    // A tool that turns along the arc cannot be one arc block at one tool
    // axis: the arc is cut as chords with the tool turning, from here to
    // its end, through each point of the CAM's where the tool has turned.
    static const utlBstring kTurnReason = u"The tool axis turns along the arc.";
    if (state != corArcState::kEngineLinearizes && ToolTurnsAlong(arc)) {
      shared.ArcState = corArcState::kOwnPlaneChords;
      Reg(kMM).SetString(u"LIN");
      return ownPlaneChords(kTurnReason);
    }
  }
  // A point of the CAM's along the arc that keeps the tool's axis: should
  // the tool turn further on, it turns only after this point.
  const auto keptPoint = [&]() {
    shared.ArcInputToolKeptTo = matVector3D(corRawValue(Reg(kX)), corRawValue(Reg(kY)), corRawValue(Reg(kZ)));
    return utlBstring();
  };
  switch (state) {
    case corArcState::kWriteArcs:
      if (middlePoint) return keptPoint();
      // A full circle in a plane with arcs goes out in arc pieces (BeginOutput).
      if ((IsFullCircle() != 0) && planeCode.empty()) {
        Reg(kMM).SetString(u"LIN");
        shared.ArcState = shared.LinearizationSource ? corArcState::kEngineLinearizes : corArcState::kInputPoints;
        return utlBstring(corCode::kArcChords);
      }
      return planeCode;
    case corArcState::kEngineLinearizes: return middlePoint ? utlBstring() : redirect(corCode::kArcChords);
    case corArcState::kInputPoints: return redirect(corCode::kLinearMove);
    case corArcState::kOwnPlaneChords: {
      if (middlePoint) return keptPoint();
      static const utlBstring kReason =
          u"The arc lies in no plane of the machine's arcs, or beyond its largest radius.";
      return ownPlaneChords(kReason);
    }
    default: return {};  // no arc started
  }
}

corArcInput corBlockCircular::CamArc() {
  corArcInput arc = corArcBegun(*SharedData);
  arc.end = matVector3D(corRawValue(Reg(kX)), corRawValue(Reg(kY)), corRawValue(Reg(kZ)));
  arc.endToolAxis = matVector3D(corRawValue(Reg(kIT)), corRawValue(Reg(kJT)), corRawValue(Reg(kKT)));
  arc.radius = corRawValue(Reg(kRD));
  return arc;
}

bool corBlockCircular::ToolTurnsAlong(const corArcInput& arc) {
  const corAutoCoordCtrl* control = corFindAutoCoordCtrl(*RegisterMap);
  if (!control || (control->IsToolAxisTilted() == 0)) return false;
  return corArcToolTurns(arc, corParallelTolerance(*RegisterMap, *InfoOutput));
}

double corBlockCircular::OutputResolution() { return std::pow(10.0, -corFormatDecimals(*WordFormats, Reg(kX))); }

int corBlockCircular::IsFullCircle() {
  const double tolerance = OutputResolution();
  for (std::size_t k = 0; k < 3; ++k) {
    const double start = corRawValue(Reg(kXB + k));
    const double end = corRawValue(Reg(kX + k));
    if (!(std::fabs(start - end) < tolerance)) return 0;
  }
  return 1;
}

int corBlockCircular::IsWholeTurn() { return wholeTurn_ ? 1 : 0; }

utlBstring corBlockCircular::BeginOutput() {
  corRegisterMap& registers = *RegisterMap;
  if (ArcKind != kMiddlePoint) {
    // The CAM's points, before the end is positioned.
    const corArcInput arc = CamArc();
    wholeTurn_ = corClassifySweep(arc, OutputResolution()) == corArcSweep::kWholeTurn;
    // Before the end point, so that the machine stands at the end afterwards.
    PlaceCentre(arc);
  }
  registers.MoveMultiaxis(1, {&Reg(kX), &Reg(kY), &Reg(kZ)}, {&Reg(kIT), &Reg(kJT), &Reg(kKT)}, 0, 1);
  registers.RefreshMachineCoordinates();
  registers.BindMachineAxes();
  WPTransform->TransformAll(0);
  StepPending = 0;
  if (ArcKind == kMiddlePoint) return {};
  Clockwise = static_cast<int>(SharedData->ArcClockwise);
  SetIncrementalReferences();
  if (ArcKind == kLinearized) {
    const utlBstring plane = Reg(kPL).GetString(0);
    if (plane == u"XY") {
      LinearPlane = 1;
      SetPlaneIds(u'X', u'Y');
    } else if (plane == u"XZ") {
      LinearPlane = 2;
      SetPlaneIds(u'Z', u'X');
    } else if (plane == u"YZ") {
      LinearPlane = 3;
      SetPlaneIds(u'Y', u'Z');
    }
    MakeRadiiAgree();
    SetWholeArc();
    LinearizeArc();
  } else if (ArcKind <= kYZ) {
    MakeRadiiAgree();
    SetWholeArc();
    // A flat full circle in one block is a circle of no length to many
    // controls, and a helical one whose written ends differ in the plane an
    // arc of next to none: they go out in two halves when quadrants are
    // not split.
    const bool halves = !SharedData->QuadrantMode && (IsWholeTurn() != 0) && (!helical_ || !WrittenEndsMeetInPlane());
    piecewise_ = SharedData->QuadrantMode || halves;
    if (SharedData->QuadrantMode) SplitAtQuadrants();
    else if (halves)
      SplitInHalves();
  }
  StepPending = 1;
  return {};
}

void corBlockCircular::MakeRadiiAgree() {
  if (CentreFirstId == kUnset) return;  // an LC before its first plane
  const auto local = [&](std::size_t id) { return corRawValue(Reg(id), 1); };
  const double s1 = local(StartFirstId), s2 = local(StartSecondId);
  const double e1 = local(EndFirstId), e2 = local(EndSecondId);
  double c1 = local(CentreFirstId), c2 = local(CentreSecondId);
  const double d1 = e1 - s1, d2 = e2 - s2;
  const double chord = std::hypot(d1, d2);
  // A whole turn has no chord: its centre stays.
  if (IsWholeTurn() == 0 && chord >= OutputResolution()) {
    const double n1 = -d2 / chord, n2 = d1 / chord;
    const double m1 = (s1 + e1) / 2, m2 = (s2 + e2) / 2;
    const double across = (c1 - m1) * n1 + (c2 - m2) * n2;
    c1 = m1 + n1 * across;
    c2 = m2 + n2 * across;
    corRegBase& first = Reg(CentreFirstId);
    corRegBase& second = Reg(CentreSecondId);
    first.SetReal(c1, first.GetDecimals(), 1);
    second.SetReal(c2, second.GetDecimals(), 1);
  }
  corRegBase& radius = Reg(kRD);
  radius.SetReal(std::hypot(s1 - c1, s2 - c2), radius.GetDecimals(), 0);
}

void corBlockCircular::SetArcAngle() {
  const auto local = [&](std::size_t id) { return corRawValue(Reg(id), 1); };
  auto& angle = static_cast<corRegArcAngle&>(Reg(kAA));
  // The angle register turns clockwise for direction 0: an arc that runs
  // counter-clockwise must rise from its start angle to its end angle.
  angle.SetFromArc(local(StartFirstId), local(StartSecondId), local(CentreFirstId), local(CentreSecondId),
                   local(EndFirstId), local(EndSecondId), corRawValue(Reg(kRD)), Clockwise != 0 ? 0 : 1,
                   corFormatDecimals(*WordFormats, angle));
}

void corBlockCircular::SetWholeArc() {
  SetArcAngle();
  // Start and end in one place: a full circle, flat or helical, is one
  // whole turn in its direction, never an arc of no length.
  if (IsWholeTurn() != 0) static_cast<corRegArcAngle&>(Reg(kAA)).SetWholeTurn(Clockwise != 0 ? 0 : 1);
  startAxial_ = corRawValue(Reg(StartAxialId), 1);
  endAxial_ = corRawValue(Reg(EndAxialId), 1);
  // Judged at the output resolution: a full circle whose ends differ along
  // the axis by less (single-precision input, the transformer's rounding)
  // is flat, and goes out in two halves, not as one block of no length.
  helical_ = !(std::fabs(endAxial_ - startAxial_) < OutputResolution());
}

bool corBlockCircular::WrittenEndsMeetInPlane() {
  const auto written = [&](std::size_t id) {
    corRegBase& reg = Reg(id);
    return std::round(corRawValue(reg, 1) * std::pow(10.0, corFormatDecimals(*WordFormats, reg)));
  };
  return written(StartFirstId) == written(EndFirstId) && written(StartSecondId) == written(EndSecondId);
}

double corBlockCircular::AxialAt(double theta, double startAngle, double sweep) const {
  if (!(std::fabs(sweep) > 0)) return endAxial_;
  return startAxial_ + (endAxial_ - startAxial_) * (theta - startAngle) / sweep;
}

void corBlockCircular::SetIncrementalReferences() {
  corRegBase& centre = Reg(kI);
  const int decimals = corFormatDecimals(*WordFormats, centre);
  const auto countFromStart = [&](std::size_t first) {
    for (std::size_t k = 0; k < 3; ++k) Reg(first + k).SetRealEx(corRawValue(Reg(kXB + k), 1), decimals, 2, 1, 0, 0, 0);
  };
  if (WordFormats->GetFormat(centre.GetFormatIndex()).GetIncremental() != 0) countFromStart(kI);
  corRegBase& end = Reg(kX);
  if (WordFormats->GetFormat(end.GetFormatIndex()).GetIncremental() != 0) countFromStart(kX);
}

void corBlockCircular::DoAction() {
  if (ArcKind == kLinearized) {
    if (LinearPoints.IsEmpty() || !linearFirst_) return;
    const matVector3D& point = *LinearPoints.First()->value;
    linearFirst_->SetReal(point.x, linearDecimals_, 1);
    linearSecond_->SetReal(point.y, linearDecimals_, 1);
    // Each chord of a helix descends (or climbs) by its share.
    if (helical_ && linearAxial_) linearAxial_->SetReal(point.z, linearDecimals_, 1);
    WPTransform->TransformAll(0);
    DropFirst(LinearPoints);
    StepPending = LinearPoints.IsEmpty() ? 0 : 1;
    return;
  }
  if (piecewise_ && QuadrantPoints.First() != QuadrantPoints.Last()) StepPending = NextQuadrantSegment();
}
