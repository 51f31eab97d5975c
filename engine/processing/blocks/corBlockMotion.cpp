/*
 * Runs a tool move as a series of linearised positions from the transformer. OnCommand sends the
 * target, BeginOutput fetches the first position, and each DoAction writes the fetched position
 * into the registers and fetches the one after it. The pending members carry that position from
 * call to call, and TakeLinearizedState copies them so that another move block can continue the
 * series.
 */
#include "engine/processing/blocks/corBlockMotion.h"

#include "engine/processing/blocks/corBlockCoordCtrl.h"
#include "engine/processing/blocks/corBlockTransformer.h"
#include "engine/processing/blocks/corCuttingFeed.h"

namespace {

// Measured when compiled, not at every move.
constexpr std::u16string_view kJoinUp = u"JOINUP";
constexpr std::u16string_view kThreeAxis = u"3AXIS";

}  // namespace

corBlockMotion::corBlockMotion(utlSafePointer<corRegisterMap> registerMap,
                               utlSafePointer<corWordFormatMap> wordFormats, utlSafePointer<corWPTransform> transform,
                               utlSafePointer<corSharedData> shared, utlSafePointer<corInfoOutput> output)
    : corBlockBase(registerMap, wordFormats, transform, shared, output),
      CoordCtrl(corFindAutoCoordCtrl(*registerMap)),
      Point(registerMap->FindPointRegisters(u"X", u"Y", u"Z")),
      Vector(registerMap->FindPointRegisters(u"IT", u"JT", u"KT")),
      Feed(dynamic_cast<corRegRate*>(registerMap->GetRegister(u"F").get())),
      MoveKind(registerMap->GetRegister(u"MK")),
      MachiningMode(registerMap->GetRegister(u"TA")) {}

void corBlockMotion::OnCommand() {
  if (CoordCtrl) CoordCtrl->SetAttachPoint(0);
  PositionTransformer();
}

void corBlockMotion::PositionTransformer() {
  if (!RegisterMap->Transformer) corRaiseNoTransformer(*InfoOutput);
  // Only a join-up move is sent as a cutting move.
  const int rapid = MoveKind->ReadsText(kJoinUp) ? 0 : 1;
  RegisterMap->SetMultiaxisPosition(Point, Vector, 0, rapid);
  PositionPending = 1;
}

int corBlockMotion::HasRedirect() { return corIsCoordCtrlEnabled(CoordCtrl) ? 1 : 0; }

// Puts a workplane switch in front of the move when the control asks for one: LM becomes WF_LM to
// switch off or WN_LM to switch on. With the control disabled or no switch due, the code comes
// back unchanged.
utlBstring corBlockMotion::GetRedirect(const utlBstring& code) {
  if (!corIsCoordCtrlEnabled(CoordCtrl)) return code;
  switch (CoordCtrl->LocalWorkplaneSwitch()) {
    case corAutoCoordCtrl::kSwitchOff: return u"WF_" + code;
    case corAutoCoordCtrl::kSwitchOn: return u"WN_" + code;
    default: return code;
  }
}

void corBlockMotion::FetchNextPosition() {
  if (!RegisterMap->Transformer) corRaiseNoTransformer(*InfoOutput);
  StepPending = RegisterMap->NextLinearizedPosition(PendingPoint, PendingVector, &PendingFeed);
  // The end of the series clears the flag, so a later DoAction without a new OnCommand sends its
  // own target instead of writing the old position again.
  if (!StepPending) PositionPending = 0;
}

utlBstring corBlockMotion::BeginOutput() {
  FetchNextPosition();
  return {};
}

void corBlockMotion::DoAction() {
  if (!PositionPending) {
    // Run without a prepared position (from inside another block): the
    // target goes to the transformer now.
    PositionTransformer();
    RegisterMap->RefreshMachineCoordinates();
    FetchNextPosition();
    if (!StepPending) {
      // With no step to write, the point registers are left as they are and just the conversion
      // runs.
      ConvertPointsEndingAction();
      return;
    }
  }
  WritePendingPosition();
  // The fetch has to follow the write: there is room for one pending position, and fetching first
  // would overwrite the one not yet written.
  FetchNextPosition();
  ConvertPointsEndingAction();
}

void corBlockMotion::WritePendingPosition() {
  RegisterMap->BindMachineAxes();
  for (int k = 0; k < 3; ++k) {
    Point[k]->SetReal(PendingPoint[k], Point[k]->GetDecimals(), 0);
    Vector[k]->SetReal(PendingVector[k], Vector[k]->GetDecimals(), 0);
  }
  // Feed is null when register F is not a corRegRate; the position is then written without a feed.
  if (!Feed) return;
  corCheckCuttingFeed(*Feed, *SharedData, *InfoOutput);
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
  // The cast fails for a source that is not a corBlockMotion, and the throw then comes before
  // anything has been copied.
  const auto* move = dynamic_cast<const corBlockMotion*>(&source);
  if (!move) {
    InfoOutput->Error(0, 1, u"Internal error: %1", u"the block of %br(LM)% cannot continue this linearised move");
    throw 0;
  }
  const corBlockMotion& from = *move;
  for (int k = 0; k < 3; ++k) {
    PendingPoint[k] = from.PendingPoint[k];
    PendingVector[k] = from.PendingVector[k];
  }
  PendingFeed = from.PendingFeed;
  PositionPending = from.PositionPending;
  StepPending = from.StepPending;
  RedirectNote = from.RedirectNote;
}
