/*
 * Holds one label out of a table and writes that label's output text. A selection is first checked
 * against the table, then stored if it differs from the current value. An output looks the value
 * up again and records it as the last output, against which later selections set the update flag.
 */
#include "engine/foundation/registers/corRegEnum.h"

#include "compat/text/unicode.h"
#include "engine/foundation/registers/corSharedData.h"

corRegEnum::corRegEnum(const utlBstring& id, utlSafePointer<corSharedData> shared, utlSafePointer<utlInfoOutput> output)
    : corRegBase(id, shared, output) {
  DefineType(kString);
}

void corRegEnum::RestartAsLabelRegister() {
  RestoreConstructionState();
  // The known label must go together with the table, or it would still be accepted without a
  // search.
  labels_.clear();
  hasKnownLabel_ = false;
  DefineType(kString);
}

void corRegEnum::SetLabelValue(const utlBstring& label, const utlBstring& outputText) { labels_[label] = outputText; }

namespace {

// Labels are a few units long and compared on every selection: unit by
// unit, without a call.
bool SameLabel(std::u16string_view a, std::u16string_view b) {
  const std::size_t size = a.size();
  if (size != b.size()) return false;
  const char16_t* const x = a.data();
  const char16_t* const y = b.data();
  for (std::size_t i = 0; i < size; ++i)
    if (x[i] != y[i]) return false;
  return true;
}

}  // namespace

// Not the virtual one: a kind that adds to SetString calls this one.
void corRegEnum::SetString(const utlBstring& text) { corRegEnum::SetStringView(text); }

void corRegEnum::SetStringView(std::u16string_view text) {
  if (attachOption_) return SelectInAnyCase(text);
  SelectLabel(text);
}

// Only the input is raised to upper case, so the table's labels must be in upper case to be found.
void corRegEnum::SelectInAnyCase(std::u16string_view text) {
  // The tool's attach option is accepted in any case.
  utlBstring label(text);
  for (char16_t& c : label) c = qvtext::AsciiToUpper(c);
  SelectLabel(label);
}

void corRegEnum::SelectLabel(std::u16string_view label) {
  // The flag keeps an empty text from matching the still empty known label before any label was
  // found.
  if (!hasKnownLabel_ || !SameLabel(label, knownLabel_)) KnowLabel(label);
  AdvanceInitState();
  if (!SameLabel(label, textValue_)) TakeLabel(label);
}

void corRegEnum::TakeLabel(std::u16string_view label) {
  textValue_.assign(label);
  TextChanged();
  // Returning to the last output counts as up to date: after LIN was output, RAP gives 0 and LIN
  // again gives 1.
  upToDate_ = static_cast<int>(SameLabel(label, textPrev_));
}

void corRegEnum::KnowLabel(std::u16string_view label) {
  const utlBstring text(label);
  if (!labels_.contains(text)) Fail(41, u"Parameter %pr(%1)% has no '%2' value", GetId().c_str(), text.c_str());
  knownLabel_ = text;
  hasKnownLabel_ = true;
}

void corRegEnum::SetReal(double, int, int) { FailAssign(u"string", u"real"); }
void corRegEnum::SetLong(std::int32_t) { FailAssign(u"string", u"int"); }
std::int32_t corRegEnum::GetLong() { FailRead(u"string", u"int"); }
double corRegEnum::GetReal(int) { FailRead(u"string", u"real"); }

std::map<utlBstring, utlBstring>::const_iterator corRegEnum::OutputLabel() {
  WarnIfUninitialised();
  const auto found = labels_.find(textValue_);
  // Fails before the lines that commit, so a refused output leaves the last output and the update
  // flag as they were.
  if (found == labels_.end())
    Fail(28, u"Cannot output undefined state value (%2) from group parameter %pr(%1)%", GetId().c_str(),
         textValue_.c_str());
  outputValid_ = 1;
  upToDate_ = 1;
  textPrev_ = textValue_;
  return found;
}

utlBstring corRegEnum::GetStringForOutput() { return OutputLabel()->second; }

utlBstring corRegEnum::GetText() { return OutputLabel()->first; }

void corRegContrModel::SetString(const utlBstring& label) {
  // An unknown label raises error 41 here, so the change flag is set only after a successful
  // selection, even of the same label.
  corRegEnum::SetString(label);
  if (Shared()) Shared()->ControllerModelChanged = true;
}
