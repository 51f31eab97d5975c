/*
 * Starts a toolpath: names it for messages, finds the next different tool and, while StartPending
 * is set, places the machine at the from-point. The toolpath index is raised first because the
 * tool lookup reads the list at that index, and the workplane is set last, after the from-point
 * move.
 */
#include "engine/processing/blocks/corBlockToolpathStart.h"

#include "engine/processing/blocks/corBlockTransformer.h"
#include "engine/processing/preload/corPreloadInfoList.h"

namespace {

double ToolNumber(const corPreloadInfoList& toolpaths, int index) {
  return toolpaths.At(index).GetValue(u"TN").ToDouble();
}

}  // namespace

void corBlockToolpathStart::OnCommand() {
  InfoOutput->SetToolpathName(RegisterMap->GetRegister(u"TP")->GetString(0));
  ++SharedData->ToolpathIndex;
  if (SharedData->ToolpathList) LookUpNextTool();
  if (SharedData->StartPending) StartAtFromPoint();
  WPTransform->SetWorkplane();
}

// Steps forward until the tool number differs or the list ends. For tools 1, 1, 2, 3 at index 0 it
// passes index 1 and stops at index 2, so PN gets 2. The last toolpath has nothing after it and
// gets its own number.
void corBlockToolpathStart::LookUpNextTool() {
  const corPreloadInfoList& toolpaths = *SharedData->ToolpathList;
  const int last = toolpaths.Count() - 1;
  int index = SharedData->ToolpathIndex;
  const double current = ToolNumber(toolpaths, index);
  double next = current;
  do {
    if (index < last) ++index;
    next = ToolNumber(toolpaths, index);
  } while (index < last && next == current);
  RegisterMap->GetRegister(u"PN")->SetReal(next, 0, 0);
}

void corBlockToolpathStart::StartAtFromPoint() {
  corRegisterMap& registers = *RegisterMap;
  ImxsTrsLink& transformer = corRequireTransformer(registers, *InfoOutput);
  // The from point is the tool's own position: no tool-length offset.
  corRegBase& toolLength = *registers.GetRegister(u"TL");
  const double savedLength = *toolLength.GetRawRealRef(0);
  toolLength.SetReal(0.0, toolLength.GetDecimals(), 0);
  const corRegisterMap::PointRegisters point = registers.FindPointRegisters(u"XF", u"YF", u"ZF");
  const corRegisterMap::PointRegisters vector = registers.FindPointRegisters(u"IF", u"JF", u"KF");
  registers.MoveMultiaxis(1, point, vector, 1, 1);
  // The length goes back before the machine coordinates are refreshed, so the steps from here on
  // work with the real tool length.
  toolLength.SetReal(savedLength, toolLength.GetDecimals(), 0);
  registers.RefreshMachineCoordinates();
  WPTransform->TransformAll(0);
  SharedData->StartPending = 0;
  registers.SetGeometryCompensation();
  double p[3], v[3];
  for (int k = 0; k < 3; ++k) {
    p[k] = *point[k]->GetRawRealRef(0);
    v[k] = *vector[k]->GetRawRealRef(0);
  }
  // Only the transformer's own state is meant; its answer changes nothing here.
  int isSet = 0;
  transformer.SetPosition(p, v, 0, &isSet);
}
