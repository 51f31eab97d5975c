/*
 * Turns the events of a translator and an engine into console output. EventAdvise connects a
 * source to the sink made for its kind, resets the run's counters and starts the ticker;
 * EventUnadvise disconnects the sources and stops it. In between, the event methods print
 * progress, errors and a limited number of warnings, and an error holds back the closing progress
 * output. The dispatch table at the end offers the same interface to late-bound callers.
 */
#include "batch/qvlEventHandler.h"

#include "batch/qvlConsoleTexts.h"
#include "batch/qvlEventSinkPart.h"
#include "compat/object/connection.h"

namespace {

using qvcom::HRESULT;
using qvcom::Variant;
using Args = std::span<Variant>;

bool IsKnownSource(std::int32_t kind) { return kind == kTranslatorEvents || kind == kEngineEvents; }

// A message's category sits in bits 11 to 14 of its code: 8 is a warning,
// 11 a user warning (of the option file's script).
bool IsWarning(std::int32_t code) {
  // For example, 0x4000 >> 11 is 8 and 0x5800 >> 11 is 11; the mask drops the bits above the
  // category.
  const std::int32_t category = (code >> 11) & 0xF;
  return category == 8 || category == 11;
}

// The object argument of a late-bound call.
qvcom::IUnknown* ObjectArg(Args args, std::size_t index) {
  // A missing argument, or one that holds no object, becomes a null pointer here.
  if (index >= args.size()) return nullptr;
  const Variant& arg = args[index];
  if (arg.Type() == qvcom::VT_DISPATCH) return arg.DispatchValue();
  if (arg.Type() == qvcom::VT_UNKNOWN) return arg.UnknownValue();
  return nullptr;
}

}  // namespace

qvlEventHandler::qvlEventHandler(qvlConsole& console) : console_(console), ticker_(console, ticking_) {
  // The source kinds serve as indexes into connections_, which EventAdvise relies on when it casts
  // sourceKind.
  connections_[kTranslatorEvents].eventInterface = kTranslatorEventsIid;
  connections_[kEngineEvents].eventInterface = kEngineEventsIid;
  connections_[kTranslatorEvents].sink = qvcom::MakeObject<qvlEventSinkPart>(*this, kTranslatorEvents);
  connections_[kEngineEvents].sink = qvcom::MakeObject<qvlEventSinkPart>(*this, kEngineEvents);
  ticking_ = true;
}

qvlEventHandler::~qvlEventHandler() {
  EventUnadvise();
  // The sinks were made with a reference to this handler, so they are detached before it goes
  // away.
  for (Connection& connection : connections_) connection.sink->Detach();
}

// An unknown source kind connects nothing, yet the run state is reset, the ticker starts and S_OK
// is returned. After a failed connection the ticker starts as well, and the error is returned.
HRESULT qvlEventHandler::EventAdvise(qvcom::IUnknown* source, std::int32_t sourceKind) {
  HRESULT hr = qvcom::S_OK;
  if (IsKnownSource(sourceKind)) {
    Connection& connection = connections_[static_cast<std::size_t>(sourceKind)];
    // Each kind takes one source at a time. Returning here, before the resets below, leaves the
    // counters of the current run alone.
    if (connection.source) return qvcom::E_FAIL;
    std::uint32_t cookie = 0;
    hr = qvcom::ConnectSink(source, connection.eventInterface, connection.sink.Get(), &cookie);
    if (qvcom::Succeeded(hr)) {
      connection.cookie = cookie;
      // A non-null source marks the connection as live, so it is stored only once connecting has
      // succeeded.
      connection.source = qvcom::ComPtr<qvcom::IUnknown>(source);
    }
  }
  errorSeen_ = false;
  commandsRead_ = 0;
  warningsSeen_ = 0;
  // Set before the ticker starts, so that its first look sees it.
  ticking_ = true;
  ticker_.Start();
  return hr;
}

// Clearing each source makes a repeated call skip the disconnecting, so the destructor can call
// this after an explicit EventUnadvise.
HRESULT qvlEventHandler::EventUnadvise() {
  HRESULT hr = qvcom::S_OK;
  for (Connection& connection : connections_) {
    if (!connection.source) continue;
    hr = qvcom::DisconnectSink(connection.source.Get(), connection.eventInterface, connection.cookie);
    connection.cookie = kNotConnected;
    connection.source = nullptr;
  }
  ticking_ = false;
  ticker_.Stop();
  return hr;
}

HRESULT qvlEventHandler::get_CommandsRead(std::int32_t* count) {
  if (!count) return qvcom::E_POINTER;
  *count = commandsRead_;
  return qvcom::S_OK;
}

HRESULT qvlEventHandler::put_OutputDrvAsCore(std::int32_t value) {
  // Any nonzero value makes OnProgress print the translator's steps as record counts instead of
  // dots.
  outputDrivesEngine_ = value;
  return qvcom::S_OK;
}

void qvlEventHandler::OnProgress(qvlEventSource source, std::int32_t step, std::int32_t total) {
  // While the translator builds a model its steps are not records.
  if (source == kTranslatorEvents && !outputDrivesEngine_) console_.Write(kProgressDot);
  else
    PrintProgress(step, total);
}

void qvlEventHandler::OnCompleted(qvlEventSource source, std::int32_t step, std::int32_t total, std::int32_t,
                                  std::u16string_view) {
  if (source == kTranslatorEvents) {
    // Going through OnProgress applies the same choice between dot and record line. The ticker
    // keeps running, as the engine's completion is what stops it here.
    if (!errorSeen_) OnProgress(source, step, total);
    return;
  }
  if (!errorSeen_) PrintProgress(step, total);
  StopTicking();
}

void qvlEventHandler::OnError(qvlEventSource source, std::int32_t, std::u16string_view text) {
  // Stays set until EventAdvise resets it, so a completion that follows an error prints no final
  // count.
  errorSeen_ = true;
  if (source == kEngineEvents) StopTicking();
  console_.Print(kErrorFormat, ConsoleMessageText(text));
}

void qvlEventHandler::OnMessage(qvlEventSource, std::int32_t code, std::u16string_view text) {
  if (!IsWarning(code)) return;
  // Counting goes on past the limit, so the notice appears only for the first warning beyond
  // kShownWarnings and later ones print nothing.
  const std::int32_t seen = ++warningsSeen_;
  if (seen <= kShownWarnings) console_.Print(kErrorFormat, ConsoleMessageText(text));
  else if (seen == kShownWarnings + 1)
    console_.Print(kMoreWarnings);
}

void qvlEventHandler::PrintProgress(std::int32_t step, std::int32_t total) {
  const std::string line = ProgressLine(static_cast<std::uint32_t>(step), static_cast<std::uint32_t>(total));
  // A step or total of zero gives an empty line, and commandsRead_ then keeps the last count that
  // was printed.
  if (line.empty()) return;
  commandsRead_ = step;
  console_.Write(line);
}

void qvlEventHandler::StopTicking() {
  // The flag is lowered before the wake-up, so that a ticker checking it on waking finds the new
  // value.
  ticking_ = false;
  ticker_.Wake();
}

const qvcom::DispatchTable<qvlEventHandler>& qvlEventHandler::DispatchMembers() {
  // Built on the first call and shared by all handlers; a local static is initialized once even
  // when several threads arrive together.
  static const qvcom::DispatchTable<qvlEventHandler> table = [] {
    qvcom::DispatchTable<qvlEventHandler> t;
    t.Method(u"EventAdvise", 1, [](qvlEventHandler& self, Args args, Variant*) {
      std::int32_t kind = 0;
      // The kind is converted first, so a bad argument ends the call before anything is connected
      // or reset.
      if (HRESULT hr = qvcom::ArgInt(args, 1, &kind); qvcom::Failed(hr)) return hr;
      return self.EventAdvise(ObjectArg(args, 0), kind);
    });
    t.Method(u"EventUnadvise", 2, [](qvlEventHandler& self, Args, Variant*) { return self.EventUnadvise(); });
    t.Get(u"CommandsRead", 3, [](qvlEventHandler& self, Args, Variant* result) {
      std::int32_t count = 0;
      const HRESULT hr = self.get_CommandsRead(&count);
      *result = Variant(count);
      return hr;
    });
    t.Put(u"OutputDrvAsCore", 4, [](qvlEventHandler& self, Args args, Variant*) {
      std::int32_t value = 0;
      // The value is taken from the last argument. With no arguments the index is 0, because
      // size() - 1 would wrap around to a huge number.
      if (HRESULT hr = qvcom::ArgInt(args, args.empty() ? 0 : args.size() - 1, &value); qvcom::Failed(hr)) return hr;
      return self.put_OutputDrvAsCore(value);
    });
    return t;
  }();
  return table;
}
