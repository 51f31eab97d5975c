#include "engine/processing/blocks/corBlockBase.h"

#include "engine/processing/blocks/corBlockItemParam.h"
#include "engine/processing/scripting/corScriptCalls.h"

namespace {

// Puts a flag back when the scope is left, also by an exception, so that an
// error inside an advanced function cannot leave the block marked as in it.
class FlagScope {
 public:
  FlagScope(std::int32_t& flag, std::int32_t value) : flag_(flag), saved_(flag) { flag_ = value; }
  ~FlagScope() { flag_ = saved_; }
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;

 private:
  std::int32_t& flag_;
  std::int32_t saved_;
};

}  // namespace

corBlockBase::corBlockBase(utlSafePointer<corRegisterMap> registerMap, utlSafePointer<corWordFormatMap> wordFormats,
                           utlSafePointer<corWPTransform> transform, utlSafePointer<corSharedData> shared,
                           utlSafePointer<corInfoOutput> output)
    : RegisterMap(registerMap), WordFormats(wordFormats), WPTransform(transform), SharedData(shared),
      InfoOutput(output) {
  corBlockBase::Reset();
}

void corBlockBase::Reset() {
  Items.clear();
  kinds_.clear();
  params_.clear();
  // An ordinary block is then built without reallocation.
  OutputText.reserve(256);
  LineText.reserve(128);
  StepPending = 0;
  AdvancedDispId = -1;
  scriptSerial_ = 0;
  InAdvancedCall = 0;
}

void corBlockBase::AddItem(utlSmartPtr<corBlockItemBase> item) {
  kinds_.push_back(item->GetKind());
  params_.push_back(dynamic_cast<corBlockItemParam*>(item.get()));
  Items.push_back(std::move(item));
}

utlBstring corBlockBase::BeginOutput() {
  StepPending = 1;
  return {};
}

void corBlockBase::Execute(int allowAdvanced, utlBstring& out) {
  if (InfoOutput->PushCommand(Id, allowAdvanced)) {
    InfoOutput->Error(0, 98, u"Cyclical nesting of %br(%1)% command", Id.c_str());
    throw 0;
  }
  pointsConvertedByAction_ = false;
  // An advanced function that asks for its own command's standard text does
  // not repeat the action.
  if (!InAdvancedCall) DoAction();
  if (Disallowed) CheckDisallowed();
  if (!AdvancedFunction.empty() && allowAdvanced) {
    pointsConvertedByAction_ = false;  // the script may change any register
    InfoOutput->SetMessageCategory(utlInfoOutput::kScriptError);
    qvcom::HRESULT result;
    {
      FlagScope inCall(InAdvancedCall, 1);
      result = CallAdvancedFunction(out);
    }
    if (result != qvcom::S_OK) throw 1;
  } else {
    out = EvaluateItems();
  }
  // A raised error leaves the entry; the engine empties the stack after the run.
  InfoOutput->PopCommand();
}

void corBlockBase::ConvertPointsEndingAction() {
  WPTransform->TransformAll(0);
  pointsConvertedByAction_ = true;
}

void corBlockBase::CheckDisallowed() {
  if (!DisallowedMessage.empty())
    InfoOutput->Error(0, 95, u"Command disallowed%1 %2", u":", DisallowedMessage.c_str());
  else
    InfoOutput->Error(0, 95, u"Command disallowed%1 %2", u"", u"");
  throw 0;
}

qvcom::HRESULT corBlockBase::CallAdvancedFunction(utlBstring& out) {
  out.clear();
  corScriptCalls* script = SharedData->ScriptDispatch.get();
  if (!script) ReportUnknownAdvancedFunction();
  // An id belongs to the script it was found in; each run has a script of its own.
  if (AdvancedDispId == -1 || scriptSerial_ != script->InstanceSerial()) {
    AdvancedDispId = script->FindFunction(AdvancedFunction);
    if (AdvancedDispId == corScriptCalls::kNoFunction) ReportUnknownAdvancedFunction();
    scriptSerial_ = script->InstanceSerial();
  }
  corScriptCallResult result = script->CallFunction(AdvancedDispId, {});
  if (qvcom::Failed(result.code)) {
    if (!InfoOutput->IsReported()) InfoOutput->Error(0, 111, u"%1", result.text.c_str());
    return result.code;
  }
  if (!result.isString) {
    InfoOutput->Error(0, 60,
                      u"Wrong type of return value in advanced script function. Be sure that the function returns "
                      u"string value");
    throw 0;
  }
  out = std::move(result.text);
  return result.code;
}

void corBlockBase::ReportUnknownAdvancedFunction() {
  AdvancedDispId = -1;
  InfoOutput->Error(0, 94, u"Unknown advanced function (%1).", AdvancedFunction.c_str());
  throw 0;
}

utlBstring corBlockBase::ReportRedirect(const utlBstring& reason, const utlBstring& from, const utlBstring& to,
                                        const utlBstring& more1, const utlBstring& more2, const utlBstring& more3,
                                        const utlBstring& more4) {
  utlBstring note;
  if (SharedData->ProcessingMode != 1) return note;
  note = InfoOutput->FormatLocalized(u"Command '%br(%1)%' has been redirected to '%br(%2)%'", from.c_str(),
                                     to.c_str());
  for (const utlBstring* more : {&more1, &more2, &more3, &more4})
    if (!more->empty()) note += u" + '%br(" + *more + u")%'";
  note += u".\n";
  note += InfoOutput->FormatLocalized(u"Reason");
  note += u": ";
  note += InfoOutput->FormatLocalized(reason.c_str());
  return note;
}

void corBlockBase::TrimLineStarts(utlBstring& text) {
  // Nothing is moved before the first blank that starts a line; a character
  // that is not a blank is passed over with one comparison.
  const std::size_t size = text.size();
  const char16_t* chars = text.data();
  std::size_t at = 0;
  while (at < size && !(chars[at] == u' ' && (at == 0 || chars[at - 1] == u'\r' || chars[at - 1] == u'\n'))) ++at;
  if (at == size) return;
  bool atLineStart = true;
  std::size_t kept = at;
  for (; at < size; ++at) {
    const char16_t c = text[at];
    if (c == u' ' && atLineStart) continue;
    text[kept++] = c;
    atLineStart = c == u'\r' || c == u'\n';
  }
  text.resize(kept);
}
