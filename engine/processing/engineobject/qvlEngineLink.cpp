#include "engine/processing/engineobject/qvlEngineLink.h"

#include "compat/module/module_path.h"
#include "compat/text/unicode.h"
#include "engine/foundation/util/utlReportedError.h"

qvlEngineLink::qvlEngineLink()
    : optfileReader_(corOptfileTarget{
          &SharedData, RegisterMap, WordFormatMap, TableMap, BlockMap, MessageLink, {}, &ScriptText, &ScriptLanguage}) {
  version_.Load(qvtext::Utf8ToUtf16(qvmodule::ThisModulePath().value_or(std::string())).c_str());
  ResetState();
  engineState_ = kProcessing;
}

qvlEngineLink::~qvlEngineLink() {
  // A destruction on the worker thread itself (its reference was the last)
  // cannot wait for that thread.
  if ((threading_ != 0) && !worker_.IsWorkerThread()) worker_.Wait(kDestructionWaitMs);
  events_.Clear();
}

qvcom::HRESULT qvlEngineLink::FindConnectionPoint(const qvcom::IID& eventInterface, qvcom::IConnectionPoint** out) {
  qvcom::SinkList* const lists[] = {&events_};
  return qvcom::FindConnectionPointIn(static_cast<IqvlEngineLink*>(this), lists, eventInterface, out);
}

qvcom::HRESULT qvlEngineLink::InterfaceSupportsErrorInfo(const qvcom::IID& iid) {
  return iid == IqvlEngineLink::iid ? qvcom::S_OK : qvcom::S_FALSE;
}

// --- hooks -----------------------------------------------------------------

void qvlEngineLink::fire_on_error(std::int32_t code, const utlBstring& text) {
  FireEvent(kEventOnError, {qvcom::Variant(code), qvcom::Variant(text.ToBstr())});
  if (SharedData.ProcessingMode != corProcessingMode::kPreview && !RunGoesOnAfterError())
    fire_on_completed(static_cast<std::uint32_t>(CommandsRead.load()), static_cast<std::uint32_t>(CommandsTotal.load()),
                      static_cast<std::uint32_t>(code));
}

void qvlEngineLink::fire_on_message(std::int32_t code, const utlBstring& text) {
  FireEvent(kEventOnMessage, {qvcom::Variant(code), qvcom::Variant(text.ToBstr())});
}

void qvlEngineLink::fire_on_progress(std::uint32_t step, std::uint32_t total) {
  FireEvent(kEventOnProgress,
            {qvcom::Variant(static_cast<std::int32_t>(step)), qvcom::Variant(static_cast<std::int32_t>(total))});
}

void qvlEngineLink::fire_on_completed(std::uint32_t step, std::uint32_t total, std::uint32_t code) {
  FireEvent(
      kEventOnCompleted,
      {qvcom::Variant(static_cast<std::int32_t>(step)), qvcom::Variant(static_cast<std::int32_t>(total)),
       qvcom::Variant(static_cast<std::int32_t>(code)), qvcom::Variant(OutputController->GetFileName().ToBstr())});
}

// --- boundaries --------------------------------------------------------------

qvcom::HRESULT qvlEngineLink::Guard(Boundary boundary, const std::function<void()>& body) {
  TouchState();
  refusedAsBusy_ = false;
  const bool forScript = boundary == Boundary::kScript;
  const bool fromScript = scriptHost_.IsRunning();
  const unsigned nestingAtCall = NestingDepth();
  bool unforeseen = false;
  try {
    body();
    // A script's call that worked is no failure for the script, whatever an
    // earlier call left stored.
    return forScript ? qvcom::S_OK : GetResultCode();
  } catch (...) {
    unforeseen = !utlHandlingReportedError();
  }
  // A plain call's failure is its result alone, an unforeseen one included;
  // called by the run's script, the failure is the script's to catch.
  if (boundary == Boundary::kPlain) return fromScript ? ScriptCallFailure(boundary) : qvcom::E_FAIL;
  if (unforeseen) ReportUnforeseenError();
  else
    ReportUnexpectedError();
  if (boundary == Boundary::kModel) return qvcom::E_FAIL;
  if (fromScript) {
    // The commands the call ran (a nested AdvancedResponse) have ended with
    // it, whether the script catches the failure or not.
    RestoreNesting(nestingAtCall);
    return ScriptCallFailure(boundary);
  }
  if (forScript) {
    // Inside a block the block code gets the failure and handles it.
    engineState_ = kOpenForModification;
    const bool outsideBlocks = NestingDepth() == 0;
    qvcom::ErrorInfo thrown;
    thrown.clsid = GetErrorCLSID();
    thrown.iid = GetErrorIID();
    thrown.description = LastMsgText().ToBstr();
    thrown.helpContext = static_cast<std::uint32_t>(GetStoredCode());
    if (outsideBlocks) FireStoredError();
    if (outsideBlocks) CleanupAfterRun();
    // The script's exception carries the stored text, whatever the events did.
    qvcom::SetErrorInfo(std::move(thrown));
    return qvcom::E_FAIL;
  }
  // A call refused because a run is active leaves that run alone.
  const bool ownRun = !refusedAsBusy_;
  if (ownRun && boundary == Boundary::kFullClosingOutput) OutputController->CloseWithErrors();
  FireStoredError();
  if (ownRun && boundary != Boundary::kReporting) {
    if (boundary != Boundary::kFullStateKept) engineState_ = kOpenForModification;
    CleanupAfterRun();
  }
  return GetResultCode();
}

qvcom::HRESULT qvlEngineLink::ScriptCallFailure(Boundary) {
  // The failure is the script's to handle: one it catches (reading an
  // optional parameter) leaves the run as it was, state included; one it
  // does not catch comes back as the run's error where it leaves the script.
  qvcom::ErrorInfo thrown;
  thrown.clsid = GetErrorCLSID();
  thrown.iid = GetErrorIID();
  thrown.description = LastMsgText().ToBstr();
  thrown.helpContext = static_cast<std::uint32_t>(GetStoredCode());
  SetAsideScriptCallError();
  qvcom::SetErrorInfo(std::move(thrown));
  return qvcom::E_FAIL;
}

void qvlEngineLink::Fail(int number, const char16_t* format, const char16_t* a1, const char16_t* a2) {
  Error(1, number, format, a1, a2);
  throw utlReportedError();
}

void qvlEngineLink::RefuseFromScript() {
  if (!scriptHost_.IsRunning()) return;
  refusedAsBusy_ = true;
  Fail(kAlreadyRunning, u"Postprocessing is already running");
}

void qvlEngineLink::WaitIfRunning() {
  RefuseFromScript();
  try {
    WaitIfBusy();
  } catch (...) {
    refusedAsBusy_ = true;
    throw;
  }
}

// --- identity and simple properties ------------------------------------------

qvcom::HRESULT qvlEngineLink::get_LastMsgText(Bstr* text) {
  if (!text) return qvcom::E_POINTER;
  *text = LastMsgText().ToBstr();
  return qvcom::S_OK;
}

qvcom::HRESULT qvlEngineLink::get_Version(Bstr* version) {
  if (!version) return qvcom::E_POINTER;
  version_.GetShortVersionBSTR(version);
  return qvcom::S_OK;
}

qvcom::HRESULT qvlEngineLink::GetCoreProgID(Bstr* progId) {
  if (!progId) return qvcom::E_POINTER;
  *progId = Bstr(kEngineClass.progId);
  return qvcom::S_OK;
}

qvcom::HRESULT qvlEngineLink::GetModulePath(Variant* path) {
  if (!path) return qvcom::E_POINTER;
  *path = Variant(version_.GetModulePath().ToBstr());
  return qvcom::S_OK;
}
