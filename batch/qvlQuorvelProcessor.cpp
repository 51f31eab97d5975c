/*
 * Drives a translator and an engine through base_ and passes what they report to the client, both
 * through the callback given to Process and through the events_ list. Process clears the run's
 * flags and starts the base, whose Runner hooks call Connect and Disconnect for the two event
 * sources. Component events arrive in OnProgress, OnCompleted and OnError, which choose what the
 * client hears and hand it to the Report methods. errorFired_ and completedFired_ let a run report
 * one error and one completion at most, whichever thread comes first. Terminate marks the run as
 * stopped, which changes the error that is reported.
 */
#include "batch/qvlQuorvelProcessor.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "compat/object/diagnostics.h"

namespace {

using qvcom::Bstr;
using qvcom::HRESULT;
using qvcom::Variant;

constexpr std::int32_t kNoAccessRequested = 3;  // the option file may need more
// A stopped run's error code: E_ABORT's, as the server's end of a run that
// would not stop.
constexpr std::int32_t kStoppedCode = -static_cast<std::int32_t>(static_cast<std::uint32_t>(qvcom::E_ABORT) & 0x3FF);

// Gives the code a negative sign whatever sign it came with: 5 and -5 both become -5, and 0 stays
// 0. The 64-bit step is needed because INT32_MIN has no positive counterpart in 32 bits; its
// magnitude is cut to INT32_MAX, giving -2147483647.
std::int32_t NegativeOf(std::int32_t code) {
  const std::int64_t magnitude = std::llabs(static_cast<std::int64_t>(code));
  return static_cast<std::int32_t>(-std::min<std::int64_t>(magnitude, INT32_MAX));
}

}  // namespace

// The processor base with its hooks and event connections turned to the
// automation object.
class qvlQuorvelProcessor::Runner final : public qvlQuorvelProcessorBase {
 public:
  Runner(qvlQuorvelProcessor& owner, std::string programPath)
      : qvlQuorvelProcessorBase(std::move(programPath)), owner_(owner) {}

  void fire_on_error(std::int32_t code, const utlBstring& text) override {
    // c_str() may be null, and a string view must not be built from a null pointer.
    owner_.ReportError(code, text.c_str() ? std::u16string_view(text.c_str()) : std::u16string_view());
  }
  void fire_on_message(std::int32_t, const utlBstring&) override {}
  void fire_on_progress(std::uint32_t step, std::uint32_t total) override {
    owner_.ReportProgress(static_cast<std::int32_t>(step), static_cast<std::int32_t>(total));
  }
  void fire_on_completed(std::uint32_t step, std::uint32_t total, std::uint32_t code) override {
    owner_.ReportCompleted(static_cast<std::int32_t>(step), static_cast<std::int32_t>(total),
                           static_cast<std::int32_t>(code));
  }

  using qvlQuorvelProcessorBase::Callback;
  using qvlQuorvelProcessorBase::Engine;
  using qvlQuorvelProcessorBase::engineDriven_;
  using qvlQuorvelProcessorBase::SetComErrorInfo;
  using qvlQuorvelProcessorBase::SetStoredCode;
  using qvlQuorvelProcessorBase::stage_;
  using qvlQuorvelProcessorBase::step_;
  using qvlQuorvelProcessorBase::total_;
  using qvlQuorvelProcessorBase::Translator;

 protected:
  HRESULT AdviseEvents(qvlEventSource source) override { return owner_.Connect(source); }
  HRESULT UnadviseEvents(qvlEventSource source) override {
    // A threaded translator is still reading when Process returns: it ends its
    // own connection when it completes or fails, so that the client hears of it.
    if (source == kTranslatorEvents && Threading() != 0 && !owner_.completedFired_) return qvcom::S_OK;
    return owner_.Disconnect(source);
  }

 private:
  qvlQuorvelProcessor& owner_;
};

// Runner only stores the reference to this object, so it can be made before the connections are
// ready. Each source gets one sink here, which serves every later run.
qvlQuorvelProcessor::qvlQuorvelProcessor(std::string programPath)
    : base_(std::make_unique<Runner>(*this, std::move(programPath))) {
  connections_[kTranslatorEvents].eventInterface = kTranslatorEventsIid;
  connections_[kEngineEvents].eventInterface = kEngineEventsIid;
  connections_[kTranslatorEvents].sink = qvcom::MakeObject<qvlEventSinkPart>(*this, kTranslatorEvents);
  connections_[kEngineEvents].sink = qvcom::MakeObject<qvlEventSinkPart>(*this, kEngineEvents);
}

qvlQuorvelProcessor::~qvlQuorvelProcessor() {
  // The order matters: the connections are ended and the sinks detached while base_ still exists,
  // because the event handlers use it. Only then are the client's sinks and the base released.
  Disconnect(kEngineEvents);
  Disconnect(kTranslatorEvents);
  // A worker's late event must not reach an object that is going.
  for (Connection& connection : connections_) connection.sink->Detach();
  events_.Clear();
  base_.reset();
}

// Attaches the source's sink to its component. A set connection.source means connected, and a
// second attempt fails rather than overwrite the cookie that the first one needs for its
// disconnect.
HRESULT qvlQuorvelProcessor::Connect(qvlEventSource source) {
  std::lock_guard lock(connectionsMutex_);
  Connection& connection = connections_[source];
  if (connection.source) return qvcom::E_FAIL;
  qvcom::IUnknown* component = source == kEngineEvents ? static_cast<qvcom::IUnknown*>(base_->Engine())
                                                       : static_cast<qvcom::IUnknown*>(base_->Translator());
  if (!component) return qvcom::E_FAIL;
  std::uint32_t cookie = 0;
  const HRESULT hr = qvcom::ConnectSink(component, connection.eventInterface, connection.sink.Get(), &cookie);
  if (qvcom::Succeeded(hr)) {
    connection.cookie = cookie;
    connection.source = qvcom::ComPtr<qvcom::IUnknown>(component);
  }
  return hr;
}

// May be called at any time, as an unconnected source answers S_OK. It uses the remembered
// component rather than asking base_ for the current one, since the cookie belongs to that
// component. The entry is cleared even when DisconnectSink fails, so the next Connect is not
// refused.
HRESULT qvlQuorvelProcessor::Disconnect(qvlEventSource source) {
  std::lock_guard lock(connectionsMutex_);
  Connection& connection = connections_[source];
  if (!connection.source) return qvcom::S_OK;
  const HRESULT hr = qvcom::DisconnectSink(connection.source.Get(), connection.eventInterface, connection.cookie);
  connection.cookie = kNotConnected;
  connection.source = nullptr;
  return hr;
}

// engineDriven_ decides whose progress the client sees, so the two components never both drive it
// at once. The engine's counts are stored even when they are not passed on, because OnError and
// TakeOverRunEnd use them later.
void qvlQuorvelProcessor::OnProgress(qvlEventSource source, std::int32_t step, std::int32_t total) {
  if (source == kTranslatorEvents) {
    base_->stage_ = 0;
    if (!base_->engineDriven_) ReportProgress(step, total);
    return;
  }
  base_->step_ = step;
  base_->total_ = total;
  if (base_->engineDriven_) ReportProgress(step, total);
}

void qvlQuorvelProcessor::OnCompleted(qvlEventSource source, std::int32_t step, std::int32_t total, std::int32_t code,
                                      std::u16string_view) {
  const bool threaded = base_->Threading() != 0;
  if (source == kTranslatorEvents) {
    base_->stage_ = 0;
    if (!base_->engineDriven_) ReportCompleted(step, total, code);
    // Disconnecting comes after the report, as in the engine's branch below: the client has heard
    // of the completion before the connection ends.
    if (threaded) Disconnect(kTranslatorEvents);
    return;
  }
  base_->step_ = step;
  base_->total_ = total;
  base_->stage_ = 1;
  // Acts on an engine error that OnError left pending. The exchange clears the flag, so the
  // translator is told to break once for it.
  if (engineFailed_.exchange(false)) BreakOther(source);
  // In a threaded streamed run the engine may be the last to report: its
  // completion is the client's too.
  if (base_->engineDriven_ || threaded) ReportCompleted(step, total, code);
  if (threaded) Disconnect(kEngineEvents);
}

// The stage is set first because ReportError passes it on. A translator error breaks the engine at
// once, while an unthreaded engine error is reported and left for OnCompleted to act on. In a
// threaded run either error breaks the other component and also ends the run for the client.
void qvlQuorvelProcessor::OnError(qvlEventSource source, std::int32_t code, std::u16string_view text) {
  base_->stage_ = source == kEngineEvents ? 1 : 0;
  const bool threaded = base_->Threading() != 0;
  if (source == kEngineEvents && !threaded) {
    ReportError(code, text);
    // An engine error that ends the run comes with the engine's completion,
    // which then stops the translator; one without (the script's global
    // code failed) lets the run go on, as the console's does.
    engineFailed_ = true;
    return;
  }
  BreakOther(source);
  ReportError(code, text);
  if (!threaded) return;
  // Process has returned, and a failed component completes no more: the run
  // ends for the client here.
  ReportCompleted(base_->step_, base_->total_, code);
  // The error has to be reported before the completion, which takes its code from the one
  // ReportError stored.
  Disconnect(source);
}

// `source` is the component that reported; the call goes to the opposite one. Its result is
// ignored, and a component that does not exist is skipped.
void qvlQuorvelProcessor::BreakOther(qvlEventSource source) {
  qvcom::IDispatch* other = source == kEngineEvents ? base_->Translator() : base_->Engine();
  if (other) qvcom::CallMethod(other, u"Break", {});
}

void qvlQuorvelProcessor::ReportProgress(std::int32_t step, std::int32_t total) {
  const std::int32_t stage = base_->stage_;
  if (IQuorvelProcessorCallback* callback = base_->Callback()) callback->OnProgress(step, total, stage);
  events_.Fire(kFireProgress, {Variant(step), Variant(total), Variant(stage)});
}

// The code passed in is unused: the client gets the stored one, so a completion after an error
// carries that error's negative code. Later completions of the same run return at the first line.
void qvlQuorvelProcessor::ReportCompleted(std::int32_t step, std::int32_t total, std::int32_t) {
  if (completedFired_.exchange(true)) return;
  const std::int32_t stage = base_->stage_;
  const std::int32_t code = base_->GetStoredCode();
  if (IQuorvelProcessorCallback* callback = base_->Callback()) callback->OnCompleted(step, total, stage, code);
  events_.Fire(kFireCompleted, {Variant(step), Variant(total), Variant(stage), Variant(code)});
  {
    // The flag changes under the mutex so that a waiter cannot test it, miss the notification and
    // then sleep. As this follows the callback and the events, WaitForRunEnd returns only after
    // the client has been told.
    std::lock_guard lock(runMutex_);
    runActive_ = false;
  }
  runEnded_.notify_all();
}

void qvlQuorvelProcessor::WaitForRunEnd() {
  std::unique_lock lock(runMutex_);
  runEnded_.wait(lock, [this] { return !runActive_; });
}

// Answers false when the time runs out with the run still active, and true at once when no run is
// active.
bool qvlQuorvelProcessor::WaitForRunEnd(std::chrono::milliseconds timeout) {
  std::unique_lock lock(runMutex_);
  return runEnded_.wait_for(lock, timeout, [this] { return !runActive_; });
}

// Claims the reports that the run still owes and tells the caller which they are. After this,
// ReportError and ReportCompleted do nothing for the run, so a component that reports late cannot
// repeat what the caller delivers.
qvlQuorvelProcessor::DueReports qvlQuorvelProcessor::TakeOverRunEnd() {
  DueReports due;
  due.error = !errorFired_.exchange(true);
  due.completion = !completedFired_.exchange(true);
  due.step = base_->step_;
  due.total = base_->total_;
  due.stage = base_->stage_;
  return due;
}

// Only the first error of a run gets through, so a consequence of it cannot replace its code or
// text. The code is stored before the client is called, so a client that asks for it in the
// callback finds the same value.
void qvlQuorvelProcessor::ReportError(std::int32_t code, std::u16string_view text) {
  if (errorFired_.exchange(true)) return;
  // Whatever a component made of being stopped midway (a record cut short,
  // an unexpected end) is no fault of the user's data.
  if (stopAsked_) {
    stopReported_ = true;
    code = kStoppedCode;
    text = kStoppedText;
  }
  const std::int32_t stored = NegativeOf(code);
  base_->SetStoredCode(stored);
  const std::int32_t stage = base_->stage_;
  if (IQuorvelProcessorCallback* callback = base_->Callback()) callback->OnError(stored, Bstr(text), stage);
  events_.Fire(kFireError, {Variant(stored), Variant(text), Variant(stage)});
  base_->SetComErrorInfo(utlBstring(text));
}

HRESULT qvlQuorvelProcessor::Hello() {
  qvcom::ShowNotice(u"", u" HELLO!!! I am qvlBatch..." + base_->ProgramFolder());
  return qvcom::S_OK;
}

HRESULT qvlQuorvelProcessor::get_OptionFile(Bstr* path) {
  if (!path) return qvcom::E_POINTER;
  *path = Bstr(base_->OptionFilePath());
  return qvcom::S_OK;
}

HRESULT qvlQuorvelProcessor::put_OptionFile(Bstr path) { return base_->SetOptionFilePath(path.View()); }

HRESULT qvlQuorvelProcessor::get_SourceFile(Bstr* path) {
  if (!path) return qvcom::E_POINTER;
  *path = Bstr(base_->SourceFilePath());
  return qvcom::S_OK;
}

HRESULT qvlQuorvelProcessor::put_SourceFile(Bstr path) { return base_->SetSourceFilePath(path.View()); }

HRESULT qvlQuorvelProcessor::get_OutputFile(Bstr* path) {
  if (!path) return qvcom::E_POINTER;
  *path = Bstr(base_->OutputPath());
  return qvcom::S_OK;
}

HRESULT qvlQuorvelProcessor::put_OutputFile(Bstr path) { return base_->SetOutputFilePath(path.View()); }

HRESULT qvlQuorvelProcessor::Process(qvcom::IUnknown* callback, std::int32_t* result) {
  // Connections an earlier threaded run left open end here.
  Disconnect(kEngineEvents);
  Disconnect(kTranslatorEvents);
  {
    std::lock_guard lock(runMutex_);
    runActive_ = true;
  }
  // These flags are cleared before the base starts, since its components may report while the call
  // below is still running.
  completedFired_ = false;
  errorFired_ = false;
  engineFailed_ = false;
  stopAsked_ = false;
  stopReported_ = false;
  const HRESULT hr = base_->Process(kNoAccessRequested, callback, result);
  // The base's own answer stands when the run succeeded, when no stop was asked for, or when a
  // real error was reported before the stop. Otherwise the result becomes E_ABORT, with the stop's
  // text and code.
  if (qvcom::Succeeded(hr) || !stopAsked_ || (errorFired_ && !stopReported_)) return hr;
  // Stopped: the run's answer is the stop's.
  if (!errorFired_) ReportError(kStoppedCode, kStoppedText);
  base_->SetComErrorInfo(utlBstring(kStoppedText));
  if (result) *result = base_->GetStoredCode();
  return qvcom::E_ABORT;
}

HRESULT qvlQuorvelProcessor::put_SourceFileDocument(qvcom::IDispatch* document) {
  return base_->SetSourceDocument(document);
}

HRESULT qvlQuorvelProcessor::get_Async(std::int32_t* async) {
  if (!async) return qvcom::E_POINTER;
  *async = base_->Threading();
  return qvcom::S_OK;
}

HRESULT qvlQuorvelProcessor::put_Async(std::int32_t async) {
  base_->SetThreading(async);
  return qvcom::S_OK;
}

// The mark is set before either component is called, so an error caused by the stopping itself is
// reported as the stop. The translator goes first, with engineDriven_ false so that its reports
// reach the client; the flag is then turned for the engine, which alone receives the timeout. If
// the translator's call fails, the engine is not asked and that failure is returned.
HRESULT qvlQuorvelProcessor::Terminate(std::int32_t timeoutMs) {
  stopAsked_ = true;  // cleared by the next Process
  HRESULT hr = qvcom::S_OK;
  if (qvcom::IDispatch* translator = base_->Translator()) {
    base_->engineDriven_ = false;
    hr = qvcom::CallMethod(translator, u"Terminate", {});
  }
  qvcom::IDispatch* engine = base_->Engine();
  if (qvcom::Succeeded(hr) && engine) {
    base_->engineDriven_ = true;
    hr = qvcom::CallMethod(engine, u"TerminateProcessing", {Variant(timeoutMs)});
  }
  return hr;
}

HRESULT qvlQuorvelProcessor::put_DeltaWPFile(Bstr path) { return base_->SetDeltaWorkplaneFile(path.View()); }

HRESULT qvlQuorvelProcessor::put_DeltaWPDocument(qvcom::IDispatch* document) {
  return base_->SetDeltaWorkplaneDocument(document);
}

HRESULT qvlQuorvelProcessor::get_ProductVersion(Bstr* version) {
  if (!version) return qvcom::E_POINTER;
  *version = Bstr(base_->VersionText());
  return qvcom::S_OK;
}

HRESULT qvlQuorvelProcessor::get_ProcessingMode(Bstr* mode) {
  if (!mode) return qvcom::E_POINTER;
  *mode = Bstr(base_->ProcessingMode());
  return qvcom::S_OK;
}

// A mode that the base does not accept is answered with E_INVALIDARG.
HRESULT qvlQuorvelProcessor::put_ProcessingMode(Bstr mode) {
  return base_->SetProcessingMode(mode.View()) ? qvcom::S_OK : qvcom::E_INVALIDARG;
}

// events_ is the one list offered, so clients connect here for the same events that the Report
// methods fire.
HRESULT qvlQuorvelProcessor::FindConnectionPoint(const qvcom::IID& eventInterface, qvcom::IConnectionPoint** out) {
  qvcom::SinkList* lists[] = {&events_};
  return qvcom::FindConnectionPointIn(static_cast<IQuorvelProcessor*>(this), lists, eventInterface, out);
}
