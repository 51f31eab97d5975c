#include "engine/processing/template/corBlockBase.h"

#include <bit>
#include <cstring>

#include "engine/foundation/util/utlReportedError.h"
#include "engine/processing/scripting/corScriptCalls.h"
#include "engine/processing/template/corBlockItemParam.h"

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
    : RegisterMap(registerMap),
      WordFormats(wordFormats),
      WPTransform(transform),
      SharedData(shared),
      InfoOutput(output) {
  corBlockBase::Reset();
}

void corBlockBase::Reset() {
  Items.clear();
  kinds_.clear();
  params_.clear();
  sections_.clear();
  StepPending = 0;
  AdvancedDispId = -1;
  scriptSerial_ = 0;
  InAdvancedCall = 0;
}

void corBlockBase::AddItem(utlSmartPtr<corBlockItemBase> item) {
  // Most blocks hold a handful of items: room for them at once rather than
  // growing three lists item by item.
  if (Items.empty()) {
    constexpr std::size_t kUsualItems = 8;
    kinds_.reserve(kUsualItems);
    params_.reserve(kUsualItems);
    Items.reserve(kUsualItems);
  }
  kinds_.push_back(item->GetKind());
  params_.push_back(dynamic_cast<corBlockItemParam*>(item.get()));
  Items.push_back(std::move(item));
  sections_.clear();
}

utlBstring corBlockBase::BeginOutput() {
  StepPending = 1;
  return {};
}

void corBlockBase::Execute(int allowAdvanced, utlBstring& out) {
  if (InfoOutput->PushCommand(Id, allowAdvanced) != 0) {
    InfoOutput->Error(0, 98, u"Cyclical nesting of %br(%1)% command", Id.c_str());
    throw utlReportedError();
  }
  pointsConvertedByAction_ = false;
  // An advanced function that asks for its own command's standard text does
  // not repeat the action.
  if (InAdvancedCall == 0) DoAction();
  if (Disallowed != 0) CheckDisallowed();
  if (!AdvancedFunction.empty() && (allowAdvanced != 0)) {
    pointsConvertedByAction_ = false;  // the script may change any register
    InfoOutput->SetMessageCategory(utlInfoOutput::kScriptError);
    qvcom::HRESULT result;
    {
      FlagScope inCall(InAdvancedCall, 1);
      result = CallAdvancedFunction(out);
    }
    if (result != qvcom::S_OK) throw utlReportedError(utlReportedError::kByCallee);
  } else {
    const utlBstring& text = EvaluateItems();
    // A block that writes nothing (a modal word that stays) is common.
    if (text.empty()) out.clear();
    else
      out = text;
  }
  // A raised error leaves the entry; the engine empties the stack after the run.
  InfoOutput->PopCommand();
}

void corBlockBase::ConvertPointsEndingAction() {
  WPTransform->TransformAll(0);
  pointsConvertedByAction_ = true;
}

void corBlockBase::CheckDisallowed() {
  if (!DisallowedMessage.empty()) InfoOutput->Error(0, 95, u"Command disallowed%1 %2", u":", DisallowedMessage.c_str());
  else
    InfoOutput->Error(0, 95, u"Command disallowed%1 %2", u"", u"");
  throw utlReportedError();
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
    throw utlReportedError();
  }
  out = std::move(result.text);
  return result.code;
}

void corBlockBase::ReportUnknownAdvancedFunction() {
  AdvancedDispId = -1;
  InfoOutput->Error(0, 94, u"Unknown advanced function (%1).", AdvancedFunction.c_str());
  throw utlReportedError();
}

utlBstring corBlockBase::ReportRedirect(const utlBstring& reason, const utlBstring& from, const utlBstring& to,
                                        const utlBstring& more1, const utlBstring& more2, const utlBstring& more3,
                                        const utlBstring& more4) {
  utlBstring note;
  if (SharedData->ProcessingMode != corProcessingMode::kPreview) return note;
  note = InfoOutput->FormatLocalized(u"Command '%br(%1)%' has been redirected to '%br(%2)%'", from.c_str(), to.c_str());
  for (const utlBstring* more : {&more1, &more2, &more3, &more4})
    if (!more->empty()) note += u" + '%br(" + *more + u")%'";
  note += u".\n";
  note += InfoOutput->FormatLocalized(u"Reason");
  note += u": ";
  note += InfoOutput->FormatLocalized(reason.c_str());
  return note;
}

namespace {

// The first blank at or after `from` that starts a line (`from` starts one),
// or `size`. Four characters are looked at together, as the lanes of one
// word: a lane that equals the blank becomes zero, and the borrow of
// subtracting one from it sets its top bit. The lowest lane so marked is a
// blank (a borrow only marks lanes above a marked one).
std::size_t FirstBlankStartingALine(const char16_t* chars, std::size_t from, std::size_t size) {
  constexpr std::uint64_t kLaneOnes = 0x0001000100010001u;
  constexpr std::uint64_t kLaneTops = 0x8000800080008000u;
  constexpr std::uint64_t kBlanks = kLaneOnes * u' ';
  const auto startsALine = [&](std::size_t at) {
    return at == from || chars[at - 1] == u'\r' || chars[at - 1] == u'\n';
  };
  std::size_t at = from;
  while (size - at >= 4) {
    std::uint64_t word;
    std::memcpy(&word, chars + at, sizeof word);
    const std::uint64_t lanes = word ^ kBlanks;
    const std::uint64_t marked = (lanes - kLaneOnes) & ~lanes & kLaneTops;
    if (marked == 0) {
      at += 4;
      continue;
    }
    at += static_cast<std::size_t>(std::countr_zero(marked)) / 16;
    if (startsALine(at)) return at;
    ++at;
  }
  for (; at < size; ++at)
    if (chars[at] == u' ' && startsALine(at)) return at;
  return size;
}

// Removes the blanks that start lines from `at` on, where one does.
[[gnu::noinline]] void CloseUpLineStarts(utlBstring& text, std::size_t at) {
  const std::size_t size = text.size();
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

}  // namespace

void corBlockBase::TrimLineStarts(utlBstring& text, std::size_t from) {
  // Nothing is moved before the first blank that starts a line; most lines have none.
  const std::size_t at = FirstBlankStartingALine(text.data(), from, text.size());
  if (at != text.size()) CloseUpLineStarts(text, at);
}
