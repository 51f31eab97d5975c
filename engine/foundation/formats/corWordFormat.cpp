#include "engine/foundation/formats/corWordFormat.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "compat/text/numbers.h"
#include "engine/foundation/formats/UnescapeText.h"
#include "engine/foundation/registers/corRegBase.h"
#include "engine/foundation/registers/corSharedData.h"
#include "engine/foundation/util/utlReportedError.h"

namespace {

// Label registers write their group's text, which the option file gives.
bool IsLabelKind(int kind) { return kind == 4 || kind == 8; }

char16_t* CopyAscii(std::string_view text, char16_t* at) {
  for (const char c : text) *at++ = static_cast<char16_t>(c);
  return at;
}

// "00" to "99", for the whole digits two at a time.
constexpr auto kDigitPairs = [] {
  std::array<std::array<char16_t, 2>, 100> pairs{};
  for (int i = 0; i < 100; ++i) pairs[i] = {static_cast<char16_t>(u'0' + i / 10), static_cast<char16_t>(u'0' + i % 10)};
  return pairs;
}();

// Whether two register ids are the same text. Ids are a few letters, fewer
// than a call of the library's comparison would pay for.
bool SameId(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

// 1 for inch output, else 0 (mm, or the input's units before the program start).
int UnitOf(const corSharedData* shared) { return shared && shared->Units == corLinearUnits::kInches ? 1 : 0; }

std::string_view StripLeadingZeros(std::string_view digits) {
  const std::size_t first = digits.find_first_not_of('0');
  return first == std::string_view::npos ? std::string_view() : digits.substr(first);
}

}  // namespace

corWordFormat::corWordFormat(utlSafePointer<corSharedData> shared, utlSafePointer<utlInfoOutput> output)
    : output_(output), shared_(shared) {}

void corWordFormat::Reset() {
  currentId_.clear();
  outputToTape_ = 1;
  intZero_ = 1;
  decZero_ = 1;
  dependency_ = incremental_ = sign_ = leadZeros_ = trailZeros_ = exponent_ = widthMode_ = decSep_ = 0;
  width_ = 0;
  for (int i = 0; i < 2; ++i) {
    zeroString_[i].clear();
    decPlaces_[i] = 0;
    scale_[i] = 1.0;
  }
}

void corWordFormat::Define(int flagWord, int width, const utlBstring& mZeroString, int mDecPlaces, double mScale,
                           const utlBstring& iZeroString, int iDecPlaces, double iScale) {
  const auto field = [flagWord](int shift, int mask) { return (flagWord >> shift) & mask; };
  outputToTape_ = field(0, 3);
  incremental_ = field(2, 1);
  sign_ = field(3, 3);
  dependency_ = field(5, 3);
  leadZeros_ = field(7, 1);
  trailZeros_ = field(8, 1);
  decZero_ = field(9, 3);
  intZero_ = field(11, 3);
  exponent_ = field(13, 3);
  widthMode_ = field(15, 3);
  decSep_ = field(17, 3);
  width_ = width;
  zeroString_[0] = mZeroString;
  zeroString_[1] = iZeroString;
  decPlaces_[0] = std::clamp(mDecPlaces, 0, kMaxDecimals);
  decPlaces_[1] = std::clamp(iDecPlaces, 0, kMaxDecimals);
  scale_[0] = mScale;
  scale_[1] = iScale;
}

int corWordFormat::UnitIndex() const { return UnitOf(shared_.get()); }

void corWordFormat::FailToFit(int status) {
  if (output_) {
    if (status == kExponentTooNarrow)
      output_->Error(0, 31, u"Exponent field width of %pr(%1)% is too small", currentId_.c_str());
    else
      output_->Error(0, 23, u"Cannot format %pr(%1)% parameter because its value is too large", currentId_.c_str());
  }
  throw utlReportedError();
}

// --- The common word, inline in both of its callers

[[gnu::always_inline]] inline bool corWordFormat::AppendCommonWord(bool negative, double magnitude, int decimals,
                                                                   utlBstring& out) const {
  const std::uint64_t fixed = corFixedPointValue(magnitude, decimals);
  // Below 10^9 with less than one added by the rounding: 32 bits hold it.
  std::uint32_t whole = static_cast<std::uint32_t>(fixed >> 32);
  if (whole == 0) return false;
  const std::u16string_view separatorText = shared_ ? std::u16string_view(shared_->DecimalSeparator) : u".";
  constexpr std::size_t kLongestSeparator = 16;
  if (separatorText.size() > kLongestSeparator) return false;
  // The word is laid out in place, each character written once: the whole
  // digits backwards up to the point, the sign before them, the separator
  // and the decimals after it, then one append.
  constexpr std::size_t kWholeRoom = 10;
  char16_t word[1 + kWholeRoom + kLongestSeparator + kFixedPointMaxDecimals];
  char16_t* const point = word + 1 + kWholeRoom;
  char16_t* first = point;
  while (whole >= 100) {
    const std::uint32_t pair = whole % 100;
    whole /= 100;
    first -= 2;
    first[0] = kDigitPairs[pair][0];
    first[1] = kDigitPairs[pair][1];
  }
  if (whole >= 10) {
    first -= 2;
    first[0] = kDigitPairs[whole][0];
    first[1] = kDigitPairs[whole][1];
  } else {
    *--first = static_cast<char16_t>(u'0' + whole);
  }
  if (negative ? sign_ != 2 : sign_ == 1) *--first = negative ? u'-' : u'+';

  char16_t* at = point;
  if (decSep_ != 0) {
    if (separatorText.size() == 1) *at++ = separatorText[0];
    else
      for (const char16_t c : separatorText) *at++ = c;
  }
  // The decimals as corFixedPointDigits makes them, then Assemble's rules.
  char16_t* const decimalsStart = at;
  std::uint64_t fraction = fixed & kFixedPointFractionMask;
  char16_t* significantEnd = decimalsStart;
  for (int i = 0; i < decimals && fraction != 0; ++i) {
    fraction *= 10;
    const char16_t digit = static_cast<char16_t>(u'0' + (fraction >> 32));
    fraction &= kFixedPointFractionMask;
    *at++ = digit;
    if (digit != u'0') significantEnd = at;
  }
  if (significantEnd == decimalsStart) {
    if (decZero_ == 1) {
      *decimalsStart = u'0';
      at = decimalsStart + 1;
    } else if (decZero_ == 2) {
      at = decimalsStart;
    } else if (decZero_ == 3) {
      at = point;  // neither decimals nor separator
    }
  } else if (trailZeros_ == 0) {
    at = significantEnd;
  }
  out.append(first, static_cast<std::size_t>(at - first));
  return true;
}

[[gnu::always_inline]] inline bool corWordFormat::AppendIfCommon(double scaled, int unit, utlBstring& out) const {
  if (widthMode_ != 0 || exponent_ != 0) return false;
  const int decimals = decPlaces_[unit];
  const double magnitude = std::fabs(scaled);
  return corTakesFixedPointRoad(magnitude, decimals, false) && AppendCommonWord(scaled < 0, magnitude, decimals, out);
}

// --- Registers

void corWordFormat::FormatRegister(const utlSafePointer<corRegBase>& reg, int readMode, utlBstring& out) {
  out.clear();
  AppendRegister(*reg, readMode, out);
}

void corWordFormat::AppendRegister(corRegBase& reg, int readMode, utlBstring& out) {
  if (reg.GetNoOutput() != 0) return;
  // Words of one register follow each other: its id is copied once.
  if (!SameId(currentId_, reg.GetId())) currentId_ = reg.GetId();
  int status = kFits;
  switch (reg.GetValueType()) {
    case qvcom::VT_I4: AppendNumber(static_cast<double>(reg.GetLongForOutput()), status, 0, out); break;
    case qvcom::VT_R8: {
      // AppendNumber, spelled out: the word of a register is most often a common one.
      const int unit = UnitOf(shared_.get());
      const double scaled = scale_[unit] * reg.GetRealForOutput(readMode);
      if (!AppendIfCommon(scaled, unit, out)) AppendOtherNumber(scaled, unit, status, 0, out);
      break;
    }
    case qvcom::VT_BSTR: {
      const std::size_t start = out.size();
      AppendString(reg.GetStringForOutput(), out);
      // A register's text is data (a CAM text, a script's result): the
      // output writer resolves backslash escapes in the whole block, so a
      // backslash of the data is doubled to come out as written. A label's
      // text is the option file's own group value, escapes and all.
      if (!IsLabelKind(reg.GetKind())) corProtectBackslashes(out, start);
      break;
    }
    default: break;
  }
}

utlBstring corWordFormat::FormatRegister(const utlSafePointer<corRegBase>& reg, int readMode) {
  utlBstring out;
  FormatRegister(reg, readMode, out);
  return out;
}

// --- Numbers

void corWordFormat::FormatNumber(double value, int& status, int silent, utlBstring& out) {
  out.clear();
  AppendNumber(value, status, silent, out);
}

void corWordFormat::AppendNumber(double value, int& status, int silent, utlBstring& out) {
  const int unit = UnitOf(shared_.get());
  const double scaled = scale_[unit] * value;
  if (AppendIfCommon(scaled, unit, out)) {
    status = kFits;
    return;
  }
  AppendOtherNumber(scaled, unit, status, silent, out);
}

void corWordFormat::AppendOtherNumber(double scaled, int unit, int& status, int silent, utlBstring& out) {
  corNumberDigits digits;
  // An infinite or undefined value has no digits to write.
  if (!std::isfinite(scaled)) {
    status = kFieldTooNarrow;
  } else {
    const int decimals = decPlaces_[unit];
    const double magnitude = std::fabs(scaled);
    corFixedPointBuffer fixedBuffer;
    if (corTakesFixedPointRoad(magnitude, decimals, exponent_ != 0))
      corFixedPointDigits(magnitude, decimals, fixedBuffer, digits);
    else
      corGeneralDigits(magnitude, decimals, exponent_ != 0, printBuffer_, digits);
    status = Assemble(scaled < 0, digits, unit, out);
  }
  if (status != kFits && (silent == 0)) FailToFit(status);
}

utlBstring corWordFormat::FormatNumber(double value, int& status, int silent) {
  utlBstring out;
  FormatNumber(value, status, silent, out);
  return out;
}

int corWordFormat::Assemble(bool negative, corNumberDigits& digits, int unit, utlBstring& out) const {
  // The sign is decided before rounding: a small negative value keeps its "-".
  char16_t signChar = 0;
  if (negative ? sign_ != 2 : sign_ == 1) signChar = negative ? u'-' : u'+';

  // Exponent digits beyond the format's count must be zeros.
  std::size_t exponentDigits = 0;
  if (digits.scientific) {
    exponentDigits = static_cast<std::size_t>(exponent_);
    for (std::size_t i = 0; i < 3 - exponentDigits; ++i)
      if (digits.exponent[i] != '0') return kExponentTooNarrow;
  }

  const std::u16string_view separatorText = shared_ ? std::u16string_view(shared_->DecimalSeparator) : u".";

  // The common word: a whole part that is not zero, in fixed notation, with
  // no field to fill. Sign, whole part, separator and decimals as below.
  if (!digits.integerIsZero && !digits.scientific && widthMode_ == 0) {
    std::string_view decimals = digits.decimals;
    bool separator = decSep_ != 0;
    if (digits.significant == 0) {
      if (decZero_ == 1) decimals = "0";
      if (decZero_ >= 2) decimals = {};
      if (decZero_ == 3) separator = false;
    } else if (trailZeros_ == 0) {
      decimals = decimals.substr(0, digits.significant);
    }
    const std::size_t start = out.size();
    out.resize(start + (signChar != 0u ? 1 : 0) + digits.integer.size() + (separator ? separatorText.size() : 0) +
               decimals.size());
    char16_t* at = out.data() + start;
    if (signChar != 0u) *at++ = signChar;
    at = CopyAscii(digits.integer, at);
    if (separator) at = std::copy(separatorText.begin(), separatorText.end(), at);
    CopyAscii(decimals, at);
    return kFits;
  }

  const std::u16string_view exponentLetter = shared_ ? std::u16string_view(shared_->ExponentLetter) : u"e";
  const std::u16string_view zeroString = zeroString_[unit];

  // The body's pieces: a zero string alone, or integer, separator, decimals, exponent.
  const bool zeroResult = digits.integerIsZero && digits.significant == 0 && zeroString != kNoZeroString;
  std::string_view integer = digits.integer;
  std::string_view decimals = digits.decimals;
  bool separator = decSep_ != 0;
  if (!zeroResult) {
    bool keepTrailingZeros = false;
    if (digits.integerIsZero) {
      integer = intZero_ <= 1 ? std::string_view("0") : std::string_view();
      // Without a separator the decimals' leading zeros go too; the print of
      // the general road also counts an empty separator text as none.
      const bool noSeparator = (decSep_ == 0) || (digits.printed && separatorText.empty());
      if (intZero_ == 3 && noSeparator) {
        decimals = StripLeadingZeros(decimals);
        keepTrailingZeros = true;
      }
    }
    if (digits.significant == 0) {
      if (decZero_ == 1) decimals = "0";
      if (decZero_ >= 2) decimals = {};
      if (decZero_ == 3) separator = false;
    } else if ((trailZeros_ == 0) && !keepTrailingZeros) {
      decimals = decimals.substr(0, digits.significant);
    }
  }

  std::size_t bodyLength;
  if (zeroResult) {
    bodyLength = zeroString.size();
  } else {
    bodyLength = integer.size() + (separator ? separatorText.size() : 0) + decimals.size();
    if (digits.scientific) bodyLength += exponentLetter.size() + 1 + exponentDigits;
  }

  std::size_t pad = 0;
  char16_t padChar = u' ';
  bool padBeforeSign = false;
  if (widthMode_ != 0) {
    const long long room =
        static_cast<long long>(width_) - (signChar != 0u ? 1 : 0) - static_cast<long long>(bodyLength);
    if (room < 0) return kFieldTooNarrow;
    if (!zeroResult && (leadZeros_ == 1 || (digits.integerIsZero && intZero_ == 0))) {
      pad = static_cast<std::size_t>(room);
      padChar = u'0';
    } else if (widthMode_ == 2) {
      pad = static_cast<std::size_t>(room);
      padBeforeSign = true;
    }
  }

  // One resize, then the pieces written in place.
  const std::size_t start = out.size();
  out.resize(start + pad + (signChar != 0u ? 1 : 0) + bodyLength);
  char16_t* at = out.data() + start;
  if (padBeforeSign) at = std::fill_n(at, pad, padChar);
  if (signChar != 0u) *at++ = signChar;
  if (!padBeforeSign) at = std::fill_n(at, pad, padChar);
  if (zeroResult) {
    std::copy(zeroString.begin(), zeroString.end(), at);
    return kFits;
  }
  at = CopyAscii(integer, at);
  if (separator) at = std::copy(separatorText.begin(), separatorText.end(), at);
  at = CopyAscii(decimals, at);
  if (digits.scientific) {
    at = std::copy(exponentLetter.begin(), exponentLetter.end(), at);
    *at++ = static_cast<char16_t>(digits.exponentSign);
    CopyAscii(std::string_view(digits.exponent + 3 - exponentDigits, exponentDigits), at);
  }
  return kFits;
}

// --- Texts

void corWordFormat::FormatString(const utlBstring& text, int& status, utlBstring& out) {
  status = kFits;
  out.clear();
  AppendString(text, out);
}

void corWordFormat::AppendString(const utlBstring& text, utlBstring& out) {
  const std::size_t width = width_ > 0 ? static_cast<std::size_t>(width_) : 0;
  if (widthMode_ == 0) {
    out += text;
  } else if (text.size() > width) {
    if (output_) {
      output_->Message(utlInfoOutput::kWarningKind, 0,
                       u"Parameter %pr(%3)% has too small an output field (%1) to contain the value of '%2'",
                       utlBstring::FromInt(width_).c_str(), text.c_str(), currentId_.c_str());
    }
    out.append(text, 0, width);
  } else {
    if (widthMode_ == 2) out.append(width - text.size(), u' ');
    out += text;
  }
}

utlBstring corWordFormat::FormatString(const utlBstring& text, int& status) {
  utlBstring out;
  FormatString(text, status, out);
  return out;
}
