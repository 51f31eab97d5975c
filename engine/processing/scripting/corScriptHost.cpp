#include "engine/processing/scripting/corScriptHost.h"

#include <algorithm>
#include <optional>

#include "compat/settings/settings_store.h"

namespace {

bool IsBlank(const utlBstring& text) {
  return std::all_of(text.begin(), text.end(), [](char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f' || c == u'\v';
  });
}

// The bound of a script's memory: the settings value when it names one.
std::size_t MemoryLimit() {
  const std::optional<std::int64_t> megabytes =
      qvsettings::SettingsStore::User().ReadInteger(corScriptHost::kSettingsKey, corScriptHost::kMemoryLimitValue);
  // Beyond this the figure is a mistake, not a bound.
  constexpr std::int64_t kLargest = std::int64_t{1} << 30;
  if (megabytes && *megabytes > 0 && *megabytes <= kLargest) return static_cast<std::size_t>(*megabytes) << 20;
  return qvscript::DefaultLimits().memoryBytes;
}

}  // namespace

corScriptHost::corScriptHost(utlSafePointer<corInfoOutput> info, utlSafePointer<corSharedData> shared,
                             std::function<bool()> stopRequested)
    : info_(info), shared_(shared), stopRequested_(std::move(stopRequested)) {}

corScriptHost::~corScriptHost() { Release(); }

qvcom::HRESULT corScriptHost::CreateScriptEngine(const utlBstring& language, const utlBstring& text,
                                                 qvcom::IDispatch* core) {
  Release();
  // Option files always carry a script section, most of them an empty one.
  if (IsBlank(text)) return qvcom::S_OK;

  qvcom::HRESULT created = qvcom::S_OK;
  engine_ = qvscript::ScriptEngine::Create(language, this, &created);
  if (!engine_) {
    info_->Error(1, 34, u"Wrong language identifier (%1)", language.c_str());
    return info_->GetResultCode();
  }
  engine_->SetInterruptCheck(stopRequested_);
  engine_->SetMemoryLimit(MemoryLimit());
  if (const qvcom::HRESULT added = engine_->AddNamedItem(u"core", kCoreItemFlags, core); qvcom::Failed(added)) {
    Release();
    return added;
  }
  lastErrorFromCore_ = false;
  stopped_ = false;
  stopAsked_ = false;
  const bool failed = engine_->ParseScriptText(text) == qvscript::SCRIPT_E_REPORTED;
  // A failed engine member that the script did not catch ends the run, as
  // a stop does; the stored error is the run's to fire.
  if (releaseDeferred_ || stopped_ || (failed && lastErrorFromCore_)) {
    Release();
    return qvcom::E_FAIL;
  }
  // The script's own error is shown now, with its place, and the run goes
  // on: what fails later (an advanced function that the broken script never
  // defined) is another error, reported without that place. The run still
  // counts as failed.
  if (failed) {
    info_->MarkRunFailed();
    info_->FireStoredErrorOfRunGoingOn();
    info_->ClearScriptLocation();
  }

  qvcom::ComPtr<qvcom::IDispatch> scope = engine_->GetScriptDispatch();
  if (!scope) {
    Release();
    return qvcom::E_FAIL;
  }
  calls_ = std::make_unique<corScriptDispatchCalls>(std::move(scope));
  shared_->ScriptDispatch = calls_.get();
  return qvcom::S_OK;
}

void corScriptHost::Release() {
  // The engine cannot be closed under the code it runs, nor the calls that
  // the blocks make into it taken away: the engine ends the script when its
  // code returns, and the objects go at the next release.
  if (IsRunning()) {
    releaseDeferred_ = true;
    engine_->Close();
    return;
  }
  releaseDeferred_ = false;
  if (info_) info_->ForgetScriptCallError();
  if (shared_ && shared_->ScriptDispatch.get() == calls_.get()) shared_->ScriptDispatch = nullptr;
  // The script's objects go before the engine that made them.
  calls_.reset();
  if (engine_) engine_->Close();
  engine_.reset();
}

void corScriptHost::OnScriptError(const qvscript::ScriptError& error) {
  // A failing engine call that the script did not catch: its error is back.
  const utlBstring description = error.description.IsNull() ? utlBstring() : utlBstring(error.description);
  info_->PutBackScriptCallError(description);
  lastErrorFromCore_ = info_->IsReported();
  if (error.abort == qvscript::ScriptAbort::kInterrupted) {
    stopped_ = true;
    if (stopAsked_) {
      ReportStopAskedByScript();
      return;
    }
    // Asked to stop: the run ends as a stopped run does, with no script
    // error of its own (the script was only where the run stood).
    const bool stopStored = (static_cast<std::uint32_t>(info_->GetStoredCode()) & 0x3FFu) == kProcessingTerminated;
    if (!stopStored) info_->Error(0, kProcessingTerminated, u"Processing has terminated");
    return;
  }
  if (error.abort == qvscript::ScriptAbort::kOutOfMemory) stopped_ = true;
  if (error.has_position) {
    if (!info_->IsScriptErrorMarked()) {
      info_->SetScriptLocation(LocationLines(error.line, error.column, error.source_line));
    } else {
      info_->ClearScriptLocation();
    }
  }
  if (info_->IsReported()) {
    // An engine method the script called has reported already: its error
    // stays, with the script's words (its text, context included) and place.
    utlBstring text = description;
    if (!info_->ScriptLocation().empty()) {
      text += u"\n";
      text += info_->ScriptLocation();
    }
    info_->SetErrorText(text.c_str());
  } else {
    info_->SetMessageCategory(utlInfoOutput::kScriptError);
    const int outsideBlocks = info_->NestingDepth() == 0 ? 1 : 0;
    info_->Error(outsideBlocks, 111, u"%1", description.c_str());
    // Inside a block the message output adds the context itself; outside
    // one the location is still worth showing.
    if (outsideBlocks != 0) {
      utlBstring text = info_->LastMsgText();
      text += info_->ContextText();
      info_->SetErrorText(text.c_str());
    }
  }
  info_->MarkScriptError();
}

utlBstring corScriptHost::LocationLines(std::uint32_t line, std::uint32_t column, const qvcom::Bstr& sourceLine) {
  utlBstring lines = info_->FormatLocalized(u"Script location: line %1, col %2.",
                                            utlBstring::FromInt(static_cast<std::int32_t>(line)).c_str(),
                                            utlBstring::FromInt(static_cast<std::int32_t>(column)).c_str());
  if (!sourceLine.IsNull()) {
    // A line feed, as between every other line of a message.
    lines += u"\n";
    lines += info_->FormatLocalized(u"Script source: %1", sourceLine.c_str());
  }
  return lines;
}

void corScriptHost::StopAskedByScript() {
  if (!IsRunning()) return;
  stopAsked_ = true;
  stopAskedAt_ = engine_->CallerPlace();
  engine_->CheckSoon();
}

void corScriptHost::ReportStopAskedByScript() {
  // Not a stop from outside, which the user asked for and knows of: the
  // run ends as failed, and the message says who stopped it and where.
  info_->ClearScriptLocation();
  if (stopAskedAt_.known) info_->SetScriptLocation(LocationLines(stopAskedAt_.line, 1, stopAskedAt_.source_line));
  info_->SetMessageCategory(utlInfoOutput::kScriptError);
  info_->Error(1, kStoppedByScript, u"The script stopped the run");
  utlBstring text = info_->LastMsgText();
  text += info_->ContextText();
  info_->SetErrorText(text.c_str());
  info_->MarkScriptError();
}
