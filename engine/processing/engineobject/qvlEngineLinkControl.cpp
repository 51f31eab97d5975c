// Run control from outside a run: the processing mode, threading, the
// output name, stop requests and the properties that report on a run.
#include "engine/foundation/util/utlReportedError.h"
#include "engine/processing/engineobject/qvlEngineLink.h"

namespace {

struct ModeName {
  const char16_t* name;
  corProcessingMode mode;
};
constexpr ModeName kModeNames[] = {
    {u"normal", corProcessingMode::kNormal},
    {u"preview", corProcessingMode::kPreview},
    {u"debug", corProcessingMode::kDebug},
};

}  // namespace

qvcom::HRESULT qvlEngineLink::get_ProcessingMode(Bstr* mode) {
  if (!mode) return qvcom::E_POINTER;
  *mode = Bstr(u"unknown");
  for (const auto& entry : kModeNames)
    if (entry.mode == SharedData.ProcessingMode) *mode = Bstr(entry.name);
  return qvcom::S_OK;
}

qvcom::HRESULT qvlEngineLink::put_ProcessingMode(const Bstr& mode) {
  Clear();
  return Guard(Boundary::kPlain, [&] {
    WaitIfRunning();
    for (const auto& entry : kModeNames)
      if (mode == entry.name) {
        SharedData.ProcessingMode = entry.mode;
        return;
      }
    Error(1, 47, u"%1 parameter is invalid in method '%2'", u"1", u"ProcessingMode");
    throw utlReportedError();
  });
}

qvcom::HRESULT qvlEngineLink::get_Threading(std::int32_t* threading) {
  if (!threading) return qvcom::E_POINTER;
  *threading = threading_;
  return qvcom::S_OK;
}

qvcom::HRESULT qvlEngineLink::put_Threading(std::int32_t threading) {
  threading_ = threading;
  return qvcom::S_OK;
}

qvcom::HRESULT qvlEngineLink::get_IsBusy(std::int32_t* busy) {
  if (!busy) return qvcom::E_POINTER;
  *busy = Running.load();
  return qvcom::S_OK;
}

qvcom::HRESULT qvlEngineLink::get_Output(Bstr* text) {
  if (!text) return qvcom::E_POINTER;
  *text = outputText_.ToBstr();
  return qvcom::S_OK;
}

qvcom::HRESULT qvlEngineLink::get_CommandsRead(std::int32_t* count) {
  if (!count) return qvcom::E_POINTER;
  *count = CommandsRead.load();
  return qvcom::S_OK;
}

qvcom::HRESULT qvlEngineLink::get_CommandsTotal(std::int32_t* count) {
  if (!count) return qvcom::E_POINTER;
  *count = CommandsTotal.load();
  return qvcom::S_OK;
}

qvcom::HRESULT qvlEngineLink::SetNCFileExplicit(const Bstr& fileName) {
  Clear();
  SetMessageCategory(kAssertion);
  // The run's own script names no file: the call fails in the script.
  if (scriptHost_.IsRunning()) return Guard(Boundary::kFull, [&] { RefuseFromScript(); });
  if (IsRunning()) {
    // Without the error flag: the answer stays a success, the client hears
    // of the refusal through the event.
    Error(0, 35, u"Postprocessing is already running");
    FireStoredError();
    return GetResultCode();
  }
  TouchState();
  OutputController->SetFileName(fileName);
  return GetResultCode();
}

qvcom::HRESULT qvlEngineLink::TerminateProcessing(std::int32_t timeoutMs) {
  // The stored message belongs to a run that is working on another thread:
  // clearing it from here would race with the run's own reports.
  if ((!IsRunning() && !fedRunActive_) || worker_.IsWorkerThread()) {
    Clear();
    SetMessageCategory(kAssertion);
  }
  TouchState();
  StopEvent.Set();
  SetTerminateIsError(true);
  if (!workerStarted_ || worker_.IsWorkerThread()) return qvcom::S_OK;
  // The time-out has no range check: -1 waits without limit.
  return worker_.Wait(timeoutMs) ? qvcom::S_OK : qvcom::S_FALSE;
}

qvcom::HRESULT qvlEngineLink::Break() {
  TouchState();
  StopEvent.Set();
  SetTerminateIsError(false);
  // The run's own script stops itself where it stands.
  if (scriptHost_.IsRunning()) scriptHost_.StopAskedByScript();
  return qvcom::S_OK;
}
