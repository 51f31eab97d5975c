// The steps that every input path takes: program start, init command,
// start position, command hook, cutting times, progress and completion.
#include "engine/commands/corCommandCatalogue.h"
#include "engine/foundation/geometry/matNumericFloors.h"
#include "engine/foundation/util/utlReportedError.h"
#include "engine/processing/motion/corBlockMachine.h"
#include "engine/processing/positioning/corPositioningPlanner.h"
#include "engine/processing/positioning/corWayOfCommand.h"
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

// Settles in turn the units, the kind of program and the machining mode, then the decimals and
// positioning that build on them. A kAsInput setting is replaced by the real units here, so a
// second start on the same SharedData no longer follows its input.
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

  // A conversion is needed only when option file and input name different units: inches read for a
  // millimetre option file give kInchToMillimetre, equal units give none.
  int conversion = corOutputWriter::kNoConversion;
  // Taking over the input's units makes both sides equal, so no conversion follows. This is the
  // one branch that writes UE.
  if (SharedData.Units == corLinearUnits::kAsInput) {
    SetText(registers, u"UE", input == corLinearUnits::kInches ? u"INCH" : u"MM");
    SharedData.Units = input;
  } else if (SharedData.Units == corLinearUnits::kMillimetres && input == corLinearUnits::kInches) {
    conversion = corOutputWriter::kInchToMillimetre;
  } else if (SharedData.Units == corLinearUnits::kInches && input == corLinearUnits::kMillimetres) {
    conversion = corOutputWriter::kMillimetreToInch;
  }
  OutputController->SetUnitConversion(conversion);
  // Takes the units of the input, not those of the output settled above.
  InputCheck.StartProgram(input == corLinearUnits::kInches);

  SharedData.ThreeAxisProgram = !multiaxis;
  SharedData.MultiaxisUsed = multiaxis;
  corAutoCoordCtrl& coordCtrl = *autoCoordCtrl_;
  // Overrides the option file's attach point for three-axis programs only; a multiaxis program
  // keeps its setting.
  if (!multiaxis && (coordCtrl.ThreeAxisToolTip != 0)) coordCtrl.AttachPointSetting = corAutoCoordCtrl::kToolTip;
  if (!multiaxis) coordCtrl.SetMachiningMode(corAutoCoordCtrl::kThreeAxis);
  else
    coordCtrl.SetMachiningMode(SharedData.MultiaxisOn ? corAutoCoordCtrl::kContinuous
                                                      : corAutoCoordCtrl::kThreePlusTwo);

  // Done before the next call, which reads the decimals of Z from the registers and formats
  // changed here.
  registers.ApplyUnitDecimals(WordFormatMap);
  corPositioningAtProgramStart(SharedData, corFormatDecimals(*WordFormatMap, *registers.GetRegister(u"Z")));
  // Runs the block's hook without writing its text.
  if (ProcessingMode() == corProcessingMode::kPreview) BlockMap->Find(corCode::kProgramStart)->OnCommand();
}

void corProcessorBase::RunStartPosition() {
  BlockMap->GetWPTransform()->UpdateWorkplane();
  // Without a linked transformer there is nothing to compensate.
  if (RegisterMap->Transformer) RegisterMap->SetGeometryCompensation();
  // Set with or without a transformer.
  SharedData.ControllerModelChanged = true;
}

// Makes a pending way as a command of its own before the move: hook, output, then the note that it
// was written. The hook comes first because the text is made from what it leaves in the registers.
// Those then hold the pose of the way, so the move gets its own back, unless the way has already
// written the move.
void corProcessorBase::WayBeforeMove(std::u16string_view code) {
  corWayBeforeMove way(*RegisterMap, SharedData, code);
  if (!way.Due()) return;
  corBlockBase& from = *BlockMap->Find(corCode::kFrom);
  from.OnCommand();
  OutputController->WriteCommand(corCode::kFrom, from);
  CommandWritten(corCode::kFrom);
  if (!way.WroteTheMove()) way.GiveTheMoveItsPose();
}

void corProcessorBase::CommandWritten(std::u16string_view code) { corCommandWritten(*RegisterMap, SharedData, code); }

// Asks for the text of the TI block and accepts only an empty one. The message is filed before the
// throw, and the exception itself carries no text.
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

// Gets the sum, the preload lists and the command list from one pass over the document. Elements
// are gathered only when a list is asked for. The preload also runs for a null document, which is
// what empties the lists, whereas SG is then left alone.
void corProcessorBase::ScanModel(const qvxml::Document* document, qvxml::NodeList* commands) {
  corModelScan scan(document, commands != nullptr);
  if (document) SetTotalCuttingTime(scan.CuttingTime());
  corPreloadScan preload(ToolList, ToolpathList);
  scan.Preload(preload, SharedData);
  if (commands) *commands = scan.TakeCommands();
}

// Keeps the register's decimals and replaces only the value.
void corProcessorBase::SetTotalCuttingTime(double sum) {
  const utlSafePointer<corRegBase> total = RegisterMap->GetRegister(u"SG");
  total->SetReal(sum, total->GetDecimals(), 0);
}

bool corProcessorBase::PollStop() {
  // A wait of 0 asks for the state without blocking. Stopped follows the event both ways, so it
  // returns to 0 once the event has been reset.
  const bool stop = StopEvent.Wait(0) == qvsync::WaitResult::kSignalled;
  Stopped = stop ? 1 : 0;
  return stop;
}

void corProcessorBase::FireProgress() {
  const int total = CommandsTotal;
  if (total <= 0) return;
  // Read once into a local, so the percentage and the event report the same count even if the
  // counter moves on meanwhile.
  const int read = CommandsRead;
  // The factor 100.0 makes this a floating-point calculation, so large counts do not overflow and
  // 1 of 3 gives 33.3 instead of 0.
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
  // Filed before the event, since GetStoredCode below has to return the code of this error.
  if (Stopped != 0) Error(0, kProcessingTerminated, u"Processing has terminated");
  fire_on_completed(static_cast<std::uint32_t>(CommandsRead.load()), static_cast<std::uint32_t>(CommandsTotal.load()),
                    static_cast<std::uint32_t>(GetStoredCode()));
}
