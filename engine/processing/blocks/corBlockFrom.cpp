#include "engine/processing/blocks/corBlockFrom.h"

#include "engine/foundation/registers/corRegRate.h"
#include "engine/processing/blocks/corBlockMachine.h"
#include "engine/processing/blocks/corFromPoint.h"

void corBlockFrom::OnCommand() {
  corRegisterMap& registers = *RegisterMap;
  const corRegisterMap::PointRegisters point = registers.FindPointRegisters(u"XF", u"YF", u"ZF");
  const corRegisterMap::PointRegisters vector = registers.FindPointRegisters(u"IF", u"JF", u"KF");
  // A toolpath start before this command may have left the machine's answer
  // in the registers: the transformer gets the point the toolpath gave.
  corTakeFromPoint(*SharedData, point, vector);
  registers.MoveMultiaxis(1, point, vector, 1, 1);
  // The tool now stands at the from point, not at the last move's X Y Z: a
  // workplane before the next move must not put it back there.
  SharedData->MoveMade = 0;
  auto& feed = static_cast<corRegRate&>(*registers.GetRegister(u"F"));
  // The programmed feed stays as the command gave it.
  feed.corRegBase::SetReal(feed.Clamp(feed.GetReal(0)), feed.GetDecimals(), 0);
  WPTransform->TransformAll(0);
}

void corBlockFrom::BeforeEvaluate() {
  corRegisterMap& registers = *RegisterMap;
  const char16_t* const from[] = {u"IF", u"JF", u"KF"};
  const char16_t* const to[] = {u"IT", u"JT", u"KT"};
  for (int which = 0; which < 2; ++which)
    for (int k = 0; k < 3; ++k)
      corSetOwn(*registers.GetRegister(to[k]), corRawValue(*registers.GetRegister(from[k]), which), which);
  registers.BindMachineAxes();
}
