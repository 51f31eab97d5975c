/*
 * Localizes the text of errors and messages, then appends where the engine stands: the toolpath
 * name, the chain of executing commands and the script's location lines. Errors go on to the base
 * class to be stored, messages straight to the hook. The chain lives in a vector whose first
 * depth_ entries count; the places beyond them are spare. FireStoredError later hands a stored
 * error to the completion hook or the error hook.
 */
#include "engine/processing/messages/corInfoOutput.h"

#include "engine/foundation/geometry/ImxsTrsLink.h"

int corInfoOutput::Clear() {
  toolpathName_.clear();
  scriptLocation_.clear();
  scriptErrorMark_ = false;
  return utlInfoOutput::Clear();
}

bool corInfoOutput::PutBackScriptCallError(const utlBstring& description) {
  // Moving out of an optional leaves it engaged, so the reset is what empties it. That happens
  // before the texts are compared, so a mismatch drops the error for good.
  std::optional<StoredMessage> error = std::move(scriptCallError_);
  scriptCallError_.reset();
  if (!error || !utlSameText(error->text, description)) return false;
  PutBackStored(std::move(*error));
  return true;
}

void corInfoOutput::Error(int isError, int number, const char16_t* format, const char16_t* a1, const char16_t* a2,
                          const char16_t* a3, const char16_t* a4, const char16_t* a5, const char16_t* a6,
                          const char16_t* a7) {
  utlBstring text = FormatLocalized(format, a1, a2, a3, a4, a5, a6, a7);
  const int flag = GetProcessingMode() == corProcessingMode::kPreview ? 1 : isError;
  // Tests the caller's isError, not flag: an unflagged error in preview mode is filed with the
  // flag and still carries the context.
  if (isError == 0) text += ContextText();
  utlInfoOutput::Error(flag, number, text.c_str());
}

void corInfoOutput::Message(int kind, int number, const char16_t* format, const char16_t* a1, const char16_t* a2,
                            const char16_t* a3, const char16_t* a4, const char16_t* a5, const char16_t* a6,
                            const char16_t* a7) {
  utlBstring text = ComposeMessage(kind, format, a1, a2, a3, a4, a5, a6, a7);
  text += ContextText();
  fire_on_message(kind | number, text);
}

utlBstring corInfoOutput::ContextText() {
  utlBstring context;
  const char16_t* separator = u"\n";
  if (!toolpathName_.empty()) {
    context += separator;
    context += FormatLocalized(u"Toolpath:");
    context += u" ";
    context += toolpathName_;
    // The commands share the toolpath's line when there is one; otherwise they start a line of
    // their own.
    separator = u"; ";
  }
  if (depth_ != 0) {
    context += separator;
    context += FormatLocalized(u"Commands:");
    const char16_t* arrow = u" %br(";
    for (const auto& entry : Nesting()) {
      context += arrow;
      context += entry.code;
      context += u")%";
      arrow = u" --> %br(";
    }
  }
  if (!scriptLocation_.empty()) {
    context += u"\n";
    context += scriptLocation_;
  }
  return context;
}

int corInfoOutput::PushNestedCommand(const utlBstring& code, std::int32_t allowAdvanced) {
  for (const auto& entry : Nesting())
    if (entry.allowAdvanced == allowAdvanced && utlSameText(entry.code, code)) return 1;
  // Every command pushes one entry; the stack only grows to its deepest.
  if (depth_ == nesting_.size()) nesting_.emplace_back();
  FillEntry(nesting_[depth_++], code, allowAdvanced);
  return 0;
}

utlBstring corInfoOutput::TopCommand() const { return depth_ == 0 ? utlBstring() : nesting_[depth_ - 1].code; }

const corNestingEntry& corInfoOutput::NestingEntry(unsigned index) const {
  static const corNestingEntry kNone;
  // The reference to a stacked entry holds until a later push grows the vector or refills that
  // place.
  return index < depth_ ? nesting_[index] : kNone;
}

void corInfoOutput::ReportTransformerMessage(ImxsTrsLink* transformer, int isError, int code) {
  utlInfoOutput::ReportTransformerMessage(transformer, GetProcessingMode() == corProcessingMode::kPreview ? 1 : isError,
                                          code);
  // The transformer's axis limits: linear, rotary, rotary with no retract
  // and reconfigure round it.
  const int number = mxsTrsMessageNumber(code);
  if (commandRecord_ <= 0 || (number != 229 && number != 232 && number != 236)) return;
  utlBstring sentence(u" ");
  sentence +=
      FormatLocalized(u"The move of CLDATA record %1 passes the limit.", utlBstring::FromInt(commandRecord_).c_str());
  // Must follow the base call, whose text this sentence extends.
  AppendErrorText(sentence);
}

void corInfoOutput::FireStoredError() {
  // Number 75 filed without the flag is stored as 75 and matches; with the flag it is stored as
  // -75, whose low ten bits are 949.
  const std::int32_t stored = GetStoredCode();
  // The stored code as it stands: a stop filed with the error flag (preview
  // mode) has other low bits and goes out as an error.
  if ((static_cast<std::uint32_t>(stored) & 0x3FFu) == kProcessingTerminated && !GetTerminateIsError()) {
    fire_on_completed(0, 0, static_cast<std::uint32_t>(stored));
    return;
  }
  if (!IsReported()) return;
  fire_on_error(stored, LastMsgText());
  // Forgotten only after the hook has run, so a second call fires nothing.
  ForgetReported();
}
