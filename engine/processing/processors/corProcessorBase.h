#pragma once
// The engine's processing state and the driver that its input paths share.
// One instance per engine object (a virtual base of the processors, the
// option-file reader and the engine object). It owns the data model of a run
// (registers, word formats, tables, blocks, the output writer, the
// pre-initialisation storage, the preload lists and the shared settings),
// the counters and flags of the running job and the process's stop and end
// events, and it is the message output of everything that processing does.
//
// The steps every input path takes for a command: start the NC program,
// run the TI block while commands are gathered, apply the start position,
// run a command's hook, fire progress and completion.
//
// Errors are filed through this message output and raised as utlReportedError.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string_view>
#include <type_traits>

#include "compat/events/named_event.h"
#include "compat/object/hresult.h"
#include "compat/object/variant.h"
#include "compat/xml/document.h"
#include "engine/commands/corCommandCatalogue.h"
#include "engine/foundation/formats/corWordFormatMap.h"
#include "engine/foundation/registers/corRegisterMap.h"
#include "engine/foundation/registers/corSharedData.h"
#include "engine/foundation/tables/corTableMap.h"
#include "engine/foundation/util/utlBstring.h"
#include "engine/foundation/util/utlSafePointer.h"
#include "engine/foundation/util/utlSmartPtr.h"
#include "engine/processing/commands/corBlockMap.h"
#include "engine/processing/messages/corInfoOutput.h"
#include "engine/processing/motion/corAutoCoordCtrl.h"
#include "engine/processing/output/corBlockMapRunner.h"
#include "engine/processing/output/corOutputWriter.h"
#include "engine/processing/positioning/corWayBeforeMove.h"
#include "engine/processing/preload/corPreInitDataStorage.h"
#include "engine/processing/preload/corPreloadInfoList.h"
#include "engine/processing/processors/corInputCheck.h"

class corProcessorBase : public corInfoOutput {
 public:
  // How long a new job waits for the run before it.
  static constexpr long kBusyWaitMs = 2000;
  // The engine's numbers of this driver's errors.
  static constexpr int kAlreadyRunning = 35;
  static constexpr int kInitCommandWrote = 46;

  // Builds the data model with its parts linked to each other and to this
  // message output, and creates (or opens) the process's two events. The
  // engine object's constructor ends with ResetState.
  corProcessorBase();
  ~corProcessorBase() override;
  corProcessorBase(const corProcessorBase&) = delete;
  corProcessorBase& operator=(const corProcessorBase&) = delete;

  // Back to the state before any option file: shared settings, register
  // map, standard blocks, default word format, identity workplane, tool
  // vectors 0 0 1, empty tables and preload lists, events reset, counters 0.
  // Run at construction and after every run; never fails.
  virtual void ResetState();
  // The process's stop and end events reset (part of ResetState): every
  // engine and the transformer of the process share them.
  void ResetProcessEvents();
  // Releases what one run held: the command code, the script, the input
  // model, the block nesting and the model document.
  void ReleaseRunObjects();
  // The engine object releases its script here (ReleaseRunObjects calls it).
  virtual void ReleaseScript() {}

  // --- The run of this engine (the run control marks it) --------------------
  // Returns once this engine runs no job, waiting up to kBusyWaitMs for the
  // one it runs; error 35 (raised) when that run goes on.
  void WaitIfBusy();
  // WaitIfBusy and the mark of a new run, in one step, so that two callers
  // cannot both start a run.
  void BeginRun();
  // Clears the mark, wakes the callers waiting in WaitIfBusy and sets the
  // end event.
  void EndRun();
  bool IsRunning() const { return Running.load() != 0; }

  // The text of the node's attribute; an empty text when it is missing. A
  // null node leaves the text as it was and answers E_POINTER.
  static qvcom::HRESULT GetAttributeText(utlBstring& text, const qvxml::Node& node, std::u16string_view name);

  // --- The steps of a run -----------------------------------------------------
  // Starts the NC program: name PA, input units SC (by an upper-case 'M' or
  // 'I' first), the option file's units or the unit conversion, the program
  // kind, the machining mode and the registers' decimal places.
  void StartProgram(const utlBstring& name, std::u16string_view units, bool multiaxis);
  // The start position, once the parameters up to the next MS are known.
  void RunStartPosition();
  // The command's block hook, before its output. Returns the command's
  // block, for its output. Inline: every command of the program comes here.
  corBlockBase& RunCommandHook(std::u16string_view code) {
    if (!(code.size() == 2 && code[0] == u'P' && code[1] == u'S')) BlockMap->GetWPTransform()->TransformPointsBack();
    if (SharedData.MultiaxisOn) [[unlikely]]
      corPrepareTurnBeforeCycle(*RegisterMap, SharedData, code);
    if (corWayMayBeDue(SharedData)) [[unlikely]]
      WayBeforeMove(code);
    corBlockBase& block = *BlockMap->Find(code);
    block.OnCommand();
    return block;
  }
  // The command is written: the positioning planner learns where it left
  // the tool.
  void CommandWritten(std::u16string_view code);
  // The way the planner decides in front of the command when it moves (a
  // 3+2 workplane's pending turn, the program's first move): the option
  // file's way onto a from point (FR), after which the move runs, or writes
  // nothing where the way went to its point (corWayBeforeMove.h).
  void WayBeforeMove(std::u16string_view code);
  // Runs the TI block; error 46 (raised) when it writes anything.
  void RunInitCommand();
  // SG := the sum of every TM parameter of the model (0 when none).
  void SumCuttingTimes(const qvxml::Document* document);
  // Tool and toolpath lists from the whole model.
  void PreloadScan(const qvxml::Document* document);
  // SumCuttingTimes, then PreloadScan, from one walk of the model. With
  // `commands`, the same walk lists the root's element children there.
  void ScanModel(const qvxml::Document* document, qvxml::NodeList* commands = nullptr);
  // The stop event polled; sets the stopped flag to what it found.
  bool PollStop();
  // A progress event at each 5 % step of commands read.
  void FireProgress();
  // Error 75 after a stop (not raised), then the completion event.
  void ReportCompletion();
  // Closes the output at the end of a run: marked as failed when the run
  // stopped early or an error is stored, so that no file of a failed run
  // looks complete.
  void CloseOutputAtEnd();

  // A parameter of the input given as text (UTF-16, or UTF-8 as a document
  // holds it): checked, then stored in its register; a numeric register
  // takes the number. `lineOf()` gives the line that holds the value, asked
  // only when it is refused.
  template <class TextView, class LineOf>
  void TakeParamText(corRegBase& reg, TextView text, LineOf lineOf) {
    const qvcom::VARTYPE type = reg.GetValueType();
    if (type != qvcom::VT_R8 && type != qvcom::VT_I4) {
      if constexpr (std::is_same_v<TextView, std::string_view>) OutputController->SetInputParam(reg, Utf16Of(text));
      else
        OutputController->SetInputParam(reg, text);
      return;
    }
    const double number = InputCheck.Text(reg, text, lineOf);
    if (type == qvcom::VT_R8) OutputController->SetInputNumber(reg, number);
    else
      OutputController->SetInputInteger(reg, number);
  }
  template <class TextView>
  void TakeParamText(corRegBase& reg, TextView text) {
    TakeParamText(reg, text, [] { return 0L; });
  }
  // A parameter of the input given as a number: checked, then stored.
  void TakeParamReal(corRegBase& reg, double value) {
    InputCheck.Number(reg, value);
    OutputController->SetInputReal(reg, value);
  }

  corProcessingMode ProcessingMode() const { return SharedData.ProcessingMode; }
  corAutoCoordCtrl& AutoCoordCtrl() { return *autoCoordCtrl_; }

  // --- The state ------------------------------------------------------------
  // Fields that the processors, the engine object and the option-file
  // reader share; written by one thread at a time. The counters and flags
  // that other threads read are atomic.
  utlSafePointer<corInfoOutput> MessageLink;
  utlBstring CurrentCommand;  // also the output writer's default block id
  utlBstring CurrentParam;    // the parameter element being read (stream path)
  std::atomic<int> Running{0};
  std::atomic<int> CommandsTotal{0};
  std::atomic<int> CommandsRead{0};
  // Only the processing thread counts; other threads only read, so a plain
  // store does and no command pays for a locked add.
  void CountCommandRead() {
    CommandsRead.store(CommandsRead.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
  }
  int ProgressStep = 0;
  std::atomic<int> Stopped{0};
  qvsync::NamedEvent StopEvent;
  qvsync::NamedEvent EndEvent;
  corPreloadInfoList ToolList;
  corPreloadInfoList ToolpathList;
  corSharedData SharedData;
  utlSmartPtr<corRegisterMap> RegisterMap;
  utlSmartPtr<corBlockMap> BlockMap;
  utlSmartPtr<corWordFormatMap> WordFormatMap;
  utlSmartPtr<corTableMap> TableMap;
  utlSmartPtr<corOutputWriter> OutputController;
  utlSmartPtr<corPreInitDataStorage> PreInitStorage;
  std::optional<qvxml::Document> OptionFileDocument;
  qvcom::Variant InputModel;
  utlBstring ScriptText;
  utlBstring ScriptLanguage;
  int StartSection = 0;  // 1 from a TP or PS until the next MS (or the first motion)
  // MS, or the motion label that starts a run of moves: a program start
  // without a TOOLPATH directive gathers its first toolpath up to its first
  // motion, not up to a later toolpath's MS.
  static bool EndsStartSection(std::u16string_view code) {
    return corCommandCatalogue::Has(code, corCommandTrait::kEndsStartSection);
  }
  std::optional<qvxml::Document> ModelDocument;
  // The checks of the input's values, on every road.
  corInputCheck InputCheck{*this};

 private:
  static std::u16string Utf16Of(std::string_view utf8);
  // Error 35 (raised) when this engine's run does not end within kBusyWaitMs.
  void WaitForOwnRun(std::unique_lock<std::mutex>& lock);
  // SG := `sum`.
  void SetTotalCuttingTime(double sum);

  utlSafePointer<corAutoCoordCtrl> autoCoordCtrl_;  // owned by the register map
  corBlockMapRunner blockRunner_;
  std::mutex runMutex_;
  std::condition_variable runEnded_;
};
