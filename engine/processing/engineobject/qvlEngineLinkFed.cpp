// The fed processing interface: a run that the toolpath input drives
// command by command, through the stream processor's steps.
#include "compat/xml/document_object.h"
#include "engine/foundation/util/utlReportedError.h"
#include "engine/processing/engineobject/qvlEngineLink.h"

using qvcom::HRESULT;

// A call whose work raised nothing answers S_OK, even with an error stored
// that did not stop it (a script's global code that failed): the run goes on
// to its end and fails there, as a run of a whole document does.
template <class Body>
HRESULT qvlEngineLink::FedGuard(bool clean, const Body& body) {
  TouchState();
  refusedAsBusy_ = false;
  try {
    body();
    return qvcom::S_OK;
  } catch (...) {
    if (!utlHandlingReportedError()) ReportUnforeseenError();
  }
  return FedFailure(clean);
}

HRESULT qvlEngineLink::FedFailure(bool clean) {
  if (refusedAsBusy_) {
    // Another run is active: leave it alone.
    ReportUnexpectedError();
    FireStoredError();
    return GetResultCode();
  }
  OutputController->CloseWithErrors();
  engineState_ = kOpenForModification;
  ReportUnexpectedError();
  FireStoredError();
  fedRunActive_ = false;
  if (clean) CleanupAfterRun();
  return GetResultCode();
}

HRESULT qvlEngineLink::SetXmlModel(qvcom::IUnknown* model) {
  ModelDocument = qvxml::DocumentOf(model);
  return GetResultCode();
}

HRESULT qvlEngineLink::StartProcessing(std::u16string_view programName, std::u16string_view units,
                                       std::int32_t multiaxis) {
  Clear();
  return FedGuard(true, [&] {
    WaitIfRunning();
    inputMode_ = ModelDocument ? kAccessSimplified : kAccessNone;
    PrepareRun();
    SetRunDate();
    engineState_ = kProcessing;
    CreateScriptEngine(ScriptLanguage, ScriptText);
    OutputController->Open();
    fedRunActive_ = true;
    StartProgram(utlBstring(programName), units, multiaxis != 0);
    ScanModel(ModelDocument ? &*ModelDocument : nullptr);
  });
}

// Commands that arrive outside a fed run are not processed: the caller
// always starts first, and stops at the first failure.
HRESULT qvlEngineLink::BeginCommand(std::u16string_view code) {
  if (!fedRunActive_) return GetResultCode();
  return FedGuard(false, [&] { BeginCommandStep(code); });
}

HRESULT qvlEngineLink::AddParam(std::u16string_view name, std::u16string_view value) {
  if (!fedRunActive_) return GetResultCode();
  return FedGuard(false, [&] { ParamStep(name, value); });
}

HRESULT qvlEngineLink::BindParam(std::u16string_view name, std::int32_t* param) {
  if (!param) return qvcom::E_POINTER;
  TouchState();
  *param = corStreamProcessor::BindParam(name);
  return qvcom::S_OK;
}

HRESULT qvlEngineLink::AddRealParam(std::int32_t param, double value) {
  if (!fedRunActive_) return GetResultCode();
  return FedGuard(false, [&] { RealParamStep(param, value); });
}

HRESULT qvlEngineLink::AddRealParams(const std::int32_t* params, const double* values, std::int32_t count) {
  if (count > 0 && (!params || !values)) return qvcom::E_POINTER;
  if (!fedRunActive_) return GetResultCode();
  return FedGuard(false, [&] { RealParamsStep(params, values, count); });
}

HRESULT qvlEngineLink::AddTextParam(std::int32_t param, std::u16string_view value) {
  if (!fedRunActive_) return GetResultCode();
  return FedGuard(false, [&] { TextParamStep(param, value); });
}

HRESULT qvlEngineLink::NextCommandWithText(std::int32_t endOpen, std::u16string_view code, std::int32_t param,
                                           std::u16string_view value) {
  if (!fedRunActive_) return GetResultCode();
  // As the separate calls: a step that raises ends the run there.
  return FedGuard(false, [&] {
    if (endOpen != 0) EndCommandStep();
    BeginCommandStep(code);
    TextParamStep(param, value);
  });
}

HRESULT qvlEngineLink::NextCommandWithReals(std::int32_t endOpen, std::u16string_view code, const std::int32_t* params,
                                            const double* values, std::int32_t count) {
  if (count > 0 && (!params || !values)) return qvcom::E_POINTER;
  if (!fedRunActive_) return GetResultCode();
  return FedGuard(false, [&] {
    if (endOpen != 0) EndCommandStep();
    BeginCommandStep(code);
    RealParamsStep(params, values, count);
  });
}

HRESULT qvlEngineLink::BeginRecord(std::int32_t record) {
  RecordStep(record);
  return qvcom::S_OK;
}

HRESULT qvlEngineLink::EndCommand(std::u16string_view) {
  if (!fedRunActive_) return GetResultCode();
  return FedGuard(false, [&] { EndCommandStep(); });
}

HRESULT qvlEngineLink::EndProcessing() {
  if (!fedRunActive_) return GetResultCode();
  const HRESULT hr = FedGuard(true, [&] {
    // The last toolpath is never lost for want of an MS after it. Its
    // commands and the program's end still run blocks, whose scripts may
    // ask for command texts: the run is not over yet.
    FlushStartSection();
    CloseOutputAtEnd();
    engineState_ = kOpenForModification;
    fedRunActive_ = false;
    ReportCompletion();
    // The script holds this engine as its "core": kept after the run, it
    // would keep the engine alive for good. The model and the register
    // values stay.
    ReleaseScript();
    // An error that the run went on after is reported at its end.
    if (IsReported()) FireStoredError();
  });
  // The caller learns that the run failed, though it ran to its end.
  return hr == qvcom::S_OK ? GetResultCode() : hr;
}

HRESULT qvlEngineLink::AbortProcessing() {
  // A refused start leaves the other run of this engine alone.
  if (IsRunning() && !fedRunActive_) return GetResultCode();
  refusedAsBusy_ = false;
  try {
    engineState_ = kOpenForModification;
    // The run did not finish: its file is marked as such even when the
    // engine itself reported nothing.
    OutputController->CloseWithErrors();
  } catch (...) {
    ReportCaughtError();
    FireStoredError();
  }
  fedRunActive_ = false;
  CleanupAfterRun();
  return GetResultCode();
}
