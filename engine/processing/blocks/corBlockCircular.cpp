/*
 * Decides how an arc is written and feeds it out piece by piece. GetRedirect picks the block code
 * from the plane in PL and the shared ArcState, and may change that state for the rest of the arc.
 * BeginOutput then positions the registers, stores direction, angles and axial heights, and
 * prepares the chord points or quadrant points. Each later run enters through DoAction, which
 * takes one piece from the prepared list and keeps StepPending set while more remain. The plane
 * ids must be set before any of the arc's angles are computed, since the geometry reads its
 * registers through them.
 */
#include "engine/processing/blocks/corBlockCircular.h"

#include <cmath>

#include "engine/foundation/registers/corRegArcAngle.h"
#include "engine/processing/blocks/corBlockMachine.h"

namespace {

// Values of the shared ArcState. GetRedirect moves from kWriteArcs to one of the other two when it
// meets a full circle.
enum ArcStates : int { kWriteArcs = 2, kEngineLinearizes = 3, kInputPoints = 4 };

bool BeginsWith(const utlBstring& text, std::u16string_view prefix) { return text.starts_with(prefix); }

}  // namespace

corBlockCircular::corBlockCircular(int arcKind, utlSafePointer<corRegisterMap> registerMap,
                                   utlSafePointer<corWordFormatMap> wordFormats,
                                   utlSafePointer<corWPTransform> transform, utlSafePointer<corSharedData> shared,
                                   utlSafePointer<corInfoOutput> output)
    : corBlockBase(registerMap, wordFormats, transform, shared, output), ArcKind(arcKind) {
  switch (arcKind) {
    case kXY: SetPlaneIds(u'X', u'Y'); break;
    // Z comes before X so that first axis, second axis and normal stay right-handed (Z, X, Y); the
    // other order would mirror the angles.
    case kXZ: SetPlaneIds(u'Z', u'X'); break;
    case kYZ: SetPlaneIds(u'Y', u'Z'); break;
    default: break;  // LC takes its plane from PL at each arc
  }
}

void corBlockCircular::SetPlaneIds(char16_t a, char16_t b) {
  StartFirstId = utlBstring(std::u16string{a, u'B'});
  StartSecondId = utlBstring(std::u16string{b, u'B'});
  EndFirstId = utlBstring(std::u16string(1, a));
  EndSecondId = utlBstring(std::u16string(1, b));
  // X, Y, Z give the centre ids I, J, K.
  CentreFirstId = utlBstring(std::u16string(1, static_cast<char16_t>(a - 15)));
  CentreSecondId = utlBstring(std::u16string(1, static_cast<char16_t>(b - 15)));
  // The letter of X, Y, Z that is neither axis of the plane.
  const char16_t axial = static_cast<char16_t>(u'X' + u'Y' + u'Z' - a - b);
  // For the plane Z, X the letters sum to 88 + 89 + 90 = 267, and taking off 90 and 88 leaves 89,
  // which is Y.
  StartAxialId = utlBstring(std::u16string{axial, u'B'});
  EndAxialId = utlBstring(std::u16string(1, axial));
}

// Returns the code of the block to use instead, or an empty string when no other block is named. A
// PL text that begins with none of the three planes leaves planeCode empty.
utlBstring corBlockCircular::GetRedirect(const utlBstring& code) {
  RedirectNote.clear();
  corSharedData& shared = *SharedData;
  const utlBstring plane = RegisterMap->GetRegister(u"PL")->GetString(0);
  utlBstring planeCode;
  if (BeginsWith(plane, u"XY"))
    planeCode = u"KC";
  else if (BeginsWith(plane, u"XZ"))
    planeCode = u"JC";
  else if (BeginsWith(plane, u"YZ"))
    planeCode = u"IC";
  const auto redirect = [&](const char16_t* to) {
    // Made once: every arc command of a linearised arc passes here.
    static const utlBstring kReason = u"Arc interpolation for this plane is disabled in this option file.";
    RedirectNote = ReportRedirect(kReason, planeCode, to);
    return utlBstring(to);
  };
  const bool middlePoint = code == u"CM";
  switch (shared.ArcState) {
    case kWriteArcs:
      // A middle point adds nothing to an arc written as an arc or split into chords by the
      // engine; only kInputPoints turns it into a move of its own.
      if (middlePoint) return {};
      if (IsFullCircle()) {
        // The circle is given up as an arc: the motion word becomes linear, and the new ArcState
        // sends the following commands of this arc down the linear path too.
        RegisterMap->GetRegister(u"MM")->SetString(u"LIN");
        shared.ArcState = shared.LinearizationSource ? kEngineLinearizes : kInputPoints;
        return u"LC";
      }
      return planeCode;
    case kEngineLinearizes: return middlePoint ? utlBstring() : redirect(u"LC");
    case kInputPoints: return redirect(u"LM");
    default: return {};  // no arc started
  }
}

// One unit of the last decimal written for X: three decimals give 0.001. Points closer than this
// count as the same place.
double corBlockCircular::OutputResolution() {
  return std::pow(10.0, -corFormatDecimals(*WordFormats, *RegisterMap->GetRegister(u"X")));
}

// All three axes must return to the start, so one turn of a helix is not a full circle here;
// IsWholeTurn looks at the plane alone.
int corBlockCircular::IsFullCircle() {
  corRegisterMap& registers = *RegisterMap;
  const double tolerance = OutputResolution();
  static const char16_t* const kStart[] = {u"XB", u"YB", u"ZB"};
  static const char16_t* const kEnd[] = {u"X", u"Y", u"Z"};
  for (int k = 0; k < 3; ++k) {
    const double start = corRawValue(*registers.GetRegister(kStart[k]));
    const double end = corRawValue(*registers.GetRegister(kEnd[k]));
    // Written as a negated comparison so that a NaN coordinate counts as different, as does a gap
    // of exactly the tolerance.
    if (!(std::fabs(start - end) < tolerance)) return 0;
  }
  return 1;
}

int corBlockCircular::IsWholeTurn() {
  corRegisterMap& registers = *RegisterMap;
  const double tolerance = OutputResolution();
  const auto coincide = [&](const utlBstring& start, const utlBstring& end) {
    return std::fabs(corRawValue(*registers.GetRegister(start), 1) - corRawValue(*registers.GetRegister(end), 1)) <
           tolerance;
  };
  return coincide(StartFirstId, EndFirstId) && coincide(StartSecondId, EndSecondId) ? 1 : 0;
}

utlBstring corBlockCircular::BeginOutput() {
  corRegisterMap& registers = *RegisterMap;
  registers.MoveMultiaxis(1, u"X", u"Y", u"Z", u"IT", u"JT", u"KT", 0, 1);
  registers.RefreshMachineCoordinates();
  registers.BindMachineAxes();
  // The transform has to run before the arc is measured, because the angles and heights below are
  // read from the registers afterwards.
  WPTransform->TransformAll(0);
  StepPending = 0;
  if (ArcKind == kMiddlePoint) return {};
  Clockwise = SharedData->ArcClockwise;
  SetIncrementalReferences();
  if (ArcKind == kLinearized) {
    const utlBstring plane = registers.GetRegister(u"PL")->GetString(0);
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
    // Must precede the chords: it stores the heights between which AxialAt interpolates.
    SetWholeArc();
    LinearizeArc();
  } else if (ArcKind <= kYZ) {
    SetWholeArc();
    if (SharedData->QuadrantMode) SplitAtQuadrants();
  }
  StepPending = 1;
  return {};
}

void corBlockCircular::SetArcAngle() {
  corRegisterMap& registers = *RegisterMap;
  const auto local = [&](const utlBstring& id) { return corRawValue(*registers.GetRegister(id), 1); };
  auto& angle = static_cast<corRegArcAngle&>(*registers.GetRegister(u"AA"));
  // The angle register turns clockwise for direction 0: an arc that runs
  // counter-clockwise must rise from its start angle to its end angle.
  angle.SetFromArc(local(StartFirstId), local(StartSecondId), local(CentreFirstId), local(CentreSecondId),
                   local(EndFirstId), local(EndSecondId), corRawValue(*registers.GetRegister(u"RD")),
                   Clockwise ? 0 : 1, corFormatDecimals(*WordFormats, angle));
}

// The angles are set from the coordinates first, and the whole turn then replaces them where start
// and end coincide in the plane; the reverse order would lose the turn.
void corBlockCircular::SetWholeArc() {
  SetArcAngle();
  corRegisterMap& registers = *RegisterMap;
  // Start and end in one place: a full circle, flat or helical, is one
  // whole turn in its direction, never an arc of no length.
  if (IsWholeTurn()) static_cast<corRegArcAngle&>(*registers.GetRegister(u"AA")).SetWholeTurn(Clockwise ? 0 : 1);
  startAxial_ = corRawValue(*registers.GetRegister(StartAxialId), 1);
  endAxial_ = corRawValue(*registers.GetRegister(EndAxialId), 1);
  // Exact comparison: even a tiny difference in height makes the arc helical.
  helical_ = startAxial_ != endAxial_;
}

// Height at angle theta, in proportion to the turn made. From 0 to -4 over a sweep of 360, theta
// 90 past the start gives -1. A sweep of zero returns the end height instead of dividing by it.
double corBlockCircular::AxialAt(double theta, double startAngle, double sweep) const {
  if (!(std::fabs(sweep) > 0)) return endAxial_;
  return startAxial_ + (endAxial_ - startAxial_) * (theta - startAngle) / sweep;
}

void corBlockCircular::SetIncrementalReferences() {
  corRegisterMap& registers = *RegisterMap;
  corRegBase& centre = *registers.GetRegister(u"I");
  const int decimals = corFormatDecimals(*WordFormats, centre);
  static const char16_t* const kStart[] = {u"XB", u"YB", u"ZB"};
  const auto countFromStart = [&](const char16_t* const (&ids)[3]) {
    for (int k = 0; k < 3; ++k)
      registers.GetRegister(ids[k])->SetRealEx(corRawValue(*registers.GetRegister(kStart[k]), 1), decimals, 2, 1, 0,
                                               0, 0);
  };
  static const char16_t* const kCentre[] = {u"I", u"J", u"K"};
  static const char16_t* const kEnd[] = {u"X", u"Y", u"Z"};
  if (WordFormats->GetFormat(centre.GetFormatIndex()).GetIncremental()) countFromStart(kCentre);
  corRegBase& end = *registers.GetRegister(u"X");
  if (WordFormats->GetFormat(end.GetFormatIndex()).GetIncremental()) countFromStart(kEnd);
}

void corBlockCircular::DoAction() {
  if (ArcKind == kLinearized) {
    if (LinearPoints.IsEmpty() || !linearFirst_) return;
    // The point's x and y are the first and second axis of the plane and z is the axial height,
    // not the machine's X, Y, Z. The reference points into the list, so it is used up before
    // DropFirst.
    const matVector3D& point = *LinearPoints.First()->value;
    linearFirst_->SetReal(point.x, linearDecimals_, 1);
    linearSecond_->SetReal(point.y, linearDecimals_, 1);
    // Each chord of a helix descends (or climbs) by its share.
    if (helical_ && linearAxial_) linearAxial_->SetReal(point.z, linearDecimals_, 1);
    WPTransform->TransformAll(0);
    DropFirst(LinearPoints);
    // With three chord points the runs leave 1, 1 and then 0, which ends the arc.
    StepPending = LinearPoints.IsEmpty() ? 0 : 1;
    return;
  }
  // A list with a single point has the same first and last node: there is nothing to split, and
  // StepPending stays as it was.
  if (SharedData->QuadrantMode && QuadrantPoints.First() != QuadrantPoints.Last())
    StepPending = NextQuadrantSegment();
}
