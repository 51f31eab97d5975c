/*
 * Keeps a register's current value beside the one last output, so that a caller can tell whether
 * it must be written again. A register starts untyped; DefineType fixes its type once, and the
 * base setters and reads then refuse other types through Fail, which reports and throws. Setters
 * compare the new value with the last output and set upToDate_. An output read marks the value
 * first, and the read that follows commits it as the last output, which lets incremental mode
 * still return the difference.
 */
#include "engine/foundation/registers/corRegBase.h"

#include <atomic>
#include <cmath>
#include <limits>

#include "compat/text/numbers.h"
#include "engine/foundation/registers/corVariantTypeName.h"
#include "engine/foundation/util/utlReportedError.h"

namespace {

constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// Negative decimals and those above 15 fall outside the table and go to pow.
double PowerOfTen(int decimals) {
  if (decimals >= 0 && decimals < static_cast<int>(std::size(kPowersOfTen))) return kPowersOfTen[decimals];
  return std::pow(10.0, decimals);
}

// A double as a 32-bit integer: in range, or the nearest limit (NaN gives 0).
std::int32_t SaturatedInt32(double value) {
  // NaN compares false with both limits below and would reach the cast, which is undefined for it.
  if (std::isnan(value)) return 0;
  if (value >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
    return std::numeric_limits<std::int32_t>::max();
  if (value <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
    return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

// The runtime library's text-to-long: leading decimal integer, clamped to 32 bits.
std::int32_t LeadingInt32(const utlBstring& text) {
  const std::int64_t value = qvtext::ParseIntPrefix(std::u16string_view(text));
  if (value > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (value < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

}  // namespace

// fetch_add returns the count before the addition, hence the + 1. Relaxed order is enough, as the
// serial has to be unique but orders no other data.
std::uint64_t corRegBase::NextTextSerial() { return lastTextSerial_.fetch_add(1, std::memory_order_relaxed) + 1; }

corRegBase::corRegBase(const utlBstring& id, utlSafePointer<corSharedData> shared, utlSafePointer<utlInfoOutput> output)
    : shared_(shared), output_(output), id_(id) {}

double corRegBase::Round(double value, int decimals) {
  const double scale = PowerOfTen(decimals);
  const double scaled = value * scale;
  // A value too large to scale has no digits left to round away.
  if (!std::isfinite(scaled)) return value;
  return (value >= 0 ? std::floor(scaled + 0.5) : std::ceil(scaled - 0.5)) / scale;
}

// Makes the register untyped and without format again, so that DefineType and SetFormat are
// accepted once more. The id and the shared and output pointers stay.
void corRegBase::RestoreConstructionState() {
  formatIndex_ = 0;
  upToDate_ = outputValid_ = 0;
  valueType_ = qvcom::VT_EMPTY;
  realValue_ = realPrev_ = rawValue_ = rawPrev_ = 0.0;
  longValue_ = longPrev_ = 0;
  textValue_.clear();
  textPrev_.clear();
  // A label reading kept under the old text serial must not answer for the emptied register.
  TextChanged();
  prefix_.clear();
  postfix_.clear();
  valueMode_ = formatState_ = noOutput_ = commitPending_ = 0;
  decimals_ = 9;
  outputEnabled_ = 1;
  initState_ = kCreated;
  IsLength = WrittenMark = 0;
  CheckSerial = -1;
}

// --- Reports

void corRegBase::Fail(int number, const char16_t* format, const char16_t* a1, const char16_t* a2, const char16_t* a3,
                      const char16_t* a4) {
  // Without an output there is no report, but the exception is still thrown: Fail never returns,
  // and callers rely on that to stop before they change or return a value.
  if (output_) output_->Error(errorFlag_, number, format, a1, a2, a3, a4);
  throw utlReportedError();
}

void corRegBase::FailAssign(const char16_t* typeName, const char16_t* requested) {
  // The message names its arguments out of order: %1 is the id, %2 the register's own type, %3 the
  // requested one.
  Fail(70, u"Type mismatch. Cannot assign '%3' type value to %pr(%1)% parameter with type '%2'", id_.c_str(), typeName,
       requested);
}

void corRegBase::FailRead(const char16_t* typeName, const char16_t* requested) {
  Fail(69, u"Type mismatch. Cannot get '%3' type value from %pr(%1)% parameter with type '%2'", id_.c_str(), typeName,
       requested);
}

void corRegBase::WarnUninitialised() {
  if (output_) output_->Message(utlInfoOutput::kWarningKind, 8, u"Parameter %pr(%1)% isn't initialised", id_.c_str());
  AdvanceInitState();
}

void corRegBase::FailTypedRead(const char16_t* requested) { FailRead(GetTypeName().c_str(), requested); }

void corRegBase::CommitPending() {
  // The values of all types are copied whatever the register's type is; those not in use just keep
  // their defaults.
  commitPending_ = 0;
  realPrev_ = realValue_;
  rawPrev_ = rawValue_;
  longPrev_ = longValue_;
  // Most registers hold no text: two empty texts need no copy.
  if (!textPrev_.empty() || !textValue_.empty()) textPrev_ = textValue_;
}

// Leaves the previous value alone and only asks for the commit, since the next read may still need
// the old value for a difference.
void corRegBase::MarkOutput() {
  upToDate_ = 1;
  outputValid_ = 1;
  commitPending_ = 1;
}

// --- Assignment

void corRegBase::SetReal(double value, int decimals, int) {
  if (valueType_ != qvcom::VT_R8) FailAssign(GetTypeName().c_str(), u"real");
  AdvanceInitState();
  // The test is on the unrounded value: assigning the same one again returns before rounding, even
  // with other decimals.
  if (value == rawValue_) return;
  rawValue_ = value;
  realValue_ = Round(value, decimals);
  // Rounded values decide: with 1.234 output at three decimals, a new 1.2341 also rounds to 1.234
  // and counts as up to date.
  upToDate_ = static_cast<int>(realValue_ == realPrev_);
}

void corRegBase::SetLong(std::int32_t value) {
  if (valueType_ != qvcom::VT_I4) FailAssign(GetTypeName().c_str(), u"int");
  AdvanceInitState();
  if (value == longValue_) return;
  longValue_ = value;
  upToDate_ = static_cast<int>(value == longPrev_);
}

void corRegBase::SetString(const utlBstring& text) {
  if (valueType_ != qvcom::VT_BSTR) FailAssign(GetTypeName().c_str(), u"string");
  AdvanceInitState();
  // An equal text returns before TextChanged, so the text serial, and an answer kept under it,
  // stay good.
  if (utlSameText(text, textValue_)) return;
  textValue_ = text;
  TextChanged();
  upToDate_ = static_cast<int>(utlSameText(text, textPrev_));
}

void corRegBase::SetDecimals(int decimals) {
  decimals_ = decimals;
  // Rounds from the raw value, so digits dropped earlier come back: 1.2345 reads 1.23 at two
  // decimals and 1.2345 again at four. The up-to-date mark is not recomputed.
  if (valueType_ == qvcom::VT_R8) realValue_ = Round(rawValue_, decimals);
}

// Replaces the last output without touching the current value, then compares the two anew. A text
// or untyped register ignores the call.
void corRegBase::SetPrevReal(double value, int decimals) {
  if (valueType_ == qvcom::VT_R8) {
    rawPrev_ = value;
    realPrev_ = Round(value, decimals);
    upToDate_ = static_cast<int>(realValue_ == realPrev_);
  } else if (valueType_ == qvcom::VT_I4) {
    // Rounded to a whole number first, so 2.6 becomes 3, then limited to 32 bits, because an
    // out-of-range cast is undefined.
    longPrev_ = SaturatedInt32(Round(value, 0));
    upToDate_ = static_cast<int>(longValue_ == longPrev_);
  }
}

int corRegBase::SetRealEx(double value, int decimals, int, int previous, int, int, int) {
  if (previous != 0) SetPrevReal(value, decimals);
  else
    SetReal(value, decimals, 0);
  return 0;
}

// --- Reads

double corRegBase::GetReal(int) {
  CheckRead(qvcom::VT_R8, u"real");
  // Taken before the commit overwrites it. In incremental mode (2), a last output of 10 and a
  // value of 12.5 give 2.5 on an output read; a further read gives 0, as 12.5 is then the last
  // output.
  const double previous = realPrev_;
  CommitIfPending();
  return valueMode_ == 2 ? realValue_ - previous : realValue_;
}

std::int32_t corRegBase::GetLong() {
  CheckRead(qvcom::VT_I4, u"int");
  const std::int32_t previous = longPrev_;
  CommitIfPending();
  return valueMode_ == 2 ? longValue_ - previous : longValue_;
}

// Text has no difference to give, so valueMode_ plays no part and the whole text is returned.
utlBstring corRegBase::GetString(int warn) {
  if (warn != 0) WarnIfUninitialised();
  if (valueType_ != qvcom::VT_BSTR) FailRead(GetTypeName().c_str(), u"string");
  CommitIfPending();
  return textValue_;
}

// A kind not listed gets the base read. Kind 3, for one, is corRegArcAngle, whose GetString raises
// an error instead of returning textValue_.
corRegBase::TextRead corRegBase::TextReadOf(int kind) {
  switch (kind) {
    // Coordinate, block number, arc angle, rate, message, date and time.
    case 1:
    case 2:
    case 3:
    case 5:
    case 7:
    case 9:
    case 10: return kOwnTextRead;
    default: return kBaseTextRead;
  }
}

void corRegBase::FailTextRead() { FailRead(GetTypeName().c_str(), u"string"); }

// Commits nothing: between MarkOutput and the next read it still gives the value of the output
// before.
std::int32_t corRegBase::GetPrevLong() {
  CheckRead(qvcom::VT_I4, u"int");
  return longPrev_;
}

utlBstring corRegBase::GetPrevString() {
  CheckRead(qvcom::VT_BSTR, u"string");
  return textPrev_;
}

double corRegBase::GetRealForOutput(int which) {
  // The mark has to come first, so that this very read makes the commit.
  MarkOutput();
  return GetReal(which);
}

std::int32_t corRegBase::GetLongForOutput() {
  MarkOutput();
  return GetLong();
}

utlBstring corRegBase::GetStringForOutput() {
  MarkOutput();
  return GetString(1);
}

double corRegBase::GetRealEx(int, int, int which, int previous, int rounded) {
  // Only this combination goes through GetReal, with its commit and its incremental difference.
  // The others return stored values as they are, so a raw read is absolute in either mode.
  if ((previous == 0) && (rounded != 0)) return GetReal(which);
  WarnIfUninitialised();
  if (previous == 0) return rawValue_;
  return rounded != 0 ? realPrev_ : rawPrev_;
}

double* corRegBase::GetRawRealRef(int) {
  if (valueType_ != qvcom::VT_R8) FailRead(u"not double", u"double");
  // A write through this pointer bypasses SetReal: the rounded value and the up-to-date mark stay
  // as they were.
  return &rawValue_;
}

// --- Output marks

int corRegBase::SetUpdated(int flag, int) {
  // Set before the early return, so a value that was up to date by comparison alone now counts as
  // output too.
  outputValid_ = flag;
  if (flag == upToDate_) return 0;
  upToDate_ = flag;
  // Clearing the mark keeps the previous value, so a later difference still starts from the last
  // real output.
  if (flag != 0) {
    realPrev_ = realValue_;
    rawPrev_ = rawValue_;
    longPrev_ = longValue_;
    textPrev_ = textValue_;
  }
  return 1;
}

// Equality is not enough: an integer set to 5 and back to 0 equals its initial previous value, yet
// answers 0 until an output has been marked.
int corRegBase::IsUpdated(int) { return outputValid_ != 0 ? upToDate_ : 0; }

// --- Binding and typing

void corRegBase::SetFormat(int formatIndex, const utlBstring& prefix, const utlBstring& postfix, int incremental,
                           int decimals) {
  // Index 0 stands for "no format yet", so a nonzero index locks the format until
  // RestoreConstructionState.
  if (formatIndex_ != 0) Fail(73, u"Impossible to define format twice", id_.c_str());
  formatIndex_ = formatIndex;
  prefix_ = prefix;
  postfix_ = postfix;
  formatState_ = 2;
  valueMode_ = incremental != 0 ? 2 : 1;
  decimals_ = decimals;
  // Moves on from kCreated alone, so a register already further on is not set back.
  if (initState_ == kCreated) initState_ = kDefined;
  noOutput_ = 0;
}

void corRegBase::DefineType(int type) {
  // A second definition fails even when it names the same type.
  if (valueType_ != qvcom::VT_EMPTY) Fail(97, u"Internal error. Try to redefine register type");
  rawValue_ = rawPrev_ = realValue_ = realPrev_ = 0.0;
  longValue_ = longPrev_ = 0;
  textValue_.clear();
  textPrev_.clear();
  TextChanged();
  switch (type) {
    case kInt: valueType_ = qvcom::VT_I4; break;
    case kReal: valueType_ = qvcom::VT_R8; break;
    case kString: valueType_ = qvcom::VT_BSTR; break;
    // An unknown type code leaves the register untyped, and typed access keeps failing.
    default: break;
  }
  initState_ = kDefined;
}

utlBstring corRegBase::GetTypeName() const {
  switch (valueType_) {
    case qvcom::VT_R8: return u"real";
    case qvcom::VT_BSTR: return u"string";
    case qvcom::VT_I4: return u"int";
    default: return u"unknown";
  }
}

// --- Parameter access

void corRegBase::SetFromVariant(const qvcom::Variant& value, int decimals) {
  qvcom::VARTYPE target = valueType_;
  // A typed register converts to its own type; an untyped one lets the incoming value choose the
  // setter. The register itself stays untyped here, so the base setters then raise error 70.
  if (target == qvcom::VT_EMPTY) {
    switch (value.Type()) {
      case qvcom::VT_BOOL:
      case qvcom::VT_I1:
      case qvcom::VT_I2:
      case qvcom::VT_I4:
      case qvcom::VT_UI1:
      case qvcom::VT_UI2:
      case qvcom::VT_UI4:
      case qvcom::VT_INT:
      case qvcom::VT_UINT: target = qvcom::VT_I4; break;
      case qvcom::VT_R4:
      case qvcom::VT_R8:
      case qvcom::VT_CY:
      case qvcom::VT_DECIMAL: target = qvcom::VT_R8; break;
      case qvcom::VT_DATE:
      case qvcom::VT_BSTR: target = qvcom::VT_BSTR; break;
      default: break;
    }
  }
  qvcom::Variant converted;
  // The empty target is tested first, so ChangeType is not called without a type to convert to.
  if (target == qvcom::VT_EMPTY || qvcom::Failed(qvcom::ChangeType(converted, value, target))) {
    Fail(59, u"Type conversion from '%1' type to '%2' type has failed in %3 for %pr(%4)%",
         corVariantTypeName(value.Type()).c_str(), GetTypeName().c_str(), u"SetParam", id_.c_str());
  }
  switch (target) {
    case qvcom::VT_R8: SetReal(converted.DoubleValue(), decimals, 0); break;
    case qvcom::VT_I4: SetLong(static_cast<std::int32_t>(converted.IntegerValue())); break;
    default: SetString(utlBstring(converted.StringValue())); break;
  }
}

qvcom::Variant corRegBase::GetAsVariant(int rounded) {
  switch (valueType_) {
    // With rounded set this ends in GetReal and so commits a pending output; unrounded it returns
    // the raw value and commits nothing. The integer and text reads below commit in both cases.
    case qvcom::VT_R8: return qvcom::Variant(GetRealEx(2, 1, 0, 0, rounded));
    case qvcom::VT_I4: return qvcom::Variant(GetLong());
    case qvcom::VT_BSTR: return qvcom::Variant(GetString(1));
    default: return {};
  }
}

qvcom::Variant corRegBase::GetPrevAsVariant(int rounded) {
  switch (valueType_) {
    // The fourth argument asks for the previous value, which is read without a commit.
    case qvcom::VT_R8: return qvcom::Variant(GetRealEx(2, 1, 0, 1, rounded));
    case qvcom::VT_I4: return qvcom::Variant(GetPrevLong());
    case qvcom::VT_BSTR: return qvcom::Variant(GetPrevString());
    default: return {};
  }
}

void corRegBase::SetFromText(const utlBstring& text, char16_t typeLetter) {
  // The type letter counts only for an untyped register; a typed one parses the text by its own
  // type and ignores the letter.
  const bool untyped = valueType_ == qvcom::VT_EMPTY;
  if (valueType_ == qvcom::VT_BSTR || (untyped && typeLetter == u's')) SetString(text);
  else if (valueType_ == qvcom::VT_I4 || (untyped && typeLetter == u'i'))
    SetLong(LeadingInt32(text));
  else if (valueType_ == qvcom::VT_R8 || (untyped && typeLetter == u'r'))
    SetReal(qvtext::ParseDoublePrefix(std::u16string_view(text)), decimals_, 0);
  else
    Fail(61, u"Cannot assign a value to parameter %pr(%1)% as it doesn't exist", id_.c_str());
}

void corRegBase::SetFromTypedText(const utlBstring& text) {
  // An untyped register is skipped silently, where SetFromText with this letter, which matches no
  // type, would raise error 61.
  if (valueType_ != qvcom::VT_EMPTY) SetFromText(text, u'\0');
}
