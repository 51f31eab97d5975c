#include "engine/processing/scripting/corScriptHost.h"

#include <algorithm>

namespace {

bool IsBlank(const utlBstring& text) {
  return std::all_of(text.begin(), text.end(),
                     [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f' || c == u'\v'; });
}

}  // namespace

corScriptHost::corScriptHost(utlSafePointer<corInfoOutput> info, utlSafePointer<corSharedData> shared)
    : info_(info), shared_(shared) {}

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
  if (const qvcom::HRESULT added = engine_->AddNamedItem(u"core", kCoreItemFlags, core); qvcom::Failed(added)) {
    Release();
    return added;
  }
  // Errors of the global code reach OnScriptError; the run goes on.
  engine_->ParseScriptText(text);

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
  if (shared_ && shared_->ScriptDispatch.get() == calls_.get()) shared_->ScriptDispatch = nullptr;
  // The script's objects go before the engine that made them.
  calls_.reset();
  if (engine_) engine_->Close();
  engine_.reset();
}

void corScriptHost::OnScriptError(const qvscript::ScriptError& error) {
  const utlBstring description = error.description.IsNull() ? utlBstring() : utlBstring(error.description);
  if (error.has_position) {
    if (!info_->IsScriptErrorMarked()) {
      utlBstring lines = info_->FormatLocalized(u"Script location: line %1, col %2.",
                                                utlBstring::FromInt(static_cast<std::int32_t>(error.line)).c_str(),
                                                utlBstring::FromInt(static_cast<std::int32_t>(error.column)).c_str());
      if (!error.source_line.IsNull()) {
        lines += u"\r\n";
        lines += info_->FormatLocalized(u"Script source: %1", error.source_line.c_str());
      }
      info_->SetScriptLocation(lines);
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
    if (outsideBlocks) {
      utlBstring text = info_->LastMsgText();
      text += info_->ContextText();
      info_->SetErrorText(text.c_str());
    }
  }
  info_->MarkScriptError();
}
