#include "engine/processing/commands/corBlockCycle.h"

#include <cmath>
#include <cstdio>

#include "engine/foundation/util/utlReportedError.h"
#include "engine/processing/commands/corRedirectChain.h"
#include "engine/processing/motion/corBlockMachine.h"
#include "engine/processing/positioning/corWayOfCommand.h"

namespace {

// A feed rate as the feed-check message shows it: no decimals, six places wide.
utlBstring FeedText(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%6.f", value);
  return utlBstring::FromUtf8(text);
}

}  // namespace

void corBlockCycle::Fail(int number, const char16_t* text, const char16_t* a1, const char16_t* a2) {
  InfoOutput->Error(0, number, text, a1, a2);
  throw utlReportedError();
}

utlBstring corBlockCycle::GetRedirect(const utlBstring& code) {
  utlBstring codes;
  corAutoCoordCtrl* control = corFindAutoCoordCtrl(*RegisterMap);
  if (control && (control->IsToolAxisTilted() != 0)) {
    if (!SharedData->MultiaxisDrilling) Fail(99, u"Multi-Axis drilling cycles aren't enabled in the option file");
    if (control->IsEnabled() == 0) {
      if (!IsToolAlongMachineZ())
        Fail(100, u"Multi-Axis drilling cycle can't be processed without Automatic Coordinate Control (ACC)");
    } else if (!(SharedData->MultiaxisDrillAvoidACC && IsToolAlongMachineZ())) {
      if (control->GetLocalWorkplaneFlag(corAutoCoordCtrl::kThreePlusTwo) == 0)
        Fail(101, u"Multi-Axis drilling cycle can't be processed. Turn ON Local Workplane for 3+2 trajectories");
      codes = OpenCycleWorkplane();
    }
  }
  codes += code;
  return codes;
}

bool corBlockCycle::IsToolAlongMachineZ() {
  const mtkKinematicChain& chain = corUpdatedChain(*RegisterMap, *InfoOutput);
  const utlSafePointer<mtkJoint> gaugeFace = chain.FindJoint(u"GAUGE_FACE");
  if (!gaugeFace) return false;
  int flip = 0;
  const double tolerance = corParallelTolerance(*RegisterMap, *InfoOutput);
  return corAxisAlignment(gaugeFace->world.vector, chain, u"Z", tolerance, flip) == corAxisAligned && flip == 0;
}

utlBstring corBlockCycle::OpenCycleWorkplane() {
  corSharedData& shared = *SharedData;
  shared.CycleWorkplaneOpen = true;
  shared.SavedWorkplane.Reset();
  shared.SavedWorkplane.Assign(shared.CurrentWorkplane);
  shared.ReferenceToolAxis = matVector3D(corRawValue(Reg(kIT)), corRawValue(Reg(kJT)), corRawValue(Reg(kKT)));
  WPTransform->WorkplaneFromMachine(shared.CurrentWorkplane.workplane.origin, shared.ReferenceToolAxis,
                                    shared.CurrentWorkplane);
  // With the cycle's workplane open, SetWorkplane keeps the record just built.
  WPTransform->SetWorkplane();
  return corRedirectChain({corCode::kMultiaxisOff, corCode::kWorkplane, corCode::kWorkplaneOn});
}

utlBstring corBlockCycle::BeginOutput() {
  corRegisterMap& registers = *RegisterMap;
  double hole[6];
  corPoseOfRegisters(registers, hole);
  const corCamNext next = corNextStart(*SharedData, corNextKind::kCycle, hole);
  // The heights as they came: the first hole's top lies BT under its point,
  // the R plane CP over the top.
  const double belowPoint = corRawValue(Reg(kBT));
  const double clearance = corRawValue(Reg(kCP));
  registers.MoveMultiaxis(1, {&Reg(kX), &Reg(kY), &Reg(kZ)}, {&Reg(kIT), &Reg(kJT), &Reg(kKT)}, 0, 1);
  registers.RefreshMachineCoordinates();
  registers.BindMachineAxes();
  WPTransform->TransformAll(0);
  corPlanCycleStart(registers, *SharedData, next, corRawValue(Reg(kZ)), belowPoint, clearance);
  ConvertHeights();
  StepPending = 1;
  return {};
}

void corBlockCycle::ConvertHeights() {
  const corSharedData& shared = *SharedData;
  corRegBase& cp = Reg(kCP);
  corRegBase& fd = Reg(kFD);
  corRegBase& bt = Reg(kBT);
  corRegBase& di = Reg(kDI);
  corRegBase& dt = Reg(kDT);
  corRegBase& rt = Reg(kRT);
  // Every formula uses the heights as they came in, never a converted one;
  // the tool's Z is its coordinate in the current local workplane.
  const double z = Reg(kZ).GetRealEx(2, 0, 0, 0, 0);
  const double clear = cp.GetRealEx(0, 0, 0, 0, 0), first = fd.GetRealEx(0, 0, 0, 0, 0),
               top = bt.GetRealEx(0, 0, 0, 0, 0), total = dt.GetRealEx(0, 0, 0, 0, 0),
               retract = rt.GetRealEx(0, 0, 0, 0, 0);

  // Each height by its origin: 1 clear plane, 2 hole top, 3 total depth, 4
  // the tool; any other origin keeps the height as it came.
  using ByOrigin = double[4];
  const auto write = [](corRegBase& reg, const ByOrigin& row, int origin, double asItCame, bool negative) {
    const double value = origin >= 1 && origin <= 4 ? row[origin - 1] : asItCame;
    corSetOwn(reg, negative ? -value : value);
  };
  write(cp, {clear, top - clear, total - clear, z - clear}, shared.DrillClearPlaneOrigin, clear,
        shared.DrillClearPlaneNegative);
  write(fd, {first - clear, first - top, total - first, z - first}, shared.DrillFirstDepthOrigin, first,
        shared.DrillFirstDepthNegative);
  write(bt, {top - clear, top, total - top, z - top}, shared.DrillHoleTopOrigin, top, shared.DrillHoleTopNegative);
  if (shared.DrillPeckDepthNegative) corSetOwn(di, -di.GetRealEx(0, 0, 0, 0, 0));
  write(dt, {total - clear, total - top, total, z - total}, shared.DrillTotalDepthOrigin, total,
        shared.DrillTotalDepthNegative);
  write(rt, {retract + clear, retract + top, retract + total, retract + z}, shared.DrillRetract2ndHeightOrigin, retract,
        shared.DrillRetract2ndHeightNegative);
}

void corBlockCycle::BeforeEvaluate() {
  // Unrounded: a cycle feed a fraction above the maximum is above it,
  // whatever the feed's word format shows.
  const auto value = [&](std::size_t id) { return Reg(id).GetRealEx(0, 0, 0, 0, 0); };
  const double cycleFeed = value(kCF);
  const double maximum = value(kMF);
  // A value that is not a number passes; a maximum of 0 is no exception.
  if (maximum < cycleFeed)
    Fail(36, u"Cycle feed rate %1 exceeds maximum cutting feed rate limit %2", FeedText(cycleFeed).c_str(),
         FeedText(maximum).c_str());
  if (value(kPT) == 0.0) {
    const double speed = value(kS);
    corRegBase& pt = Reg(kPT);
    // No spindle speed: the pitch stays as it is rather than infinite.
    if (speed != 0.0) pt.SetReal(cycleFeed / speed, corFormatDecimals(*WordFormats, pt), 0);
  }
  WPTransform->TransformAll(0);
}
