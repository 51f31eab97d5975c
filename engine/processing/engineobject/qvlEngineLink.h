#pragma once
// The engine object: the one class of the qvlEngine library. Clients link it
// to the locale manager and the transformer, load an option file and run a
// program model through it, on their own thread or on a worker thread; the
// toolpath input feeds it command by command through IQVLEngineProcessing.
// It is its own message output: its hooks fire the events of its one
// connection point.
//
// Methods clear the stored message at entry (most of them), report through
// the message output, and answer the stored result code; see the boundary
// helpers below for what each kind of method does on a failure.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "compat/events/named_event.h"
#include "compat/object/connection.h"
#include "compat/object/errorinfo.h"
#include "compat/object/event_info.h"
#include "compat/object/worker.h"
#include "engine/foundation/geometry/ImxsTrsLink.h"
#include "engine/foundation/geometry/matWorkplane3D.h"
#include "engine/foundation/util/utlVersion.h"
#include "engine/processing/engineobject/IQVLEngineNumbers.h"
#include "engine/processing/engineobject/IQVLEngineProcessing.h"
#include "engine/processing/engineobject/IqvlEngineLink.h"
#include "engine/processing/engineobject/qvlEngineLinkClass.h"
#include "engine/processing/optfile/corOptfileReader.h"
#include "engine/processing/processors/corDocumentProcessor.h"
#include "engine/processing/processors/corStreamProcessor.h"
#include "engine/processing/scripting/corScriptHost.h"
#include "engine/processing/services/corEngineServices.h"

class qvlEngineLink final
    : public qvcom::DispatchObject<qvlEngineLink, IqvlEngineLink, qvcom::IConnectionPointContainer,
                                   IQVLEngineProcessing, IQVLEngineNumbers, qvcom::ISupportErrorInfo,
                                   qvcom::IEventInfo>,
      public corStreamProcessor,
      public corDocumentProcessor {
 public:
  // Engine states.
  enum EngineState : int { kOpenForModification = 1, kProcessing = 2, kFormatPreview = 3 };
  // Input modes: the XML access a run has to the program model.
  enum InputMode : int { kAccessFull = 0, kAccessSimplified = 1, kAccessNone = 3 };

  qvlEngineLink();
  ~qvlEngineLink() override;
  // Clearing means the stored message (not the command buffer).
  using corInfoOutput::Clear;

  // IqvlEngineLink
  HRESULT ParseBlock(const Bstr& command, Bstr* text) override;
  HRESULT SetParamExternally(const Bstr& registerId, const Bstr& value, std::int32_t* result) override;
  HRESULT SetMultiaxisTransformerPtr(Variant* transformer, std::int32_t* result) override;
  HRESULT GetCoordinate(const Bstr& registerId, std::int32_t global, double* result) override;
  HRESULT GetCoordinateForOutput(const Bstr& registerId, std::int32_t global, Bstr* result) override;
  HRESULT get_LastMsgText(Bstr* text) override;
  HRESULT LinkLocale(Variant* locale, std::int32_t table, std::int32_t* result) override;
  HRESULT get_ProcessingMode(Bstr* mode) override;
  HRESULT put_ProcessingMode(const Bstr& mode) override;
  HRESULT get_CommandsRead(std::int32_t* count) override;
  HRESULT get_Version(Bstr* version) override;
  HRESULT FormatPreviewDefine(const FormatPreviewSettings& settings, std::int32_t* result) override;
  HRESULT FormatPreviewGet(const Bstr& value, Bstr* formatted) override;
  HRESULT GetCoreProgID(Bstr* progId) override;
  HRESULT IsUpdated(const Bstr& registerId, std::int32_t* updated) override;
  HRESULT SetUpdatedProperty(const Bstr& registerId, std::int32_t flag, std::int32_t* result) override;
  HRESULT ParseBlockRaw(const Bstr& command, Bstr* text) override;
  HRESULT SetParam(const Bstr& registerId, const Variant& value, std::int32_t outputMode,
                   std::int32_t* result) override;
  HRESULT GetParam(const Bstr& registerId, std::int32_t rounding, Variant* value) override;
  HRESULT get_node(qvcom::ComPtr<qvcom::IUnknown>* node) override;
  HRESULT StandardResponse(const Bstr& command, Bstr* text) override;
  HRESULT AdvancedResponse(const Bstr& command, Bstr* text) override;
  HRESULT GetParamPrevValue(const Bstr& registerId, std::int32_t rounding, Variant* value) override;
  HRESULT SetLabelValue(const Bstr& label, const Bstr& text) override;
  HRESULT GetModulePath(Variant* path) override;
  HRESULT SetOptionFile(qvcom::IUnknown* document, std::int32_t* access) override;
  HRESULT ProcessFile(Variant* model, std::int32_t inputMode, std::int32_t* result) override;
  HRESULT SetNCFileExplicit(const Bstr& fileName) override;
  HRESULT TerminateProcessing(std::int32_t timeoutMs) override;
  HRESULT get_IsBusy(std::int32_t* busy) override;
  HRESULT get_Threading(std::int32_t* threading) override;
  HRESULT put_Threading(std::int32_t threading) override;
  HRESULT get_Output(Bstr* text) override;
  HRESULT get_CommandsTotal(std::int32_t* count) override;
  HRESULT SetDeltaWorkplaneFile(const Bstr& fileName) override;
  HRESULT SetDeltaWorkplaneDocument(Variant* document) override;
  HRESULT UserError(const Bstr& text) override;
  HRESULT UserWarning(const Bstr& text) override;
  HRESULT get_xml(qvcom::ComPtr<qvcom::IDispatch>* document) override;
  HRESULT get_BlockPreviewMsgText(Bstr* text) override;
  HRESULT Break() override;
  HRESULT PromptParam(const Bstr& registerId, const Variant& value) override;
  HRESULT PreviewTable(qvcom::IUnknown* model) override;
  HRESULT GetCurDate(const Bstr& format, Bstr* date) override;
  HRESULT ResetMachineCoordinates(std::int32_t* isSuccessful) override;
  HRESULT PositioningWay(const Bstr& part, Variant* value) override;
  HRESULT PositioningHeights(double clearance, double approach) override;

  // IQVLEngineProcessing
  HRESULT StartProcessing(std::u16string_view programName, std::u16string_view units, std::int32_t multiaxis) override;
  HRESULT EndProcessing() override;
  HRESULT BeginCommand(std::u16string_view code) override;
  HRESULT EndCommand(std::u16string_view code) override;
  HRESULT AddParam(std::u16string_view name, std::u16string_view value) override;
  HRESULT AbortProcessing() override;
  HRESULT SetXmlModel(qvcom::IUnknown* model) override;

  // IQVLEngineNumbers
  HRESULT BindParam(std::u16string_view name, std::int32_t* param) override;
  HRESULT AddRealParam(std::int32_t param, double value) override;
  HRESULT AddRealParams(const std::int32_t* params, const double* values, std::int32_t count) override;
  HRESULT AddTextParam(std::int32_t param, std::u16string_view value) override;
  HRESULT NextCommandWithText(std::int32_t endOpen, std::u16string_view code, std::int32_t param,
                              std::u16string_view value) override;
  HRESULT NextCommandWithReals(std::int32_t endOpen, std::u16string_view code, const std::int32_t* params,
                               const double* values, std::int32_t count) override;
  HRESULT BeginRecord(std::int32_t record) override;

  // IConnectionPointContainer: the one connection point, for the events.
  HRESULT FindConnectionPoint(const qvcom::IID& eventInterface, qvcom::IConnectionPoint** out) override;
  // IEventInfo: the events' names, for pages that connect to them by name.
  HRESULT GetEventInfo(qvcom::IID* eventInterface, const qvcom::TypeInfo** members) override {
    static const qvcom::TypeInfo info{{{u"OnProgress", kEventOnProgress, qvcom::DISPATCH_METHOD},
                                       {u"OnCompleted", kEventOnCompleted, qvcom::DISPATCH_METHOD},
                                       {u"OnError", kEventOnError, qvcom::DISPATCH_METHOD},
                                       {u"OnMessage", kEventOnMessage, qvcom::DISPATCH_METHOD},
                                       {u"OnEditParam", kEventOnEditParam, qvcom::DISPATCH_METHOD}}};
    *eventInterface = kEngineEventsIid;
    *members = &info;
    return qvcom::S_OK;
  }
  // ISupportErrorInfo: only IqvlEngineLink sets error information.
  HRESULT InterfaceSupportsErrorInfo(const qvcom::IID& iid) override;

  // The method table by name.
  static const qvcom::DispatchTable<qvlEngineLink>& DispatchMembers();

  // Message output hooks: the events.
  void fire_on_error(std::int32_t code, const utlBstring& text) override;
  void fire_on_message(std::int32_t code, const utlBstring& text) override;
  void fire_on_progress(std::uint32_t step, std::uint32_t total) override;
  void fire_on_completed(std::uint32_t step, std::uint32_t total, std::uint32_t code) override;
  qvcom::IID GetErrorIID() override { return IqvlEngineLink::iid; }
  qvcom::CLSID GetErrorCLSID() override { return kEngineClass.clsid; }
  corProcessingMode GetProcessingMode() override { return SharedData.ProcessingMode; }
  void ReleaseScript() override;

  // The option file's script for this run, with this object as "core"; a
  // blank script needs none. A failure is reported and raised.
  void CreateScriptEngine(const utlBstring& language, const utlBstring& text);

  int GetEngineState() const { return engineState_; }
  ImxsTrsLink* LinkedTransformer() const { return transformer_.Get(); }
  matTolerances* LinkedTolerances() const { return RegisterMap->Tolerances.get(); }

 private:
  // What a method does when its work raised (the boundary kinds).
  enum class Boundary {
    kFull,               // report, fire, state 1, clean up
    kFullClosingOutput,  // the same, the output closed with the error banner first
    kFullStateKept,      // report, fire, clean up
    kReporting,          // report, fire
    kPlain,              // nothing: E_FAIL
    kScript,             // report, state 1; outside blocks fire and clean up: E_FAIL
    kModel,              // report: E_FAIL
  };
  // Runs `body`; on a raised error applies `boundary` and answers the
  // stored result code (E_FAIL for kPlain).
  HRESULT Guard(Boundary boundary, const std::function<void()>& body);

  [[noreturn]] void Fail(int number, const char16_t* format, const char16_t* a1 = nullptr,
                         const char16_t* a2 = nullptr);
  // Refuses a job while a run is active: waits up to 2000 ms for its end.
  // Called from the run's own script, it refuses at once.
  void WaitIfRunning();
  // Error 35 (raised) when the run's own script calls: the run is on this
  // very stack. For the members that name or load files, or reset the run.
  void RefuseFromScript();
  // The boundary of a member that the run's own script called and that
  // failed: the script gets the error, and nothing is fired or cleaned up
  // under the script (its error reaches the user once, through the run).
  qvcom::HRESULT ScriptCallFailure(Boundary boundary);
  // The set-up of a run common to ProcessFile and StartProcessing: the
  // preview message emptied, the parameters set from outside, the pending
  // delta workplane, the date registers.
  void PrepareRun();
  // The date and time registers; a warning when the time is unavailable.
  void SetRunDate();
  // Marks the run and runs it here, or on a worker thread with Threading.
  void StartRun();
  void RunProcessing();
  // `stateAsReset`: nothing of this engine changed the state since the last
  // clean-up, so only the process's events are reset again.
  void CleanupAfterRun(bool stateAsReset = false);
  // Every member that may change the processing state calls this first; a
  // clean-up afterwards marks the state as ResetState leaves it again.
  void TouchState() { stateAsReset_ = false; }
  // Hands the linked transformer to the objects of the processing state.
  void LinkTransformerToState();
  // The fed interface's boundary: on a failure the output is closed with
  // the error banner and the error fired; `clean` also cleans up. A template
  // (defined where the fed calls are): a std::function of each per-move call's
  // lambda would allocate.
  template <class Body>
  HRESULT FedGuard(bool clean, const Body& body);
  HRESULT FedFailure(bool clean);

  // Events through the one connection point.
  void FireEvent(qvcom::DISPID id, std::vector<qvcom::Variant> args) { events_.Fire(id, args); }

  qvcom::SinkList events_{kEngineEventsIid};
  utlVersion version_;

  // Run control.
  int engineState_ = kProcessing;
  int inputMode_ = kAccessFull;
  std::int32_t threading_ = 0;
  qvcom::WorkerThread worker_;
  bool workerStarted_ = false;
  static constexpr long kDestructionWaitMs = 10000;
  utlBstring outputText_;
  int deltaPending_ = 0;  // the pending delta workplane's mode; 0 none
  matWorkplane3D deltaWorkplane_;
  bool refusedAsBusy_ = false;  // the call in hand was refused because a run is active
  // From a successful StartProcessing to its end; read by TerminateProcessing
  // on the client's thread.
  std::atomic<bool> fedRunActive_{false};
  // True from a clean-up until a member may have changed the state: the
  // option file is then read without resetting the state a second time.
  std::atomic<bool> stateAsReset_{false};

  corOptfileReader optfileReader_;

  // Links.
  qvcom::ComPtr<ImxsTrsLink> transformer_;

  // Script and client services.
  // The script stops when the run is asked to.
  corScriptHost scriptHost_{this, &SharedData, [this] { return StopEvent.Wait(0) == qvsync::WaitResult::kSignalled; }};
  corEngineServices services_{*this};
  corWordFormatPreview formatPreview_{this};
  // Filled for the script, emptied after each run; the engine reads none.
  std::map<utlBstring, utlBstring> labels_;
  std::size_t labelCharacters_ = 0;  // of the ids and texts in labels_
};
