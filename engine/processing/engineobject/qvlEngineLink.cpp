#include "engine/processing/engineobject/qvlEngineLink.h"

#include <unistd.h>

#include "compat/module/module_path.h"
#include "compat/text/unicode.h"

namespace {

// The process's pair of run events: every engine object of the process,
// and the transformer, share them by name.
utlBstring ProcessEventName(const char16_t* prefix) {
  return utlBstring(prefix) + utlBstring::FromInt(static_cast<std::int32_t>(getpid()));
}

}  // namespace

qvlEngineLink::qvlEngineLink()
    : stopEvent_(qvsync::NamedEvent::Create(ProcessEventName(u"terminate_processing_"))),
      endEvent_(qvsync::NamedEvent::Create(ProcessEventName(u"end_processing_"))) {
  version_.Load(qvtext::Utf8ToUtf16(qvmodule::ThisModulePath().value_or(std::string())).c_str());
  deltaWorkplane_ = matWorkplane3D();
  ResetState();
  engineState_ = kProcessing;
}

qvlEngineLink::~qvlEngineLink() {
  // A destruction on the worker thread itself (its reference was the last)
  // cannot wait for that thread.
  if (threading_ && !worker_.IsWorkerThread()) worker_.Wait(kDestructionWaitMs);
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
  if (processingMode_ != kModePreview)
    fire_on_completed(static_cast<std::uint32_t>(commandsRead_), static_cast<std::uint32_t>(commandsTotal_),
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
  FireEvent(kEventOnCompleted,
            {qvcom::Variant(static_cast<std::int32_t>(step)), qvcom::Variant(static_cast<std::int32_t>(total)),
             qvcom::Variant(static_cast<std::int32_t>(code)), qvcom::Variant(ncFileName_.ToBstr())});
}

// --- boundaries --------------------------------------------------------------

qvcom::HRESULT qvlEngineLink::Guard(Boundary boundary, const std::function<void()>& body) {
  refusedAsBusy_ = false;
  const bool forScript = boundary == Boundary::kScript || boundary == Boundary::kScriptFiring;
  try {
    body();
    // A script's call that worked is no failure for the script, whatever an
    // earlier call left stored.
    return forScript ? qvcom::S_OK : GetResultCode();
  } catch (...) {  // the integer of a reported error, or anything unforeseen
  }
  if (boundary == Boundary::kPlain) return qvcom::E_FAIL;
  ReportUnexpectedError();
  if (boundary == Boundary::kModel) return qvcom::E_FAIL;
  if (forScript) {
    // Inside a block the block code gets the failure and handles it.
    engineState_ = kOpenForModification;
    const bool outsideBlocks = NestingDepth() == 0;
    qvcom::ErrorInfo thrown;
    thrown.clsid = GetErrorCLSID();
    thrown.iid = GetErrorIID();
    thrown.description = LastMsgText().ToBstr();
    thrown.helpContext = static_cast<std::uint32_t>(GetStoredCode());
    if (outsideBlocks || boundary == Boundary::kScriptFiring) FireStoredError();
    if (outsideBlocks) CleanupAfterRun();
    // The script's exception carries the stored text, whatever the events did.
    qvcom::SetErrorInfo(std::move(thrown));
    return qvcom::E_FAIL;
  }
  FireStoredError();
  // A call refused because a run is active leaves that run alone.
  if (!refusedAsBusy_) {
    if (boundary == Boundary::kFull) engineState_ = kOpenForModification;
    if (boundary == Boundary::kFull || boundary == Boundary::kFullStateKept) CleanupAfterRun();
  }
  return GetResultCode();
}

void qvlEngineLink::Fail(int number, const char16_t* format, const char16_t* a1, const char16_t* a2) {
  Error(1, number, format, a1, a2);
  throw 0;
}

void qvlEngineLink::WaitIfRunning() {
  if (!running_.load()) return;
  endEvent_.Wait(kBusyWaitMs);
  if (!running_.load()) return;
  refusedAsBusy_ = true;
  Fail(35, u"Postprocessing is already running");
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
