#include "engine/processing/commands/corBlockMotion.h"

#include "engine/commands/corCommandCatalogue.h"
#include "engine/processing/commands/corRedirectChain.h"
#include "engine/processing/positioning/corPositioningPlanner.h"
#include "engine/processing/positioning/corWayOfCommand.h"

#include <cmath>

#include "engine/foundation/util/utlReportedError.h"
#include "engine/processing/motion/corBlockCoordCtrl.h"
#include "engine/processing/motion/corBlockMachine.h"
#include "engine/processing/motion/corBlockTransformer.h"
#include "engine/processing/motion/corCuttingFeed.h"

namespace {

// Measured when compiled, not at every move.
constexpr std::u16string_view kJoinUp = u"JOINUP";
constexpr std::u16string_view kThreeAxis = u"3AXIS";
constexpr std::u16string_view kRapidMode = u"RAP";

}  // namespace

corBlockMotion::corBlockMotion(utlSafePointer<corRegisterMap> registerMap, utlSafePointer<corWordFormatMap> wordFormats,
                               utlSafePointer<corWPTransform> transform, utlSafePointer<corSharedData> shared,
                               utlSafePointer<corInfoOutput> output)
    : corBlockBase(registerMap, wordFormats, transform, shared, output),
      CoordCtrl(corFindAutoCoordCtrl(*registerMap)),
      Point(registerMap->FindPointRegisters(u"X", u"Y", u"Z")),
      Vector(registerMap->FindPointRegisters(u"IT", u"JT", u"KT")),
      Feed(dynamic_cast<corRegRate*>(registerMap->GetRegister(u"F").get())),
      MoveKind(registerMap->GetRegister(u"MK")),
      MotionMode(registerMap->GetRegister(u"MM")),
      MachiningMode(registerMap->GetRegister(u"TA")) {}

void corBlockMotion::OnCommand() {
  arcChords_.clear();
  nextChord_ = 0;
  wayDue_ = false;
  const bool arcEnd = SharedData->ArcChordsPending;
  SharedData->ArcChordsPending = false;
  // A 3+2 turn's way went to this move's point already.
  if (SharedData->Positioning.SkipMove()) return;
  if (CoordCtrl) CoordCtrl->SetAttachPoint(0);
  if (arcEnd) PrepareArcChords();
  PositionTransformer();
}

void corBlockMotion::PrepareArcChords() {
  corSharedData& shared = *SharedData;
  corArcInput arc = corArcBegun(shared);
  arc.end = matVector3D(corRawValue(*Point[0]), corRawValue(*Point[1]), corRawValue(*Point[2]));
  arc.endToolAxis = matVector3D(corRawValue(*Vector[0]), corRawValue(*Vector[1]), corRawValue(*Vector[2]));
  corRegBase& radius = *RegisterMap->GetRegister(u"RD");
  arc.radius = corRawValue(radius);
  const double tolerance = corRawValue(*RegisterMap->GetRegister(u"AT"));
  corRequireChordTolerance(tolerance, *InfoOutput);
  const double resolution = std::pow(10.0, -corFormatDecimals(*WordFormats, *Point[0]));
  corArcChordPoints(arc, tolerance, resolution, corClassifySweep(arc, resolution) == corArcSweep::kWholeTurn,
                    arcChords_);
  // A point of the CAM's along the arc where the tool has turned: the rest
  // of the arc runs on from it.
  shared.ArcInputStart = arc.end;
  shared.ArcInputToolAxis = arc.endToolAxis;
  shared.ArcInputToolKeptTo = arc.end;
}

void corBlockMotion::PositionTransformer() {
  if (!RegisterMap->Transformer) corRaiseNoTransformer(*InfoOutput);
  const bool cuts = Cuts();
  corChooseLinearisation(*SharedData, Id, cuts);
  if (SendNextChord()) return;
  double point[3], vector[3];
  for (int k = 0; k < 3; ++k) {
    point[k] = corRawValue(*Point[k]);
    vector[k] = corRawValue(*Vector[k]);
  }
  if (Id == corCode::kFirstMove || Id == corCode::kCycleMove) {
    const double pose[6] = {point[0], point[1], point[2], vector[0], vector[1], vector[2]};
    nextStart_ = corNextStart(*SharedData,
                              Id == corCode::kCycleMove ? corNextKind::kHole
                              : cuts                    ? corNextKind::kCut
                                                        : corNextKind::kPoint,
                              pose);
    wayDue_ = true;
  }
  SendTarget(point, vector, corPlacesMachine(*SharedData, Id));
}

bool corBlockMotion::SendNextChord() {
  if (nextChord_ >= arcChords_.size()) return false;
  const corArcChordPoint& chord = arcChords_[nextChord_++];
  const double point[3] = {chord.point.x, chord.point.y, chord.point.z};
  const double vector[3] = {chord.toolAxis.x, chord.toolAxis.y, chord.toolAxis.z};
  SendTarget(point, vector);
  return true;
}

void corBlockMotion::SendTarget(const double point[3], const double vector[3], bool placesMachine) {
  if (placesMachine) {
    RegisterMap->PlaceMultiaxisPosition(point, vector);
  } else {
    // Only a join-up move is sent as a cutting move.
    const int rapid = MoveKind->ReadsText(kJoinUp) ? 0 : 1;
    RegisterMap->SetMultiaxisPosition(point, vector, 0, rapid);
  }
  PositionPending = 1;
}

bool corBlockMotion::Cuts() {
  if (Id == corCode::kLinearMove) return true;
  return Id == corCode::kFirstMove && !MotionMode->ReadsText(kRapidMode);
}

int corBlockMotion::HasRedirect() { return corIsCoordCtrlEnabled(CoordCtrl) ? 1 : 0; }

utlBstring corBlockMotion::GetRedirect(const utlBstring& code) {
  if (!corIsCoordCtrlEnabled(CoordCtrl)) return code;
  switch (CoordCtrl->LocalWorkplaneSwitch()) {
    case corAutoCoordCtrl::kSwitchOff: return corRedirectChain({corCode::kWorkplaneOff}, code);
    case corAutoCoordCtrl::kSwitchOn: return corRedirectChain({corCode::kWorkplaneOn}, code);
    default: return code;
  }
}

void corBlockMotion::FetchNextPosition() {
  if (!RegisterMap->Transformer) corRaiseNoTransformer(*InfoOutput);
  StepPending = RegisterMap->NextLinearizedPosition(PendingPoint, PendingVector, &PendingFeed);
  // An arc's chords: the next point once the transformer has given the last
  // position on the way to this one.
  while ((StepPending == 0) && SendNextChord())
    StepPending = RegisterMap->NextLinearizedPosition(PendingPoint, PendingVector, &PendingFeed);
  if (StepPending == 0) PositionPending = 0;
}

utlBstring corBlockMotion::BeginOutput() {
  if (SharedData->Positioning.SkipMove()) {
    corPositioningPlanner(SharedData->Positioning).MoveSkipped();
    StepPending = 0;
    return {};
  }
  FetchNextPosition();
  return {};
}

bool corBlockMotion::RunInsideMove() const {
  const unsigned depth = InfoOutput->NestingDepth();
  if (depth < 2) return false;
  const std::u16string_view outer = InfoOutput->NestingEntry(depth - 2).code;
  return outer == corCode::kFirstMove || outer == corCode::kRapidMove || outer == corCode::kLinearMove;
}

void corBlockMotion::DoAction() {
  if (PositionPending == 0) {
    // Run from inside another move (a first move whose script answers with
    // the rapid's text): that move has put its machine position into the
    // registers, which are no target: sent again, it would be transformed
    // twice.
    if (RunInsideMove()) return ConvertPointsEndingAction();
    // Run without a prepared position (from inside another block): the
    // target goes to the transformer now.
    PositionTransformer();
    RegisterMap->RefreshMachineCoordinates();
    FetchNextPosition();
    if (StepPending == 0) {
      ConvertPointsEndingAction();
      return;
    }
  }
  WritePendingPosition();
  FetchNextPosition();
  ConvertPointsEndingAction();
}

void corBlockMotion::WritePendingPosition() {
  RegisterMap->BindMachineAxes();
  for (int k = 0; k < 3; ++k) {
    Point[k]->SetReal(PendingPoint[k], Point[k]->GetDecimals(), 0);
    Vector[k]->SetReal(PendingVector[k], Vector[k]->GetDecimals(), 0);
  }
  RegisterMap->NotePointWritten(PendingPoint);
  // The way onto this first move's point or hole, once the machine's
  // answer for it is known (the option file's script asks for it).
  if (wayDue_) {
    wayDue_ = false;
    const double height = corRawValue(*Point[2]);
    if (Id == corCode::kFirstMove) corPlanFirstMove(*RegisterMap, *SharedData, nextStart_, height);
    else
      corPlanHole(*SharedData, nextStart_, height, corRawValue(*RegisterMap->GetRegister(u"BT")));
  }
  if (!Feed) return;
  // A hole of a drilling cycle is drilled at the cycle's own feed.
  if (Id != corCode::kCycleMove) corCheckCuttingFeed(*Feed, *SharedData, *InfoOutput);
  // A 3-axis move, or one in a local workplane, keeps the programmed feed:
  // the transformer's recalculation does not apply to it.
  if (MachiningMode->ReadsText(kThreeAxis) || WPTransform->IsWorkplaneOn()) PendingFeed = Feed->GetRequested();
  const int decimals = WordFormats->GetFormat(Feed->GetFormatIndex()).GetDecPlaces();
  // The base setter: the clamped value is assigned, the programmed one stays.
  Feed->corRegBase::SetReal(Feed->Clamp(PendingFeed), decimals, 0);
}

void corBlockMotion::AfterEvaluate() {
  if (CoordCtrl) CoordCtrl->CheckSwitches();
}

void corBlockMotion::TakeLinearizedState(corLinearizedMotion& source) {
  const auto* move = dynamic_cast<const corBlockMotion*>(&source);
  if (!move) {
    InfoOutput->Error(0, 1, u"Internal error: %1", u"the block of %br(LM)% cannot continue this linearised move");
    throw utlReportedError();
  }
  const corBlockMotion& from = *move;
  for (int k = 0; k < 3; ++k) {
    PendingPoint[k] = from.PendingPoint[k];
    PendingVector[k] = from.PendingVector[k];
  }
  PendingFeed = from.PendingFeed;
  arcChords_.clear();
  nextChord_ = 0;
  PositionPending = from.PositionPending;
  StepPending = from.StepPending;
  RedirectNote = from.RedirectNote;
}
