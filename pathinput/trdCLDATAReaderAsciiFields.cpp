// Fields of ASCII CLDATA: type letters, I, F and A fields, and their texts.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "pathinput/trdCLDATAReaderAscii.h"
#include "pathinput/trdCp1252.h"
#include "pathinput/trdMessages.h"
#include "pathinput/trdNumbers.h"

namespace {

// Eight bytes as one little-endian word: the first byte lowest.
std::uint64_t LittleEndianWord(const char* bytes) {
  std::uint64_t word = 0;
  std::memcpy(&word, bytes, sizeof word);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  return word;
}

// Eight decimal digits at once, the first in the lowest byte; false unless
// all eight are digits.
bool EightDigitsOfWord(std::uint64_t word, std::uint64_t& value) {
  // Each byte 0x30..0x39: its high half 3, and adding 6 does not carry past 9.
  if (((word & 0xF0F0F0F0F0F0F0F0) | (((word + 0x0606060606060606) & 0xF0F0F0F0F0F0F0F0) >> 4)) != 0x3333333333333333)
    return false;
  word -= 0x3030303030303030;
  word = word * 10 + (word >> 8);  // pairs of digits
  word = (((word & 0x000000FF000000FF) * (100 + (1000000ULL << 32))) +
          (((word >> 16) & 0x000000FF000000FF) * (1 + (10000ULL << 32)))) >>
         32;
  value = word;
  return true;
}

bool EightDigits(const char* bytes, std::uint64_t& value) { return EightDigitsOfWord(LittleEndianWord(bytes), value); }

// An integer field of 1 to 8 bytes, the first in the word's lowest byte
// (bytes past the field are ignored), in its common form: blanks, then
// digits only to its end. False for any other form (a sign, a blank field,
// a blank or letter among the digits).
bool BlankPaddedDigitsOfWord(std::uint64_t word, std::size_t width, std::int32_t& value) {
  // The first byte that is no blank.
  const std::uint64_t nonBlank = word ^ 0x2020202020202020;
  if (nonBlank == 0) return false;
  const std::size_t blanks = static_cast<std::size_t>(std::countr_zero(nonBlank)) / 8;
  if (blanks >= width) return false;
  // The leading blanks as zeros (0x20 + 0x10), the bytes past the field
  // dropped, and zeros in front of the field up to eight digits.
  if (blanks != 0u) word += 0x1010101010101010 & ((std::uint64_t{1} << (8 * blanks)) - 1);
  if (width < 8) word = (word << (8 * (8 - width))) | (0x3030303030303030 >> (8 * width));
  std::uint64_t digits = 0;
  if (!EightDigitsOfWord(word, digits)) return false;
  value = static_cast<std::int32_t>(digits);
  return true;
}

// The same with 8 bytes readable from the field's start.
bool BlankPaddedDigits(const char* bytes, std::size_t width, std::int32_t& value) {
  return BlankPaddedDigitsOfWord(LittleEndianWord(bytes), width, value);
}

}  // namespace

void trdCLDATAReaderAscii::SyntaxError() { FailSyntax(); }

bool trdCLDATAReaderAscii::ReadCommonHeader() {
  const int width = integerWidth_;
  if (width < 1 || width > 8) return false;
  const std::ptrdiff_t step = 1 + width;
  // Each field's digits as one word, the declared width of its bytes.
  std::uint64_t bytes[4];
  const char* field = cursor;
  // The usual layout, the four fields side by side, with eight bytes
  // readable from the start of the last one's digits: no blanks to pass.
  if (end - field >= 3 * step + 9 && field[0] == 'I' && field[step] == 'I' && field[2 * step] == 'I' &&
      field[3 * step] == 'I') {
    for (std::size_t i = 0; i < 4; ++i)
      bytes[i] = LittleEndianWord(field + static_cast<std::ptrdiff_t>(i) * step + 1) & headerMask_;
    field += 4 * step;
  } else {
    for (std::size_t i = 0; i < 4; ++i) {
      // Blanks may stand between the fields, as the general road skips them;
      // a header that leaves the window is the general road's.
      if (i != 0u)
        while (field < windowEnd_ && IsBlank(*field)) ++field;
      // Eight bytes readable from the start of the field's digits.
      if (windowEnd_ - field < 9 || *field != 'I') return false;
      bytes[i] = LittleEndianWord(field + 1) & headerMask_;
      field += step;
    }
  }
  // Consecutive headers mostly repeat their word count, class and code, and
  // count their sequence number up by one: the bytes a field had last give
  // its value.
  const int lastByte = 8 * (width - 1);
  const auto value = [&](HeaderField& known, std::uint64_t fieldBytes, std::int32_t& out) {
    if (known.valid && known.bytes == fieldBytes) {
      out = known.value;
      return true;
    }
    // Only the last digit rose, by one, and is still a digit: the number
    // one up. Adding one to a digit byte never carries into the next.
    if (known.valid && fieldBytes - known.bytes == std::uint64_t{1} << lastByte &&
        ((fieldBytes >> lastByte) & 0xFF) <= '9') {
      known.bytes = fieldBytes;
      out = ++known.value;
      return true;
    }
    if (!ParseHeaderField(known, fieldBytes)) return false;
    out = known.value;
    return true;
  };
  std::int32_t values[4];
  if (!value(headerFields_[0], bytes[0], values[0]) || !value(headerFields_[1], bytes[1], values[1]) ||
      !value(headerFields_[2], bytes[2], values[2]) || !value(headerFields_[3], bytes[3], values[3]))
    return false;
  cursor = field;
  wordCount = static_cast<std::int16_t>(values[0]);
  sequenceNumber = values[1];
  recordClass = values[2];
  recordCode = values[3];
  realPlace_ = 0;
  NextTypeLetter();
  return true;
}

bool trdCLDATAReaderAscii::ParseHeaderField(HeaderField& known, std::uint64_t bytes) const {
  known.valid = BlankPaddedDigitsOfWord(bytes, static_cast<std::size_t>(integerWidth_), known.value);
  known.bytes = bytes;
  return known.valid;
}

std::string_view trdCLDATAReaderAscii::TakeField(std::int64_t width) {
  if (width < 0) SyntaxError();
  if (width > end - cursor) FailEndInsideRecord();
  // An integer's quick road reads eight bytes of a narrower field.
  Need(cursor, std::max<std::size_t>(static_cast<std::size_t>(width), 8));
  const std::string_view field(cursor, static_cast<std::size_t>(width));
  cursor += width;
  return field;
}

std::string_view trdCLDATAReaderAscii::TakeIntegerField() {
  const std::string_view field = TakeField(integerWidth_);
  // A number's bytes stop at a zero byte; one inside a field is damage.
  if (field.find('\0') != std::string_view::npos) SyntaxError();
  return field;
}

std::string_view trdCLDATAReaderAscii::TakeRealField() {
  const std::string_view field = TakeField(RealFieldWidth());
  // Exactly sign, mantissa digits, sign, exponent digits: a field a digit
  // short or with a letter inside would otherwise read as another number.
  // A writer may leave the number's plus sign blank.
  const auto isSign = [](char c) { return c == '+' || c == '-'; };
  const auto allDigits = [](std::string_view digits) {
    for (const char c : digits)
      if (c < '0' || c > '9') return false;
    return true;
  };
  const std::size_t mantissa = static_cast<std::size_t>(mantissaDigits_);
  if (!(isSign(field[0]) || field[0] == ' ') || !allDigits(field.substr(1, mantissa)) || !isSign(field[1 + mantissa]) ||
      !allDigits(field.substr(2 + mantissa)))
    SyntaxError();
  return field;
}

std::int32_t trdCLDATAReaderAscii::ParseIntegerField(std::string_view field) { return trdParseInteger(field); }

std::int32_t trdCLDATAReaderAscii::TakeIntegerValue() {
  const std::string_view field = TakeField(integerWidth_);
  // Blanks and digits, eight bytes at once where the file has them.
  std::int32_t quick = 0;
  if (field.size() <= 8 && end - field.data() >= 8 && BlankPaddedDigits(field.data(), field.size(), quick))
    return quick;
  // The common form, blanks, a sign and up to nine digits filling the field,
  // at once; anything else as the text parse reads it.
  std::size_t i = 0;
  const std::size_t n = field.size();
  while (i < n && field[i] == ' ') ++i;
  bool negative = false;
  if (i < n && (field[i] == '+' || field[i] == '-')) negative = field[i++] == '-';
  if (i < n && n - i <= 9) {
    std::int32_t value = 0;
    std::size_t j = i;
    for (; j < n; ++j) {
      const unsigned digit = static_cast<unsigned char>(field[j]) - unsigned{'0'};
      if (digit > 9) break;
      value = value * 10 + static_cast<std::int32_t>(digit);
    }
    if (j == n) return negative ? -value : value;
  }
  if (field.find('\0') != std::string_view::npos) SyntaxError();
  return ParseIntegerField(field);
}

bool trdCLDATAReaderAscii::ParseCommonRealValue(std::size_t place, double& value) {
  const char* const field = cursor;
  // The same digits, exponent and operation as TakeOtherRealValue's.
  std::uint64_t digits = 0;
  if (!EightDigits(field + 1, digits)) return false;
  const std::size_t mantissa = static_cast<std::size_t>(mantissaDigits_);
  for (std::size_t i = 9; i <= mantissa; ++i) {
    const unsigned digit = static_cast<unsigned char>(field[i]) - unsigned{'0'};
    if (digit > 9) return false;
    digits = digits * 10 + digit;
  }
  const unsigned first = static_cast<unsigned char>(field[2 + mantissa]) - unsigned{'0'};
  if (first > 9) return false;
  int exponent = static_cast<int>(first);
  if (exponentDigits_ == 2) {
    const unsigned digit = static_cast<unsigned char>(field[3 + mantissa]) - unsigned{'0'};
    if (digit > 9) return false;
    exponent = exponent * 10 + static_cast<int>(digit);
  }
  const char exponentSign = field[1 + mantissa];
  if (exponentSign == '-') exponent = -exponent;
  else if (exponentSign != '+')
    return false;
  const char sign = field[0];
  if (sign != '+' && sign != '-' && sign != ' ') return false;
  if (!qvtext::ExactDecimalToDouble(digits, exponent - static_cast<int>(mantissa), value)) return false;
  if (sign == '-') value = -value;
  if (place < knownReals_.size() && realWidth_ <= 16) {
    KnownPlace& known = knownReals_[place];
    known.last[known.older] = {LoadWord(field), LoadWord(field + realWidth_ - 8), value, true};
    known.older ^= 1;
  }
  cursor += realWidth_;
  return true;
}

double trdCLDATAReaderAscii::TakeRealValue() {
  double common = 0.0;
  return TakeCommonRealValue(common) ? common : TakeOtherRealValue();
}

double trdCLDATAReaderAscii::TakeOtherRealValue() {
  // A declared exponent of many digits can overflow the double: the
  // infinity goes on as it is, and the engine refuses it, naming its
  // parameter, as from any input.
  return ParseOtherRealValue();
}

double trdCLDATAReaderAscii::ParseOtherRealValue() {
  const std::string_view field = TakeField(RealFieldWidth());
  // Checked as TakeRealField checks it, while the digits are gathered.
  const std::size_t mantissa = static_cast<std::size_t>(mantissaDigits_);
  const char sign = field[0];
  if (sign != '+' && sign != '-' && sign != ' ') SyntaxError();
  std::uint64_t digits = 0;  // only used below with at most 19 digits, which fit
  std::size_t i = 1;
  for (; i + 8 <= mantissa + 1; i += 8) {
    std::uint64_t eight = 0;
    if (!EightDigits(field.data() + i, eight)) break;  // the digit loop below finds the fault
    digits = digits * 100000000 + eight;
  }
  for (; i <= mantissa; ++i) {
    const unsigned digit = static_cast<unsigned char>(field[i]) - unsigned{'0'};
    if (digit > 9) SyntaxError();
    digits = digits * 10 + digit;
  }
  const char exponentSign = field[1 + mantissa];
  if (exponentSign != '+' && exponentSign != '-') SyntaxError();
  int exponent = 0;
  for (std::size_t i = 2 + mantissa; i < field.size(); ++i) {
    const unsigned digit = static_cast<unsigned char>(field[i]) - unsigned{'0'};
    if (digit > 9) SyntaxError();
    if (exponent < 100000) exponent = exponent * 10 + static_cast<int>(digit);  // beyond that, the text decides
  }
  // The field is 0.<digits> E <exponent>.
  double value = 0.0;
  if (mantissa <= 19 && qvtext::ExactDecimalToDouble(
                            digits, (exponentSign == '-' ? -exponent : exponent) - static_cast<int>(mantissa), value))
    return sign == '-' ? -value : value;
  BuildRealText(field);
  return trdParseReal(number_);
}

void trdCLDATAReaderAscii::BuildRealText(std::string_view field) {
  const std::size_t mantissa = static_cast<std::size_t>(mantissaDigits_);
  number_.clear();
  number_ += field[0];
  number_ += "0.";
  number_.append(field.substr(1, mantissa));
  number_ += 'E';
  number_.append(field.substr(1 + mantissa));
}

inline double trdCLDATAReaderAscii::ReadRealField() {
  double value = 0.0;
  if (typeLetter_ == 'F') {
    if (!TakeCommonRealValue(value)) value = TakeOtherRealValue();
  } else if (typeLetter_ == 'I') {
    value = TakeIntegerValue();
  } else if (typeLetter_ == 'A') {
    utlBstring text;
    ReadString(text, 0);
    FailTextForNumber(text);
  } else {
    SyntaxError();
  }
  NextTypeLetter();
  return value;
}

double trdCLDATAReaderAscii::ReadReal() { return ReadRealField(); }

void trdCLDATAReaderAscii::ReadVector(matVector3D& vector) {
  // The usual layout, three F fields side by side, each of the common form
  // and at a place whose last values are kept: a field is taken whole or not
  // at all, so the letters between them stand where they are checked here,
  // and each field is read as TakeCommonRealValue reads it.
  const std::int64_t width = realWidth_;
  if (typeLetter_ == 'F' && commonReals_ && width <= 16 && realPlace_ + 3 <= knownReals_.size() &&
      end - cursor > 3 * width + 1 && cursor[width] == 'F' && cursor[2 * width + 1] == 'F') {
    const auto take = [&]() {
      const std::size_t place = realPlace_++;
      const std::uint64_t head = LoadWord(cursor);
      const std::uint64_t tail = LoadWord(cursor + width - 8);
      for (const KnownReal& known : knownReals_[place].last) {
        if (known.valid && known.head == head && known.tail == tail) {
          cursor += width;
          return known.value;
        }
      }
      double value = 0.0;
      return ParseCommonRealValue(place, value) ? value : TakeOtherRealValue();
    };
    vector.x = take();
    ++cursor;
    vector.y = take();
    ++cursor;
    vector.z = take();
    NextTypeLetter();
    return;
  }
  ReadVectorApart(vector);
}

void trdCLDATAReaderAscii::ReadVectorApart(matVector3D& vector) {
  vector.x = ReadRealField();
  vector.y = ReadRealField();
  vector.z = ReadRealField();
}

void trdCLDATAReaderAscii::ReadRealText(utlBstring& out) {
  if (typeLetter_ == 'I') return ReadIntegerText(out);
  if (typeLetter_ != 'F') SyntaxError();
  BuildRealText(TakeRealField());
  out.clear();
  trdAppendCp1252(out, number_);
  NextTypeLetter();
}

std::int32_t trdCLDATAReaderAscii::ReadInteger() {
  if (typeLetter_ != 'I') SyntaxError();
  const std::int32_t value = TakeIntegerValue();
  NextTypeLetter();
  return value;
}

void trdCLDATAReaderAscii::ReadIntegerText(utlBstring& out) {
  if (typeLetter_ != 'I') SyntaxError();
  std::string_view field = TakeIntegerField();
  while (!field.empty() && field.front() == ' ') field.remove_prefix(1);
  out.clear();
  trdAppendCp1252(out, field);
  NextTypeLetter();
}

void trdCLDATAReaderAscii::ReadString(utlBstring& out, int) {
  if (typeLetter_ != 'A') SyntaxError();
  out.clear();
  while (typeLetter_ == 'A') {
    trdAppendCp1252(out, TakeField(textWidth_));
    NextTypeLetter();
  }
  while (!out.empty() && out.back() == u' ') out.pop_back();
}

void trdCLDATAReaderAscii::ReadFieldAsText(utlBstring& out) {
  switch (typeLetter_) {
    case 'A': return ReadString(out, 0);
    case 'F': return ReadRealText(out);
    case 'I': return ReadIntegerText(out);
    default: SyntaxError();
  }
}

void trdCLDATAReaderAscii::SkipWord() {
  switch (typeLetter_) {
    case 'A':
      while (typeLetter_ == 'A') {
        TakeField(textWidth_);
        NextTypeLetter();
      }
      return;
    case 'F':
      TakeRealField();
      NextTypeLetter();
      return;
    case 'I':
      TakeField(integerWidth_);
      NextTypeLetter();
      return;
    default: SyntaxError();
  }
}

void trdCLDATAReaderAscii::SkipEachWord(int count) {
  const std::int64_t width = integerWidth_;
  // The usual layout, I fields side by side and the next letter right after
  // the last: the fields and the letters after them are passed at once.
  if (typeLetter_ == 'I' && width >= 0 && count > 0 && count * (width + 1) <= end - cursor) {
    const std::int64_t span = count * (width + 1);
    Need(cursor, static_cast<std::size_t>(span));
    bool sideBySide = !IsBlank(cursor[span - 1]);
    for (std::int64_t letter = width; letter < span - 1; letter += width + 1) sideBySide &= cursor[letter] == 'I';
    if (sideBySide) {
      typeLetter_ = static_cast<unsigned char>(cursor[span - 1]);
      cursor += span;
      return;
    }
  }
  SkipEachWordApart(count);
}

void trdCLDATAReaderAscii::SkipEachWordApart(int count) {
  for (int i = 0; i < count; ++i) {
    // An I field, the common case, passed at once.
    if (typeLetter_ == 'I' && integerWidth_ >= 0 && integerWidth_ <= end - cursor) {
      cursor += integerWidth_;
      NextTypeLetter();
    } else {
      SkipWord();
    }
  }
}

void trdCLDATAReaderAscii::SkipWords(int) {
  // One word whatever the count (an A run is one word), if the record has
  // one left.
  if (!AtSeparator()) SkipWord();
}

double trdCLDATAReaderAscii::ReadWordAsReal(utlBstring& text) {
  if (typeLetter_ != 'F') {
    ReadFieldAsText(text);
    return trdParseReal(text);
  }
  // The value straight from the bytes, as its text reads; the text beside.
  const char* const field = cursor;
  const double value = TakeRealValue();
  BuildRealText(std::string_view(field, static_cast<std::size_t>(cursor - field)));
  text.clear();
  trdAppendCp1252(text, number_);
  NextTypeLetter();
  return value;
}

std::int32_t trdCLDATAReaderAscii::ReadWordAsInteger(utlBstring& text) {
  if (typeLetter_ == 'F') {
    // A code written as a real field (315 as +0.315E+03) is its value, not
    // the digits its text starts with; a fraction is no code.
    const double value = ReadWordAsReal(text);
    if (!(std::trunc(value) == value && std::fabs(value) <= std::numeric_limits<std::int32_t>::max())) SyntaxError();
    return static_cast<std::int32_t>(value);
  }
  ReadFieldAsText(text);
  return trdParseInteger(text);
}

void trdCLDATAReaderAscii::ReadWordAsText(utlBstring& text) { ReadFieldAsText(text); }
