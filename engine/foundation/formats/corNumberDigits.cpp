/*
 * Splits a non-negative number into views of its integer and decimal digits, and records how many
 * decimals remain without trailing zeros. One routine extracts the digits from a 32.32 fixed-point
 * value, the other cuts up a std::to_chars print. In both, the views point into the caller's
 * buffer, so they last only until it is reused.
 */
#include "engine/foundation/formats/corNumberDigits.h"

#include <charconv>

namespace {

// Length up to the last non-zero decimal: "2500" gives 2, "000" gives 0.
std::size_t SignificantLength(std::string_view decimals) {
  const std::size_t last = decimals.find_last_not_of('0');
  return last == std::string_view::npos ? 0 : last + 1;
}

bool HasNonZeroDigit(std::string_view text) { return text.find_first_of("123456789") != std::string_view::npos; }

}  // namespace

void corFixedPointDigits(double magnitude, int decimals, corFixedPointBuffer& buffer, corNumberDigits& digits) {
  const std::uint64_t fixed = corFixedPointValue(magnitude, decimals);
  std::uint64_t whole = fixed >> 32;
  std::uint64_t fraction = fixed & kFixedPointFractionMask;

  // Digits come out lowest first, so they are written backwards from the buffer's end; a zero
  // whole part leaves the view empty.
  char* end = buffer.integer + sizeof buffer.integer;
  char* begin = end;
  while (whole != 0) {
    *--begin = static_cast<char>('0' + whole % 10);
    whole /= 10;
  }
  digits.integer = std::string_view(begin, static_cast<std::size_t>(end - begin));
  digits.integerIsZero = digits.integer.empty();

  std::size_t count = 0;
  std::size_t significant = 0;
  // Each multiplication by ten pushes the next digit above bit 32. For 0.25 this gives 2, then 5,
  // and stops with nothing left, so fewer than `decimals` digits may be stored.
  for (int i = 0; i < decimals && fraction != 0; ++i) {
    fraction *= 10;
    const char digit = static_cast<char>('0' + (fraction >> 32));
    fraction &= kFixedPointFractionMask;
    buffer.decimals[count++] = digit;
    if (digit != '0') significant = count;
  }
  digits.decimals = std::string_view(buffer.decimals, count);
  digits.significant = significant;
  digits.scientific = false;
  digits.printed = false;
}

void corGeneralDigits(double magnitude, int decimals, bool scientific, std::string& buffer, corNumberDigits& digits) {
  // Room for 309 integer digits of the largest double, or a scientific print.
  const std::size_t size = static_cast<std::size_t>(decimals) + (scientific ? 16 : 320);
  if (buffer.size() < size) buffer.resize(size);
  char* first = buffer.data();
  const auto printed = std::to_chars(first, first + buffer.size(), magnitude,
                                     scientific ? std::chars_format::scientific : std::chars_format::fixed, decimals);
  std::string_view text(first, static_cast<std::size_t>(printed.ptr - first));

  digits.scientific = scientific;
  digits.printed = true;
  if (scientific) {
    const std::size_t e = text.find('e');
    std::string_view exponent = text.substr(e + 2);
    digits.exponentSign = text[e + 1];
    // The print has two or three exponent digits; ours always three.
    const std::size_t pad = 3 - exponent.size();
    // Pads on the left: "1.5e-07" gives sign '-' and exponent "007".
    for (std::size_t i = 0; i < 3; ++i) digits.exponent[i] = i < pad ? '0' : exponent[i - pad];
    text = text.substr(0, e);
  }
  const std::size_t point = text.find('.');
  // With no decimals there is no point, and substr then takes the whole text.
  digits.integer = text.substr(0, point);
  digits.decimals = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  digits.integerIsZero = !HasNonZeroDigit(digits.integer);
  digits.significant = SignificantLength(digits.decimals);
}
