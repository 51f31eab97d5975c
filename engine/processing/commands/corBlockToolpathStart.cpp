#include "engine/processing/commands/corBlockToolpathStart.h"

#include "engine/foundation/util/utlReportedError.h"
#include "engine/processing/motion/corBlockCoordCtrl.h"
#include "engine/processing/motion/corBlockTransformer.h"
#include "engine/processing/motion/corFromPoint.h"
#include "engine/processing/positioning/corPositioningPlanner.h"
#include "engine/processing/positioning/corWorkplaneAxisTurn.h"
#include "engine/processing/preload/corPreloadInfoList.h"

namespace {

double ToolNumber(const corPreloadInfoList& toolpaths, int index) {
  return toolpaths.At(index).GetValue(u"TN").ToDouble();
}

}  // namespace

void corBlockToolpathStart::OnCommand() {
  InfoOutput->SetToolpathName(RegisterMap->GetRegister(u"TP")->GetString(0));
  ++SharedData->ToolpathIndex;
  corPositioningPlanner(SharedData->Positioning).ToolpathStarted();
  if (SharedData->ToolpathList) LookUpNextTool();
  if (SharedData->StartPending) StartAtFromPoint();
  WPTransform->SetWorkplane();
  corEnterThreePlusTwoWork(*RegisterMap, *SharedData, corFindAutoCoordCtrl(*RegisterMap));
}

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
  const corRegisterMap::PointRegisters point = registers.FindPointRegisters(u"XF", u"YF", u"ZF");
  const corRegisterMap::PointRegisters vector = registers.FindPointRegisters(u"IF", u"JF", u"KF");
  // Without a from point the first move is where the machine starts: it is
  // not put at a point that no record holds.
  bool fromPoint = corTakeFromPoint(*SharedData, point, vector);
  if (fromPoint) {
    // The from point is the tool's own position: no tool-length offset.
    corRegBase& toolLength = *registers.GetRegister(u"TL");
    const double savedLength = *toolLength.GetRawRealRef(0);
    toolLength.SetReal(0.0, toolLength.GetDecimals(), 0);
    try {
      // Beyond the travel the machine never stands there: it starts where
      // it stands, as without a from point.
      fromPoint = corStandAtFromPoint(registers, *InfoOutput, point, vector);
    } catch (const utlReportedError&) {
      toolLength.SetReal(savedLength, toolLength.GetDecimals(), 0);
      throw;
    }
    toolLength.SetReal(savedLength, toolLength.GetDecimals(), 0);
  }
  registers.RefreshMachineCoordinates();
  WPTransform->TransformAll(0);
  SharedData->StartPending = false;
  registers.SetGeometryCompensation();
  if (!fromPoint) return;
  // The registers now hold the machine's answer; the transformer is aimed at
  // the from point itself. Only its own state is meant: its answer changes
  // nothing here.
  const double* const from = SharedData->Positioning.FromPoint();
  int isSet = 0;
  transformer.SetPosition(from, from + 3, 0, &isSet);
}
