#include "engine/processing/commands/corBlockFrom.h"

#include "engine/foundation/registers/corRegRate.h"
#include "engine/processing/motion/corBlockMachine.h"
#include "engine/processing/motion/corFromPoint.h"
#include "engine/processing/positioning/corWayOfCommand.h"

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
  const corFromPosition position = corTakeFromPosition(registers, *SharedData, *InfoOutput, point, vector);
  WayPending = position.way ? 1 : 0;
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
  corPlanWayOnto(*SharedData, position.next, corRawValue(*registers.GetRegister(u"Z")));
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
