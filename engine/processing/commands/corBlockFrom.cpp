#include "engine/processing/commands/corBlockFrom.h"

#include "engine/foundation/registers/corRegRate.h"
#include "engine/processing/motion/corBlockMachine.h"
#include "engine/processing/motion/corFromPoint.h"
#include "engine/processing/positioning/corPositioningPlanner.h"
#include "engine/processing/positioning/corWorkplaneAxisTurn.h"

namespace {

const char16_t* const kPointNames[] = {u"X", u"Y", u"Z"};
const char16_t* const kAxisNames[] = {u"IT", u"JT", u"KT"};
const char16_t* const kFromPointNames[] = {u"XF", u"YF", u"ZF"};
const char16_t* const kFromAxisNames[] = {u"IF", u"JF", u"KF"};

}  // namespace

void corBlockFrom::OnCommand() {
  corRegisterMap& registers = *RegisterMap;
  const corRegisterMap::PointRegisters point = registers.FindPointRegisters(u"XF", u"YF", u"ZF");
  const corRegisterMap::PointRegisters vector = registers.FindPointRegisters(u"IF", u"JF", u"KF");
  corPositioningPlanner planner(SharedData->Positioning);
  const bool turning = SharedData->Positioning.ReorientPending();
  if (turning) {
    // A 3+2 workplane's turn onto its axis. The toolpath's own from point
    // stays kept.
    planner.TurnOnWayWritten();
    for (int k = 0; k < 3; ++k) {
      corSetOwn(*point[k], SharedData->Positioning.TurnPose()[k], 0);
      corSetOwn(*vector[k], SharedData->Positioning.TurnPose()[3 + k], 0);
    }
  } else {
    // The way onto this from point turns the tool as well.
    planner.TurnDone();
    // A toolpath start before this command may have left the machine's
    // answer in the registers: the transformer gets the point the toolpath
    // gave.
    corTakeFromPoint(*SharedData, point, vector);
  }
  WayPending =
      static_cast<std::int32_t>(SharedData->Positioning.MachinePlaced() && SharedData->Positioning.FromWayDefined());
  const corPoseBeforeTurn before(*SharedData);
  // Where no way goes there the machine stands at the from point; one beyond
  // the travel it never reaches refuses nothing (the moves are checked).
  if ((WayPending != 0) || turning) registers.MoveMultiaxis(1, point, vector, 1, 1);
  else
    corStandAtFromPoint(registers, *InfoOutput, point, vector);
  // Without a way (after a tool change) the turn is made at once.
  if (turning && !SharedData->Positioning.MachinePlaced()) before.Keep(*SharedData);
  // The tool now stands at the from point, not at the last move's X Y Z: a
  // workplane before the next move must not put it back there. A turn leaves
  // it where it stood, along another axis: a later workplane checks it there.
  if (!turning) planner.AtFromPoint();
  auto& feed = static_cast<corRegRate&>(*registers.GetRegister(u"F"));
  // The programmed feed stays as the command gave it.
  feed.corRegBase::SetReal(feed.Clamp(feed.GetReal(0)), feed.GetDecimals(), 0);
  WPTransform->TransformAll(0);
  if (WayPending == 0) return;
  // The way ends where a move to the from point would: X Y Z and the rotary
  // axes hold the machine's answer there, for the way's words (and the
  // option file's script) and for the next move, which starts there.
  for (int which = 0; which < 2; ++which)
    for (int k = 0; k < 3; ++k)
      corSetOwn(*registers.GetRegister(kPointNames[k]), corRawValue(*registers.GetRegister(kFromPointNames[k]), which),
                which);
  registers.BindMachineAxes();
}

utlBstring corBlockFrom::BeginOutput() {
  if (WayPending != 0) return corBlockBase::BeginOutput();
  // The machine stands at the from point already: nothing to write, but the
  // tool axis is the from point's all the same.
  TakeFromAxis();
  StepPending = 0;
  return {};
}

void corBlockFrom::BeforeEvaluate() { TakeFromAxis(); }

void corBlockFrom::TakeFromAxis() {
  corRegisterMap& registers = *RegisterMap;
  for (int which = 0; which < 2; ++which)
    for (int k = 0; k < 3; ++k)
      corSetOwn(*registers.GetRegister(kAxisNames[k]), corRawValue(*registers.GetRegister(kFromAxisNames[k]), which),
                which);
  registers.BindMachineAxes();
}
