// The steps that every input path takes: program start, init command,
// start position, command hook, cutting times, progress and completion.
#include "engine/commands/corCommandCatalogue.h"
#include "engine/foundation/geometry/matNumericFloors.h"
#include "engine/foundation/util/utlReportedError.h"
#include "engine/processing/positioning/corPositioningPlanner.h"
#include "engine/processing/preload/corModelScan.h"
#include "engine/processing/preload/corPreloadScan.h"
#include "engine/processing/processors/corProcessorBase.h"

#include <algorithm>
#include <iterator>

namespace {

void SetText(corRegisterMap& registers, const char16_t* id, const utlBstring& text) {
  registers.GetRegister(id)->SetString(text);
}

}  // namespace

void corProcessorBase::StartProgram(const utlBstring& name, std::u16string_view units, bool multiaxis) {
  corRegisterMap& registers = *RegisterMap;
  SetText(registers, u"PA", name);

  // Only an upper-case first letter names the units; anything else counts
  // as millimetres and leaves SC alone.
  corLinearUnits input = corLinearUnits::kMillimetres;
  if (!units.empty() && units.front() == u'M') {
    SetText(registers, u"SC", u"MM");
  } else if (!units.empty() && units.front() == u'I') {
    SetText(registers, u"SC", u"INCH");
    input = corLinearUnits::kInches;
  }

  int conversion = corOutputWriter::kNoConversion;
  if (SharedData.Units == corLinearUnits::kAsInput) {
    SetText(registers, u"UE", input == corLinearUnits::kInches ? u"INCH" : u"MM");
    SharedData.Units = input;
  } else if (SharedData.Units == corLinearUnits::kMillimetres && input == corLinearUnits::kInches) {
    conversion = corOutputWriter::kInchToMillimetre;
  } else if (SharedData.Units == corLinearUnits::kInches && input == corLinearUnits::kMillimetres) {
    conversion = corOutputWriter::kMillimetreToInch;
  }
  OutputController->SetUnitConversion(conversion);
  InputCheck.StartProgram(input == corLinearUnits::kInches);

  SharedData.ThreeAxisProgram = !multiaxis;
  SharedData.MultiaxisUsed = multiaxis;
  corAutoCoordCtrl& coordCtrl = *autoCoordCtrl_;
  if (!multiaxis && (coordCtrl.ThreeAxisToolTip != 0)) coordCtrl.AttachPointSetting = corAutoCoordCtrl::kToolTip;
  if (!multiaxis) coordCtrl.SetMachiningMode(corAutoCoordCtrl::kThreeAxis);
  else
    coordCtrl.SetMachiningMode(SharedData.MultiaxisOn ? corAutoCoordCtrl::kContinuous
                                                      : corAutoCoordCtrl::kThreePlusTwo);

  registers.ApplyUnitDecimals(WordFormatMap);
  if (ProcessingMode() == corProcessingMode::kPreview) BlockMap->Find(corCode::kProgramStart)->OnCommand();
}

void corProcessorBase::RunStartPosition() {
  BlockMap->GetWPTransform()->UpdateWorkplane();
  // Without a linked transformer there is nothing to compensate.
  if (RegisterMap->Transformer) RegisterMap->SetGeometryCompensation();
  SharedData.ControllerModelChanged = true;
}

void corProcessorBase::TurnBeforeMove(std::u16string_view code) {
  // A from point's way turns the tool itself, and the program's end needs no
  // turn; a tool change turns the transformer where it stands (its block).
  corPositioningPlanner planner(SharedData.Positioning);
  if (code == corCode::kFrom || code == corCode::kProgramEnd) {
    planner.TurnDone();
    return;
  }
  // Only commands that position the transformer.
  if (!corCommandCatalogue::Has(code, corCommandTrait::kMoves)) return;
  planner.TurnDone();
  // A move's point, and in continuous work its own tool axis; in 3+2 work
  // the tool goes along the workplane's axis.
  const char16_t* const pose[6] = {u"X", u"Y", u"Z", u"IT", u"JT", u"KT"};
  const int kept = SharedData.MultiaxisOn ? 6 : 3;
  if (code == corCode::kRapidMove) {
    // The way goes to the rapid's pose.
    double turnPose[6];
    std::copy(SharedData.Positioning.TurnPose(), SharedData.Positioning.TurnPose() + 6, turnPose);
    for (int k = 0; k < kept; ++k) turnPose[k] = *RegisterMap->GetRegister(pose[k])->GetRawRealRef(0);
    planner.TurnPoseIs(turnPose);
    planner.MoveWrittenByWay();
  }
  // The way leaves the machine's answer in X Y Z and IT JT KT; a move after
  // it still needs its own pose there.
  double target[2][6];
  for (int which = 0; which < 2; ++which)
    for (int k = 0; k < kept; ++k) target[which][k] = *RegisterMap->GetRegister(pose[k])->GetRawRealRef(which);
  planner.TurnOnWay();
  corBlockBase& from = *BlockMap->Find(corCode::kFrom);
  from.OnCommand();
  OutputController->WriteCommand(corCode::kFrom, from);
  if (SharedData.Positioning.SkipMove()) return;
  for (int which = 0; which < 2; ++which)
    for (int k = 0; k < kept; ++k) {
      corRegBase& reg = *RegisterMap->GetRegister(pose[k]);
      reg.SetReal(target[which][k], reg.GetDecimals(), which);
    }
}

void corProcessorBase::PrepareTurnBeforeCycle(std::u16string_view code) {
  const corPositioningState& state = SharedData.Positioning;
  if (!state.FromWayDefined() || !state.MoveMade() || !state.MachinePlaced()) return;
  if (!corCommandCatalogue::IsCycle(code)) return;
  const char16_t* const pose[6] = {u"X", u"Y", u"Z", u"IT", u"JT", u"KT"};
  double target[6];
  for (int k = 0; k < 6; ++k) target[k] = *RegisterMap->GetRegister(pose[k])->GetRawRealRef(0);
  const matVector3D axis(target[3], target[4], target[5]);
  const double* const toolPose = SharedData.Positioning.ToolPose();
  const matVector3D standing(toolPose[3], toolPose[4], toolPose[5]);
  if (axis.Length() < matZeroAxisLength || standing.Length() < matZeroAxisLength || axis.AngleTo(standing) <= 0.001)
    return;
  // The way comes down no lower than the hole's R plane: the clearance (CP)
  // over its top, which lies BT under its point along its axis.
  const double rise =
      *RegisterMap->GetRegister(u"CP")->GetRawRealRef(0) - *RegisterMap->GetRegister(u"BT")->GetRawRealRef(0);
  if (rise > 0) {
    const matVector3D unit = axis * (1.0 / axis.Length());
    for (int k = 0; k < 3; ++k) target[k] += rise * unit.Component(k);
  }
  corPositioningPlanner(SharedData.Positioning).TurnWithNextMove(target);
}

void corProcessorBase::RunInitCommand() {
  utlBstring text;
  OutputController->BlockText(corCode::kInitCommand, text, 1);
  if (text.empty()) return;
  Error(0, kInitCommandWrote,
        u"'%br(%1)%' has generated an output string. This command can be used only for parameters' "
        u"initialisation or for calling an advanced script. Any output to NC-program is forbidden.",
        u"TI");
  throw utlReportedError();
}

void corProcessorBase::SumCuttingTimes(const qvxml::Document* document) {
  if (!document) return;
  // The model scan's sum, which the run takes from its one walk.
  SetTotalCuttingTime(corModelScan(document, false).CuttingTime());
}

void corProcessorBase::PreloadScan(const qvxml::Document* document) {
  corPreloadScan(ToolList, ToolpathList).ScanModel(document, SharedData);
}

void corProcessorBase::ScanModel(const qvxml::Document* document, qvxml::NodeList* commands) {
  corModelScan scan(document, commands != nullptr);
  if (document) SetTotalCuttingTime(scan.CuttingTime());
  corPreloadScan preload(ToolList, ToolpathList);
  scan.Preload(preload, SharedData);
  if (commands) *commands = scan.TakeCommands();
}

void corProcessorBase::SetTotalCuttingTime(double sum) {
  const utlSafePointer<corRegBase> total = RegisterMap->GetRegister(u"SG");
  total->SetReal(sum, total->GetDecimals(), 0);
}

bool corProcessorBase::PollStop() {
  const bool stop = StopEvent.Wait(0) == qvsync::WaitResult::kSignalled;
  Stopped = stop ? 1 : 0;
  return stop;
}

void corProcessorBase::FireProgress() {
  const int total = CommandsTotal;
  if (total <= 0) return;
  const int read = CommandsRead;
  const float percent = static_cast<float>(read * 100.0 / total);
  // One step per call: after a jump the steps catch up command by command.
  if (static_cast<float>(ProgressStep) > percent || percent >= 100.0f) return;
  ProgressStep += 5;
  fire_on_progress(static_cast<std::uint32_t>(read), static_cast<std::uint32_t>(total));
}

void corProcessorBase::CloseOutputAtEnd() {
  // An error shown already (the script's own, at its start) still failed the run.
  if ((Stopped != 0) || IsReported() || RunFailed()) OutputController->CloseWithErrors();
  else
    OutputController->Close();
}

void corProcessorBase::ReportCompletion() {
  if (Stopped != 0) Error(0, kProcessingTerminated, u"Processing has terminated");
  fire_on_completed(static_cast<std::uint32_t>(CommandsRead.load()), static_cast<std::uint32_t>(CommandsTotal.load()),
                    static_cast<std::uint32_t>(GetStoredCode()));
}
