/*
 * Derives the registers a probing move lacks and then moves its points and search direction
 * through the multi-axis transformer. OnCommand completes the geometry from the given registers,
 * and BeginOutput replaces those values by the transformed ones, so it must come second. A
 * composite move can be replaced in GetRedirect by a move and a touch move; it then raises
 * CompositeProbeRedirected in the shared data, and the touch move's OnCommand lowers it again
 * instead of deriving anew.
 */
#include "engine/processing/commands/corBlockProbing.h"

#include "engine/commands/corCommandCatalogue.h"
#include "engine/foundation/geometry/matNumericFloors.h"
#include "engine/foundation/geometry/matVector3D.h"
#include "engine/foundation/util/utlReportedError.h"
#include "engine/processing/commands/corRedirectChain.h"
#include "engine/processing/motion/corBlockMachine.h"

namespace {

// The global values of three registers.
matVector3D Read(corRegisterMap& registers, const char16_t* x, const char16_t* y, const char16_t* z) {
  return matVector3D(corRawValue(*registers.GetRegister(x)), corRawValue(*registers.GetRegister(y)),
                     corRawValue(*registers.GetRegister(z)));
}

void Write(corRegisterMap& registers, const char16_t* x, const char16_t* y, const char16_t* z, const matVector3D& v) {
  corSetOwn(*registers.GetRegister(x), v.x);
  corSetOwn(*registers.GetRegister(y), v.y);
  corSetOwn(*registers.GetRegister(z), v.z);
}

// Does nothing when the registers have no automatic coordinate control.
void SetAttachPoint(corRegisterMap& registers) {
  if (corCoordCtrlLink* control = registers.AutoCoordCtrl()) control->SetAttachPoint(0);
}

// The positionings of a probing move's output: its points go through the
// transformer one by one, and the search direction as the difference of the
// output points of its tip and of the origin. The machine axes take the
// positioning of the direction's tip (composite move) or of the origin
// (touch move).
void CarryThroughTransformer(corRegisterMap& registers, corWPTransform& transform, bool composite) {
  const corRegisterMap::PointRegisters toolAxis = registers.FindPointRegisters(u"IT", u"JT", u"KT");
  const corRegisterMap::PointRegisters direction = registers.FindPointRegisters(u"VI", u"VJ", u"VK");
  const auto position = [&](const corRegisterMap::PointRegisters& point, int updateToolVector) {
    // The positioning works on the registers themselves, so the results are read back from the
    // same ids.
    registers.MoveMultiaxis(1, point, toolAxis, 0, updateToolVector);
  };
  // Runs once per move, at the point where the machine position to be output is the current one; a
  // later positioning would replace it.
  const auto bindMachineAxes = [&] {
    registers.RefreshMachineCoordinates();
    registers.BindMachineAxes();
  };
  position(registers.FindPointRegisters(u"CX", u"CY", u"CZ"), 0);
  position(registers.FindPointRegisters(u"BX", u"BY", u"BZ"), 0);
  if (composite) position(registers.FindPointRegisters(u"X", u"Y", u"Z"), 0);
  // A transformer may shift as well as turn. If it maps p to R*p + t, the tip V comes out as R*V +
  // t and the origin as t; their difference R*V is the turned direction without the shift.
  position(direction, 0);
  if (composite) bindMachineAxes();
  const matVector3D tip = Read(registers, u"VI", u"VJ", u"VK");
  // The direction's registers now carry the origin, so the tip has to be read before this.
  Write(registers, u"VI", u"VJ", u"VK", matVector3D());
  // The calls before this one pass 0 for updateToolVector, as they all take the same tool axis
  // registers as input.
  position(direction, 1);
  if (!composite) bindMachineAxes();
  const matVector3D origin = Read(registers, u"VI", u"VJ", u"VK");
  Write(registers, u"VI", u"VJ", u"VK", tip - origin);
  transform.TransformAll(0);
}

}  // namespace

void corBlockProbTouchMove::OnCommand() {
  corSharedData& shared = *SharedData;
  // After a replaced composite move the registers hold what it derived.
  if (shared.CompositeProbeRedirected) {
    // The flag holds for one touch move; left set, it would keep the next independent one from
    // deriving its direction.
    shared.CompositeProbeRedirected = false;
    return;
  }
  corRegisterMap& registers = *RegisterMap;
  SetAttachPoint(registers);
  const matVector3D start = Read(registers, u"X", u"Y", u"Z");
  matVector3D direction = Read(registers, u"BX", u"BY", u"BZ") - start;
  // Checked before anything is written: a zero vector has no direction to normalise, and on the
  // error V and C keep their old values.
  if (direction.IsZero(matZeroTolerance)) {
    InfoOutput->Error(
        0, 83, u"Cannot define Probing Search Direction as Search Start Point coincides with Probing Target Point");
    throw utlReportedError();
  }
  direction.Normalize();
  Write(registers, u"VI", u"VJ", u"VK", direction);
  const double toContact = corRawValue(*registers.GetRegister(u"DA"));
  // With S (0,0,20), B (0,0,10) and DA 5, V is (0,0,-1) and C is (0,0,15).
  Write(registers, u"CX", u"CY", u"CZ", start + toContact * direction);
}

utlBstring corBlockProbTouchMove::BeginOutput() {
  CarryThroughTransformer(*RegisterMap, *WPTransform, false);
  StepPending = 1;
  return {};
}

void corBlockProbCompositeMove::OnCommand() {
  corRegisterMap& registers = *RegisterMap;
  SetAttachPoint(registers);
  const matVector3D contact = Read(registers, u"CX", u"CY", u"CZ");
  matVector3D direction = Read(registers, u"VI", u"VJ", u"VK");
  // The registers keep the direction as given; a zero one is used as it is.
  if (!direction.IsZero(matZeroTolerance)) direction.Normalize();
  const double toContact = corRawValue(*registers.GetRegister(u"DA"));
  const double beyondContact = corRawValue(*registers.GetRegister(u"DC"));
  Write(registers, u"X", u"Y", u"Z", contact + (-1.0) * (toContact * direction));
  // C (10,0,0), V (2,0,0), DA 5 and DC 3 give the unit direction (1,0,0), S (5,0,0) and B
  // (13,0,0). A zero V puts both S and B on C.
  Write(registers, u"BX", u"BY", u"BZ", contact + beyondContact * direction);
}

utlBstring corBlockProbCompositeMove::GetRedirect(const utlBstring&) {
  corRegisterMap& registers = *RegisterMap;
  utlBstring codes;
  // Without an enabled control no workplane code is put in front.
  const corAutoCoordCtrl* control = corFindAutoCoordCtrl(registers);
  if (control && (control->IsEnabled() != 0)) {
    switch (control->LocalWorkplaneSwitch()) {
      case corAutoCoordCtrl::kSwitchOff: codes = corRedirectChain({corCode::kWorkplaneOff}); break;
      case corAutoCoordCtrl::kSwitchOn: codes = corRedirectChain({corCode::kWorkplaneOn}); break;
      default: break;
    }
  }
  if (registers.GetRegister(u"DB")->GetString(0) == u"OFF") {
    // Appended to the switch code, so a workplane to be turned on gives WN_OS_OT.
    codes += corRedirectChain({corCode::kProbeSearchStart}, corCode::kProbeTouch);
    SharedData->CompositeProbeRedirected = true;
    RedirectNote = ReportRedirect(u"Probing Composite moves are disabled in this option file.",
                                  corCode::kProbeComposite, corCode::kProbeSearchStart, corCode::kProbeTouch);
    return codes;
  }
  codes += Id;
  return codes;
}

utlBstring corBlockProbCompositeMove::BeginOutput() {
  CarryThroughTransformer(*RegisterMap, *WPTransform, true);
  StepPending = 1;
  return {};
}
