/*
 * Converts between numbers and text through from_chars, to_chars and its own digit loops, so the C
 * library's locale plays no part. The prefix parsers read a number at the start, report how much
 * they used and saturate out-of-range values. ParseDouble and ParseInt build on them and return
 * nothing unless the whole text, bar surrounding white space, is one number in range. UTF-16 input
 * is narrowed to ASCII for the byte versions, and UTF-16 output is widened from their results.
 */
#include "compat/text/numbers.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "compat/text/unicode.h"

namespace qvtext {
namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; }

// The word must be given in lower case, as only s is folded. pos must not exceed s.size(), or the
// unsigned subtraction wraps.
bool StartsWithWord(std::string_view s, std::size_t pos, std::string_view word) {
  if (s.size() - pos < word.size()) return false;
  for (std::size_t k = 0; k < word.size(); ++k)
    if (Lower(s[pos + k]) != word[k]) return false;
  return true;
}

// Parses the narrowed UTF-16 prefix that could be a number (up to the first
// non-ASCII unit). Numbers are short: they narrow on the stack, without an
// allocation per parsed value.
template <class Parse>
auto ParseNarrowAscii(std::u16string_view text, const Parse& parse) {
  char local[64];
  std::string longer;
  char* out = local;
  if (text.size() > sizeof local) {
    longer.resize(text.size());
    out = longer.data();
  }
  std::size_t length = 0;
  for (char16_t c : text) {
    if (c >= 0x80) break;
    out[length++] = static_cast<char>(c);
  }
  // The view points into this frame's buffers, so parse must not keep or return it.
  return parse(std::string_view(out, length));
}

// Whether a number from_chars found out of range is too large rather than too
// small: where its first significant digit stands, moved by its exponent.
bool TooLarge(std::string_view s, std::size_t mantissa, std::size_t mantissaEnd, std::size_t exponentStart) {
  // The decimal place of the first significant digit: 123.4 gives 3, 0.5 gives 0 and 0.001 gives
  // -2. With the exponent added, 1e400 yields 1 + 400 = 401, too large, and 1e-400 yields 1 - 400
  // = -399, too small.
  std::int64_t order = 0;
  bool beforePoint = true, significant = false;
  for (std::size_t k = mantissa; k < mantissaEnd; ++k) {
    if (s[k] == '.') {
      beforePoint = false;
    } else if (beforePoint) {
      significant = significant || s[k] != '0';
      if (significant) ++order;
    } else if (!significant) {
      if (s[k] != '0') break;
      --order;
    }
  }
  std::int64_t exponent = 0;
  std::size_t j = exponentStart + 1;
  const bool negativeExponent = j < s.size() && s[j] == '-';
  if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
  // The cap stops the sum near 10^13, well inside int64_t, however many digits follow.
  for (; j < s.size() && IsDigit(s[j]); ++j)
    if (exponent < 1000000000000) exponent = exponent * 10 + (s[j] - '0');
  return order + (negativeExponent ? -exponent : exponent) > 0;
}

// ParseDoublePrefix, telling whether the digits' value lies beyond a double's
// range (the result then saturates to an infinity or to zero, as strtod's).
double ParseDoubleText(std::string_view s, std::size_t* used, bool* outOfRange) {
  std::size_t i = 0;
  while (i < s.size() && IsSpace(s[i])) ++i;
  const std::size_t start = i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  if (StartsWithWord(s, i, "inf")) {
    std::size_t end = i + 3;
    // The longer word wins where it fits: "infinity" uses 8 characters, "infinit" only 3.
    if (StartsWithWord(s, i, "infinity")) end = i + 8;
    if (used) *used = end;
    return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
  }
  if (StartsWithWord(s, i, "nan")) {
    if (used) *used = i + 3;
    return std::numeric_limits<double>::quiet_NaN();
  }
  const std::size_t mantissa = i;
  std::size_t digits = 0, fraction = 0;
  while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && IsDigit(s[i])) ++i, ++digits, ++fraction;
  }
  const std::size_t mantissaEnd = i;
  // A lone sign or point is no number: used becomes 0, so skipped white space is not counted
  // either.
  if (digits == 0) {
    if (used) *used = 0;
    return 0.0;
  }
  int exponent = 0;
  bool shortExponent = true;
  const std::size_t exponentStart = i;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    std::size_t j = i + 1;
    const bool negativeExponent = j < s.size() && s[j] == '-';
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    // An e without digits after it is left unread: "2e+" gives 2 with one character used.
    if (j < s.size() && IsDigit(s[j])) {
      const std::size_t first = j;
      // At most four digits enter exponent, so the int cannot overflow. A longer run clears
      // shortExponent and leaves the number to from_chars, which reads the exponent from the text
      // itself.
      for (; j < s.size() && IsDigit(s[j]); ++j)
        if (j - first < 4) exponent = exponent * 10 + (s[j] - '0');
      shortExponent = j - first <= 4;
      if (negativeExponent) exponent = -exponent;
      i = j;
    }
  }
  double value = 0.0;
  // A number of a few digits at a small scale (at most 19 digits make an
  // exact integer): one exact operation gives the correctly rounded value
  // from_chars would give.
  if (digits <= 19 && shortExponent) {
    // For 12.50e3 the digits make 1250 with fraction 2, so the scale is 3 - 2 = 1 and the value
    // 1250 * 10 = 12500.
    std::uint64_t decimal = 0;
    for (std::size_t k = mantissa; k < mantissaEnd; ++k)
      if (s[k] != '.') decimal = decimal * 10 + unsigned(s[k] - '0');
    if (ExactDecimalToDouble(decimal, exponent - static_cast<int>(fraction), value)) {
      if (used) *used = i;
      return negative ? -value : value;
    }
  }
  // from_chars accepts no leading plus, so it starts at the digits; the sign is applied at the
  // end, which also keeps -0 negative.
  const auto res = std::from_chars(s.data() + mantissa, s.data() + i, value, std::chars_format::general);
  if (res.ec == std::errc::result_out_of_range) {
    // Overflow saturates like strtod; underflow gives zero. Plain digits
    // (310 of them, no exponent) overflow too.
    const bool big = TooLarge(s, mantissa, mantissaEnd, exponentStart);
    value = big ? std::numeric_limits<double>::infinity() : 0.0;
    if (outOfRange) *outOfRange = true;
  }
  (void)start;
  if (used) *used = i;
  return negative ? -value : value;
}

}  // namespace

double ParseDoublePrefix(std::string_view s, std::size_t* used) { return ParseDoubleText(s, used, nullptr); }

// The count in used also holds for UTF-16 units, as each narrowed unit becomes one char.
double ParseDoublePrefix(std::u16string_view text, std::size_t* used) {
  return ParseNarrowAscii(text, [used](std::string_view s) { return ParseDoublePrefix(s, used); });
}

// Skips white space, then reads an optional sign and decimal digits. After an overflow used still
// covers the whole digit run, while the result saturates at the int64_t limit on the number's
// side.
std::int64_t ParseIntPrefix(std::string_view s, std::size_t* used, bool* overflow) {
  std::size_t i = 0;
  while (i < s.size() && IsSpace(s[i])) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  const std::size_t first = i;
  std::uint64_t magnitude = 0;
  bool over = false;
  const std::uint64_t limit = negative ? std::uint64_t(std::numeric_limits<std::int64_t>::max()) + 1
                                       : std::uint64_t(std::numeric_limits<std::int64_t>::max());
  while (i < s.size() && IsDigit(s[i])) {
    const unsigned d = unsigned(s[i] - '0');
    if (!over) {
      // Tests before multiplying, so magnitude never passes limit. With 922337203685477580 read
      // and a positive sign, a next digit 7 still fits, but 8 lowers the quotient to
      // 922337203685477579 and sets over; a negative number may take the 8.
      if (magnitude > (limit - d) / 10) over = true;
      else
        magnitude = magnitude * 10 + d;
    }
    ++i;
  }
  if (overflow) *overflow = over;
  if (i == first) {
    if (used) *used = 0;
    return 0;
  }
  if (used) *used = i;
  if (over) return negative ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
  // Unsigned negation maps 2^63 to itself, which casts to the int64_t minimum; that magnitude has
  // no positive int64_t to negate.
  return negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
}

std::int64_t ParseIntPrefix(std::u16string_view text, std::size_t* used, bool* overflow) {
  return ParseNarrowAscii(text, [used, overflow](std::string_view s) { return ParseIntPrefix(s, used, overflow); });
}

namespace {
bool OnlySpaceFrom(std::string_view s, std::size_t pos) {
  for (; pos < s.size(); ++pos)
    if (!IsSpace(s[pos])) return false;
  return true;
}
}  // namespace

std::optional<double> ParseDouble(std::string_view text) {
  std::size_t used = 0;
  bool outOfRange = false;
  const double v = ParseDoubleText(text, &used, &outOfRange);
  // Digits beyond a double's range hold no value it can keep: 1e400 is not
  // infinity and 1e-400 (not zero) is not 0.
  if (used == 0 || outOfRange || !OnlySpaceFrom(text, used)) return std::nullopt;
  return v;
}

// The check comes first because narrowing stops at a non-ASCII unit: "12" followed by a no-break
// space would otherwise pass as 12.
std::optional<double> ParseDouble(std::u16string_view text) {
  for (char16_t c : text)
    if (c >= 0x80) return std::nullopt;
  return ParseNarrowAscii(text, [](std::string_view s) { return ParseDouble(s); });
}

std::optional<std::int64_t> ParseInt(std::string_view text) {
  std::size_t used = 0;
  bool over = false;
  const auto v = ParseIntPrefix(text, &used, &over);
  // A saturated value is refused here, unlike in the prefix form: 9223372036854775808 gives
  // nothing.
  if (used == 0 || over || !OnlySpaceFrom(text, used)) return std::nullopt;
  return v;
}

std::optional<std::int64_t> ParseInt(std::u16string_view text) {
  for (char16_t c : text)
    if (c >= 0x80) return std::nullopt;
  return ParseNarrowAscii(text, [](std::string_view s) { return ParseInt(s); });
}

// Takes printf's meaning of a missing precision: a negative one becomes 6, and 0 counts as 1 in
// the general form. Letters other than f and e, in either case, select the general form.
std::string FormatDouble(double value, char conversion, int precision) {
  if (precision < 0) precision = 6;
  const bool upper = conversion == 'F' || conversion == 'E' || conversion == 'G';
  if (std::isnan(value)) return std::signbit(value) ? (upper ? "-NAN" : "-nan") : (upper ? "NAN" : "nan");
  if (std::isinf(value)) return value < 0 ? (upper ? "-INF" : "-inf") : (upper ? "INF" : "inf");
  std::chars_format fmt;
  switch (Lower(conversion)) {
    case 'f': fmt = std::chars_format::fixed; break;
    case 'e': fmt = std::chars_format::scientific; break;
    default:
      fmt = std::chars_format::general;
      if (precision == 0) precision = 1;
      break;
  }
  // Large fixed-point values can need ~310 digits before the point.
  char buf[400 + 64];
  int p = precision > 400 ? 400 : precision;
  auto res = std::to_chars(buf, buf + sizeof buf, value, fmt, p);
  std::string out(buf, res.ptr);
  // to_chars writes the exponent mark in lower case, so upper-case conversions change it here:
  // 1e+10 becomes 1E+10.
  if (upper)
    for (char& c : out)
      if (c == 'e') c = 'E';
  return out;
}

std::u16string FormatDoubleU16(double value, char conversion, int precision) {
  return AsciiToU16(FormatDouble(value, conversion, precision));
}

// Gives the fewest digits that read back as the same double, so 0.1 stays "0.1". A NaN loses its
// sign here, unlike in FormatDouble.
std::string FormatDoubleShortest(double value) {
  if (std::isnan(value)) return "nan";
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, res.ptr);
}

std::u16string FormatDoubleShortestU16(double value) { return AsciiToU16(FormatDoubleShortest(value)); }

std::string FormatInt(std::int64_t value) {
  // The longest value, -9223372036854775808, takes 20 characters, so to_chars cannot run out of
  // room and its error code needs no check.
  char buf[32];
  auto res = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, res.ptr);
}

std::u16string FormatIntU16(std::int64_t value) { return AsciiToU16(FormatInt(value)); }

}  // namespace qvtext
