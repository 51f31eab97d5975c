/*
 * Implements a tagged automation value, the ownership of what it holds, and the conversions
 * between its types. The tag decides whether the payload union, the text, the decimal or the array
 * is meaningful, and the copy, move and clear code keeps tag and ownership in step. ChangeType is
 * the centre of the conversions: it dereferences the source, settles arrays, NULL and objects
 * early, then reads a scalar into a Number and range-checks it for the target. Text output and
 * date parsing take their own helper routes. A result is built apart and reaches the destination
 * only on success, and the To... accessors are thin wrappers over that path.
 */
#include "compat/object/variant.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "compat/object/dispatch.h"
#include "compat/object/safearray.h"
#include "compat/text/numbers.h"
#include "compat/text/unicode.h"

namespace qvcom {

// ---------------------------------------------------------------- Decimal

double Decimal::ToDouble() const {
  // hi32 supplies bits 64 to 95 above lo64. The integer is then divided by ten once per scale
  // step, so lo64 = 12345 with scale 2 gives 123.45.
  const unsigned __int128 mag = (static_cast<unsigned __int128>(hi32) << 64) | lo64;
  double v = static_cast<double>(mag);
  for (int i = 0; i < scale; ++i) v /= 10.0;
  return negative ? -v : v;
}

// Picks a power of ten that leaves 15 digits before the point, rounds to an integer and drops
// trailing zeros. For 123.45 the exponent is 2 and the scale 12, giving 123450000000000, which
// strips to 12345 with scale 2. On failure out is not written.
HRESULT Decimal::FromDouble(double value, Decimal* out) {
  if (!out) return E_POINTER;
  if (!std::isfinite(value)) return DISP_E_OVERFLOW;
  const double mag = std::fabs(value);
  if (mag >= 79228162514264337593543950336.0) return DISP_E_OVERFLOW;  // 2^96
  // Keep 15 significant digits, as a double carries, with the scale needed.
  int scale = 0;
  // log10 of zero is minus infinity, so zero skips this step and keeps scale 0.
  if (mag > 0) {
    const int exponent = static_cast<int>(std::floor(std::log10(mag)));
    scale = 14 - exponent;
    // From 1e15 upwards there are already more than 15 integer digits, so the value is stored as a
    // whole number without scaling.
    if (scale < 0) scale = 0;
    // Decimal allows at most 28 fraction digits. Very small values therefore lose digits, and
    // 1e-30 becomes 0.01 after scaling and rounds to zero.
    if (scale > 28) scale = 28;
  }
  long double scaled = mag;
  for (int i = 0; i < scale; ++i) scaled *= 10.0L;
  scaled = std::nearbyint(scaled);
  unsigned __int128 m = static_cast<unsigned __int128>(scaled);
  // Strip trailing zeros of the fraction.
  while (scale > 0 && m % 10 == 0) {
    m /= 10;
    --scale;
  }
  out->scale = static_cast<std::uint8_t>(scale);
  // A value that rounded to zero gets no sign, because the memberwise equality of Decimal would
  // otherwise tell it apart from plain zero.
  out->negative = value < 0 && m != 0;
  out->hi32 = static_cast<std::uint32_t>(m >> 64);
  out->lo64 = static_cast<std::uint64_t>(m);
  return S_OK;
}

// ---------------------------------------------------------------- Variant

void Variant::ArrayDeleter::operator()(SafeArray* array) const { delete array; }

Variant::~Variant() { Clear(); }

// The default member initialisers have already made this object EMPTY, so the assignment finds
// nothing to release.
Variant::Variant(const Variant& other) { *this = other; }

Variant::Variant(Variant&& other) noexcept
    : vt_(other.vt_), v_(other.v_), str_(std::move(other.str_)), dec_(other.dec_), array_(std::move(other.array_)) {
  // The reference or array now belongs to this object. Retagging the source as EMPTY keeps its
  // destructor from releasing the same interface pointer again.
  other.vt_ = VT_EMPTY;
  other.v_.i64 = 0;
}

Variant& Variant::operator=(const Variant& other) {
  if (this == &other) return *this;
  // The new value is completed in a temporary, including its own reference, before the move
  // assignment clears the old one. If cloning throws, this object still has its former value.
  Variant copy;
  copy.vt_ = other.vt_;
  copy.v_ = other.v_;
  copy.str_ = other.str_;
  copy.dec_ = other.dec_;
  // Arrays are copied deeply. The clone's raw pointer is handed over with release because array_
  // uses its own deleter type.
  if (other.array_) copy.array_.reset(other.array_->Clone().release());
  // The union copy duplicated only the pointer, so the second owner needs its own reference.
  // By-reference tags do not match this exact test and take none.
  if ((other.vt_ == VT_UNKNOWN || other.vt_ == VT_DISPATCH) && other.v_.unk) other.v_.unk->AddRef();
  *this = std::move(copy);
  return *this;
}

Variant& Variant::operator=(Variant&& other) noexcept {
  // Without this check a self-move would clear the value before reading it.
  if (this == &other) return *this;
  Clear();
  vt_ = other.vt_;
  v_ = other.v_;
  str_ = std::move(other.str_);
  dec_ = other.dec_;
  array_ = std::move(other.array_);
  other.vt_ = VT_EMPTY;
  other.v_.i64 = 0;
  return *this;
}

Variant::Variant(IDispatch* disp) : vt_(VT_DISPATCH) {
  v_.disp = disp;
  // The caller keeps its reference and this value takes one of its own, which Clear gives back. A
  // null pointer is allowed and stays tagged VT_DISPATCH.
  if (disp) disp->AddRef();
}

Variant::Variant(IUnknown* unk) : vt_(VT_UNKNOWN) {
  v_.unk = unk;
  if (unk) unk->AddRef();
}

// Releases an object only under the two plain object tags. A value with VT_BYREF set does not
// match, so its pointee is left alone. Calling this on an EMPTY value is harmless, which the moves
// and the destructor rely on.
void Variant::Clear() noexcept {
  if ((vt_ == VT_UNKNOWN || vt_ == VT_DISPATCH) && v_.unk) v_.unk->Release();
  vt_ = VT_EMPTY;
  v_.i64 = 0;
  str_.Clear();
  dec_ = Decimal{};
  array_.reset();
}

Variant Variant::Null() {
  Variant v;
  v.vt_ = VT_NULL;
  return v;
}
Variant Variant::I1(std::int8_t x) {
  Variant v;
  v.vt_ = VT_I1;
  // The small signed types are sign-extended to the full 64 bits, so IntegerValue and the default
  // case of the equality operator can read i64 whatever the width.
  v.v_.i64 = x;
  return v;
}
Variant Variant::I2(std::int16_t x) {
  Variant v;
  v.vt_ = VT_I2;
  v.v_.i64 = x;
  return v;
}
Variant Variant::UI1(std::uint8_t x) {
  Variant v;
  v.vt_ = VT_UI1;
  // Unsigned types are zero-extended into u64, which lets equality compare them through the same
  // 64 bits.
  v.v_.u64 = x;
  return v;
}
Variant Variant::UI2(std::uint16_t x) {
  Variant v;
  v.vt_ = VT_UI2;
  v.v_.u64 = x;
  return v;
}
Variant Variant::UI4(std::uint32_t x) {
  Variant v;
  v.vt_ = VT_UI4;
  v.v_.u64 = x;
  return v;
}
Variant Variant::UI8(std::uint64_t x) {
  Variant v;
  v.vt_ = VT_UI8;
  v.v_.u64 = x;
  return v;
}
Variant Variant::Int(std::int32_t x) {
  Variant v;
  v.vt_ = VT_INT;
  v.v_.i64 = x;
  return v;
}
Variant Variant::UInt(std::uint32_t x) {
  Variant v;
  v.vt_ = VT_UINT;
  v.v_.u64 = x;
  return v;
}
Variant Variant::R4(float x) {
  Variant v;
  v.vt_ = VT_R4;
  v.v_.flt = x;
  return v;
}
Variant Variant::Cy(Currency x) {
  Variant v;
  v.vt_ = VT_CY;
  // The amount is stored already multiplied by 10000, so 1.25 is held as 12500 and compares as an
  // integer.
  v.v_.i64 = x.scaled;
  return v;
}
Variant Variant::Date(double days) {
  Variant v;
  v.vt_ = VT_DATE;
  v.v_.dbl = days;
  return v;
}
Variant Variant::Dec(const Decimal& x) {
  Variant v;
  v.vt_ = VT_DECIMAL;
  v.dec_ = x;
  return v;
}
Variant Variant::Error(HRESULT code) {
  Variant v;
  v.vt_ = VT_ERROR;
  v.v_.i64 = code;
  return v;
}
// Sets the tag directly instead of using the Bstr constructors, since those replace a null string
// with an empty one.
Variant Variant::NullString() {
  Variant v;
  v.vt_ = VT_BSTR;
  return v;
}

Variant Variant::Array(std::unique_ptr<SafeArray> array) {
  Variant v;
  // A null array gives an EMPTY value, not an array tag with nothing behind it.
  if (!array) return v;
  // The element type must be read before release empties the pointer. An array of VT_I4 gets the
  // tag 0x2003.
  v.vt_ = static_cast<VARTYPE>(VT_ARRAY | array->ElementType());
  v.array_.reset(array.release());
  return v;
}

Variant Variant::ByRef(VARTYPE base, void* pointer) {
  Variant v;
  // The pointer is only borrowed, so the caller must keep the pointee alive while this value or a
  // copy of it may be dereferenced. A base of 0 leaves the tag at VT_BYREF alone.
  v.vt_ = static_cast<VARTYPE>(VT_BYREF | base);
  v.v_.ptr = pointer;
  return v;
}

// Reads the pointee at the width its base type names and returns an independent value. Values that
// are not by reference are simply copied, and a null pointer reads as EMPTY.
Variant Variant::Dereferenced() const {
  if (!(vt_ & VT_BYREF)) return *this;
  const VARTYPE base = vt_ & ~VT_BYREF;
  void* p = v_.ptr;
  if (!p) return Variant();
  switch (base) {
    // The target may itself be a reference, so this recurses until it meets a plain value. A chain
    // of references must therefore not lead back to itself.
    case VT_VARIANT: return static_cast<const Variant*>(p)->Dereferenced();
    case VT_I1: return I1(*static_cast<std::int8_t*>(p));
    case VT_I2: return I2(*static_cast<std::int16_t*>(p));
    case VT_I4: return Variant(*static_cast<std::int32_t*>(p));
    case VT_INT: return Int(*static_cast<std::int32_t*>(p));
    case VT_I8: return Variant(*static_cast<std::int64_t*>(p));
    case VT_UI1: return UI1(*static_cast<std::uint8_t*>(p));
    case VT_UI2: return UI2(*static_cast<std::uint16_t*>(p));
    case VT_UI4: return UI4(*static_cast<std::uint32_t*>(p));
    case VT_UINT: return UInt(*static_cast<std::uint32_t*>(p));
    case VT_UI8: return UI8(*static_cast<std::uint64_t*>(p));
    case VT_R4: return R4(*static_cast<float*>(p));
    case VT_R8: return Variant(*static_cast<double*>(p));
    case VT_DATE: return Date(*static_cast<double*>(p));
    // A non-zero VARIANT_BOOL counts as true and is normalised to -1 by the constructor.
    case VT_BOOL: return Variant(*static_cast<VARIANT_BOOL*>(p) != 0);
    case VT_BSTR: return Variant(*static_cast<Bstr*>(p));
    // The constructor adds a reference, so the result stays valid if the referenced variable is
    // later changed.
    case VT_DISPATCH: return Variant(*static_cast<IDispatch**>(p));
    case VT_UNKNOWN: return Variant(*static_cast<IUnknown**>(p));
    default: return *this;  // raw in-process pointers stay by reference
  }
}

std::int32_t Variant::ToInt32(bool* ok) const {
  Variant t;
  const bool good = Succeeded(ChangeType(t, *this, VT_I4));
  if (ok) *ok = good;
  // The narrowing cannot lose bits, because ChangeType has already limited the value to the 32-bit
  // range. A failure reads as 0, so callers who must tell it from a real 0 need ok.
  return good ? static_cast<std::int32_t>(t.v_.i64) : 0;
}

double Variant::ToDouble(bool* ok) const {
  Variant t;
  const bool good = Succeeded(ChangeType(t, *this, VT_R8));
  if (ok) *ok = good;
  return good ? t.v_.dbl : 0.0;
}

bool Variant::ToBool(bool* ok) const {
  Variant t;
  const bool good = Succeeded(ChangeType(t, *this, VT_BOOL));
  if (ok) *ok = good;
  // False is returned both for a false value and for a failed conversion; only ok separates them.
  return good && t.v_.boolVal != 0;
}

Bstr Variant::ToBstr(bool* ok) const {
  Variant t;
  const bool good = Succeeded(ChangeType(t, *this, VT_BSTR));
  if (ok) *ok = good;
  // A failure, for example from NULL or an array, yields empty text instead of a null string.
  return good ? t.str_ : Bstr(u"");
}

bool operator==(const Variant& a, const Variant& b) {
  // Tags must match exactly, so 1 as VT_I4 and 1 as VT_INT are different values here.
  if (a.vt_ != b.vt_) return false;
  // Two arrays compare by content when both exist; otherwise they are equal only if both pointers
  // are null.
  if (a.vt_ & VT_ARRAY) return a.array_ && b.array_ ? *a.array_ == *b.array_ : a.array_ == b.array_;
  if (a.vt_ & VT_BYREF) return a.v_.ptr == b.v_.ptr;
  switch (a.vt_) {
    case VT_EMPTY:
    case VT_NULL: return true;
    // A null string and an empty one differ here, although both read as empty text.
    case VT_BSTR: return a.str_ == b.str_ && a.str_.IsNull() == b.str_.IsNull();
    // These follow floating-point rules: NaN is unequal to itself, and 0.0 equals -0.0.
    case VT_R8:
    case VT_DATE: return a.v_.dbl == b.v_.dbl;
    case VT_R4: return a.v_.flt == b.v_.flt;
    case VT_BOOL: return a.v_.boolVal == b.v_.boolVal;
    case VT_DECIMAL: return a.dec_ == b.dec_;
    case VT_UNKNOWN:
    case VT_DISPATCH: return a.v_.unk == b.v_.unk;
    // Integers, error codes and currency end here. Comparing 64 bits works because the factories
    // widen the smaller types on storage.
    default: return a.v_.i64 == b.v_.i64;
  }
}

// ---------------------------------------------------------------- ChangeType

double RoundHalfEven(double value) {
  // Works from the floor, so negative values follow the same rule: 2.5 gives 2, 3.5 gives 4, and
  // -2.5 has floor -3, which is odd, and gives -2. Infinity and NaN stay non-finite, so callers
  // can still test for them afterwards.
  const double floor = std::floor(value);
  const double diff = value - floor;
  if (diff > 0.5) return floor + 1.0;
  if (diff < 0.5) return floor;
  return std::fmod(floor, 2.0) == 0.0 ? floor : floor + 1.0;
}

namespace {

// VT_ERROR counts as signed because its code is held in i64. ToText excludes it again.
bool IsSignedInteger(VARTYPE vt) {
  return vt == VT_I1 || vt == VT_I2 || vt == VT_I4 || vt == VT_I8 || vt == VT_INT || vt == VT_ERROR;
}
bool IsUnsignedInteger(VARTYPE vt) {
  return vt == VT_UI1 || vt == VT_UI2 || vt == VT_UI4 || vt == VT_UI8 || vt == VT_UINT;
}

// A number from a scalar source, in the widest form that keeps it exactly.
struct Number {
  // kind tells which of s, u and d holds the value; the other two are to be ignored.
  enum Kind { Signed, Unsigned, Real } kind = Signed;
  std::int64_t s = 0;
  std::uint64_t u = 0;
  double d = 0.0;
  // For reals that came from CY or DECIMAL: exact enough for our ranges.
};

// This is the number of seconds in a day, used to turn a day fraction into seconds and back.
constexpr double kDayMs = 86400.0;

// Turns days since 1970-01-01 into a calendar date. The count is shifted to start on 1 March of
// year 0, so a leap day falls at the end of a year, and is split into 400-year eras of 146097
// days. Day 0 becomes 719468, era 4, year of era 369, day of year 306, and so 1 January 1970.
void CivilFromDays(std::int64_t z, int* y, unsigned* m, unsigned* d) {
  z += 719468;
  // Integer division truncates toward zero, so negative counts are lowered first to get the floor.
  // A shifted count of -1 then lands in era -1 as its last day, 146096.
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t yy = static_cast<std::int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Months count from March as 0. The 153-day pattern covers five months of 31, 30, 31, 30 and 31
  // days.
  const unsigned mp = (5 * doy + 2) / 153;
  *d = doy - (153 * mp + 2) / 5 + 1;
  *m = mp < 10 ? mp + 3 : mp - 9;
  *y = static_cast<int>(yy + (*m <= 2));
}

// The inverse of CivilFromDays. For 1899-12-30 the era is 4, the year of era 299 and the day of
// year 304, which gives 693899 - 719468 = -25569, the offset of the automation epoch.
std::int64_t DaysFromCivil(int y, unsigned m, unsigned d) {
  // January and February belong to the previous year when years begin in March.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// Days between 1970-01-01 and the automation epoch 1899-12-30.
const std::int64_t kEpochOffset = DaysFromCivil(1899, 12, 30);

std::u16string DateToText(double date) {
  // Negative dates count days backwards but keep the time of day positive.
  const double whole = std::trunc(date);
  // The sign is dropped from the fraction, so -1.25 means day -1 at 6:00 AM and prints as
  // 12/29/1899 6:00:00 AM.
  double frac = std::fabs(date - whole);
  std::int64_t seconds = static_cast<std::int64_t>(std::llround(frac * kDayMs));
  std::int64_t dayShift = 0;
  // Rounding to whole seconds can reach a full day, which would print as hour 24. For example,
  // 1.999999 rounds to 86400 seconds and becomes day 2 at midnight.
  if (seconds >= 86400) {
    seconds -= 86400;
    dayShift = date < 0 ? -1 : 1;
  }
  const std::int64_t days = static_cast<std::int64_t>(whole) + dayShift;
  std::string out;
  char buf[64];
  // Day 0 stands for a time without a date, so 0.5 prints as 12:00:00 PM alone.
  if (days != 0) {
    int y;
    unsigned m, d;
    CivilFromDays(days + kEpochOffset, &y, &m, &d);
    std::snprintf(buf, sizeof buf, "%u/%u/%d", m, d, y);
    out = buf;
  }
  // The time is left out at midnight unless there is no date either, so 0.0 still prints 12:00:00
  // AM and the text is never empty.
  if (seconds != 0 || days == 0) {
    const int h = static_cast<int>(seconds / 3600), mi = static_cast<int>((seconds / 60) % 60),
              s = static_cast<int>(seconds % 60);
    const int h12 = h % 12 == 0 ? 12 : h % 12;
    std::snprintf(buf, sizeof buf, "%d:%02d:%02d %s", h12, mi, s, h < 12 ? "AM" : "PM");
    if (!out.empty()) out += ' ';
    out += buf;
  }
  return qvtext::AsciiToU16(out);
}

// Parses "YYYY-MM-DD[ HH:MM[:SS]]" or "M/D/YYYY[ h:mm[:ss] [AM|PM]]".
bool TextToDate(std::u16string_view text, double* out) {
  std::string s = qvtext::Utf16ToUtf8(text);
  int a = 0, b = 0, c = 0, h = 0, mi = 0, sec = 0;
  char ampm[3] = {0};
  int y, mo, d;
  int n = 0;
  // A first number above 31 cannot be a day or month, which marks the year-first form. n receives
  // the count of characters read, so the time can be parsed from there.
  if (std::sscanf(s.c_str(), "%d-%d-%d%n", &a, &b, &c, &n) == 3 && a > 31) {
    y = a, mo = b, d = c;
  } else if (std::sscanf(s.c_str(), "%d/%d/%d%n", &a, &b, &c, &n) == 3) {
    mo = a, d = b, y = c;
  } else {
    return false;
  }
  if (mo < 1 || mo > 12 || d < 1 || d > 31) return false;
  std::string rest = s.substr(static_cast<std::size_t>(n));
  std::size_t first = rest.find_first_not_of(' ');
  // With nothing but blanks after the date, the time stays at its initial midnight.
  if (first != std::string::npos) {
    int m = std::sscanf(rest.c_str() + first, "%d:%d:%d %2s", &h, &mi, &sec, ampm);
    if (m < 2) {
      m = std::sscanf(rest.c_str() + first, "%d:%d %2s", &h, &mi, ampm);
      if (m < 2) return false;
      sec = 0;
    }
    const std::string ap = ampm;
    if (ap == "PM" || ap == "pm") {
      // Hour 12 with PM is noon and keeps its value, while hour 9 becomes 21.
      if (h < 12) h += 12;
    } else if ((ap == "AM" || ap == "am") && h == 12) {
      h = 0;
    }
    if (h > 23 || mi > 59 || sec > 59 || h < 0 || mi < 0 || sec < 0) return false;
  }
  const double days =
      static_cast<double>(DaysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d)) - kEpochOffset);
  // The time is added on or after day 0 and subtracted before it, mirroring DateToText: 6:00:00 on
  // 12/29/1899 is stored as -1 - 0.25 = -1.25.
  const double time = (h * 3600 + mi * 60 + sec) / kDayMs;
  *out = days >= 0 ? days + time : days - time;
  return true;
}

std::u16string CurrencyToText(std::int64_t scaled) {
  const bool neg = scaled < 0;
  // The magnitude is formed in unsigned arithmetic because the most negative int64 has no positive
  // counterpart.
  const unsigned long long mag =
      neg ? 0ull - static_cast<unsigned long long>(scaled) : static_cast<unsigned long long>(scaled);
  std::string out = std::to_string(mag / 10000);
  unsigned frac = static_cast<unsigned>(mag % 10000);
  if (frac) {
    char buf[8];
    // Padding to four digits keeps the place value: a remainder of 5 becomes .0005 and 2500
    // becomes .2500, then .25. The fraction is non-zero here, so stripping zeros stops before the
    // point.
    std::snprintf(buf, sizeof buf, ".%04u", frac);
    std::string f = buf;
    while (f.back() == '0') f.pop_back();
    out += f;
  }
  return qvtext::AsciiToU16(neg ? "-" + out : out);
}

std::u16string DecimalToText(const Decimal& dec) {
  unsigned __int128 m = (static_cast<unsigned __int128>(dec.hi32) << 64) | dec.lo64;
  std::string digits;
  // Runs at least once, so a zero value still yields the digit 0.
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(m % 10)));
    m /= 10;
  } while (m);
  // Zeros are padded in front until a digit stands before the point: 5 with scale 3 becomes 0005,
  // then 0.005. The point is removed again if the whole fraction was zeros.
  if (dec.scale > 0) {
    while (digits.size() <= dec.scale) digits.insert(digits.begin(), '0');
    digits.insert(digits.end() - dec.scale, '.');
    while (digits.back() == '0') digits.pop_back();
    if (digits.back() == '.') digits.pop_back();
  }
  if (dec.negative && digits != "0") digits.insert(digits.begin(), '-');
  return qvtext::AsciiToU16(digits);
}

// Reads a scalar source into a Number; fails for types without a numeric value.
HRESULT ToNumber(const Variant& src, Number* n) {
  const VARTYPE vt = src.Type();
  if (IsSignedInteger(vt)) {
    n->kind = Number::Signed;
    n->s = src.IntegerValue();
    return S_OK;
  }
  if (IsUnsignedInteger(vt)) {
    n->kind = Number::Unsigned;
    n->u = src.UnsignedValue();
    return S_OK;
  }
  switch (vt) {
    case VT_EMPTY:
      n->kind = Number::Signed;
      n->s = 0;
      return S_OK;
    case VT_BOOL:
      n->kind = Number::Signed;
      // True becomes -1, not 1, so an unsigned target later rejects it as out of range.
      n->s = src.BoolValue() ? -1 : 0;
      return S_OK;
    case VT_R8:
    case VT_DATE:
      n->kind = Number::Real;
      n->d = src.DoubleValue();
      return S_OK;
    case VT_R4:
      n->kind = Number::Real;
      n->d = src.FloatValue();
      return S_OK;
    case VT_CY:
      n->kind = Number::Real;
      // Going through a double means that amounts needing more than 53 bits are rounded.
      n->d = static_cast<double>(src.CyValue().scaled) / 10000.0;
      return S_OK;
    case VT_DECIMAL:
      n->kind = Number::Real;
      n->d = src.DecimalValue().ToDouble();
      return S_OK;
    case VT_BSTR: {
      const auto& text = src.StringValue().Str();
      // Integers are tried first so that whole numbers do not pass through a double. The words
      // true and false are tried only after both numeric forms fail.
      if (auto i = qvtext::ParseInt(text)) {
        n->kind = Number::Signed;
        n->s = *i;
        return S_OK;
      }
      if (auto d = qvtext::ParseDouble(text)) {
        if (!std::isfinite(*d)) return DISP_E_TYPEMISMATCH;
        n->kind = Number::Real;
        n->d = *d;
        return S_OK;
      }
      if (qvtext::EqualsIgnoreAsciiCase(text, u"true")) {
        n->kind = Number::Signed;
        n->s = -1;
        return S_OK;
      }
      if (qvtext::EqualsIgnoreAsciiCase(text, u"false")) {
        n->kind = Number::Signed;
        n->s = 0;
        return S_OK;
      }
      return DISP_E_TYPEMISMATCH;
    }
    default: return DISP_E_TYPEMISMATCH;
  }
}

// Both bounds are inclusive, and hi must not be negative because the unsigned case casts it.
HRESULT ToSigned(const Number& n, std::int64_t lo, std::int64_t hi, std::int64_t* out) {
  switch (n.kind) {
    case Number::Signed:
      if (n.s < lo || n.s > hi) return DISP_E_OVERFLOW;
      *out = n.s;
      return S_OK;
    case Number::Unsigned:
      if (n.u > static_cast<std::uint64_t>(hi)) return DISP_E_OVERFLOW;
      *out = static_cast<std::int64_t>(n.u);
      return S_OK;
    case Number::Real: {
      if (!std::isfinite(n.d)) return DISP_E_OVERFLOW;
      // Rounding comes before the range test. For VT_I1, 127.5 becomes 128 and overflows, while
      // -128.5 becomes -128 and fits.
      const double r = RoundHalfEven(n.d);
      if (r < static_cast<double>(lo) || r > static_cast<double>(hi)) return DISP_E_OVERFLOW;
      // 2^63 itself does not fit an int64 though it compares equal to hi as a double.
      if (hi == std::numeric_limits<std::int64_t>::max() && r >= 9223372036854775808.0) return DISP_E_OVERFLOW;
      *out = static_cast<std::int64_t>(r);
      return S_OK;
    }
  }
  return DISP_E_TYPEMISMATCH;
}

HRESULT ToUnsigned(const Number& n, std::uint64_t hi, std::uint64_t* out) {
  switch (n.kind) {
    case Number::Signed:
      if (n.s < 0 || static_cast<std::uint64_t>(n.s) > hi) return DISP_E_OVERFLOW;
      *out = static_cast<std::uint64_t>(n.s);
      return S_OK;
    case Number::Unsigned:
      if (n.u > hi) return DISP_E_OVERFLOW;
      *out = n.u;
      return S_OK;
    case Number::Real: {
      if (!std::isfinite(n.d)) return DISP_E_OVERFLOW;
      // Because rounding comes first, -0.5 becomes 0 and is accepted, while -0.6 becomes -1 and
      // overflows.
      const double r = RoundHalfEven(n.d);
      // As a double, the largest uint64 rounds up to 2^64, so comparing with hi alone would let
      // 2^64 through to a cast that cannot hold it.
      if (r < 0 || r > static_cast<double>(hi) || r >= 18446744073709551616.0) return DISP_E_OVERFLOW;
      *out = static_cast<std::uint64_t>(r);
      return S_OK;
    }
  }
  return DISP_E_TYPEMISMATCH;
}

// 64-bit integers beyond 2^53 may be rounded here, which also affects integers converted to
// currency or decimal.
double ToReal(const Number& n) {
  switch (n.kind) {
    case Number::Signed: return static_cast<double>(n.s);
    case Number::Unsigned: return static_cast<double>(n.u);
    default: return n.d;
  }
}

// Text form of a scalar value; DISP_E_TYPEMISMATCH for objects, arrays, NULL.
HRESULT ToText(const Variant& src, std::u16string* out) {
  const VARTYPE vt = src.Type();
  // Error codes have no text form and fall through to the mismatch at the end.
  if (IsSignedInteger(vt) && vt != VT_ERROR) {
    *out = qvtext::FormatIntU16(src.IntegerValue());
    return S_OK;
  }
  if (IsUnsignedInteger(vt)) {
    *out = qvtext::AsciiToU16(std::to_string(src.UnsignedValue()));
    return S_OK;
  }
  switch (vt) {
    case VT_EMPTY: out->clear(); return S_OK;
    case VT_BSTR: *out = src.StringValue().Str(); return S_OK;
    case VT_BOOL: *out = src.BoolValue() ? u"-1" : u"0"; return S_OK;
    case VT_R8: *out = qvtext::FormatDoubleU16(src.DoubleValue(), 'G', 15); return S_OK;
    case VT_R4: *out = qvtext::FormatDoubleU16(src.FloatValue(), 'G', 7); return S_OK;
    case VT_CY: *out = CurrencyToText(src.CyValue().scaled); return S_OK;
    case VT_DECIMAL: *out = DecimalToText(src.DecimalValue()); return S_OK;
    case VT_DATE: *out = DateToText(src.DoubleValue()); return S_OK;
    default: return DISP_E_TYPEMISMATCH;
  }
}

}  // namespace

HRESULT ChangeType(Variant& dst, const Variant& srcIn, VARTYPE vt) {
  // Work on a dereferenced copy so that dst may alias src.
  const Variant src = srcIn.Dereferenced();
  const VARTYPE from = src.Type();
  // Arrays and values still by reference after dereferencing can only be copied to their own exact
  // type.
  if (from & (VT_BYREF | VT_ARRAY)) {
    if (from == vt) {
      dst = src;
      return S_OK;
    }
    return DISP_E_TYPEMISMATCH;
  }
  // Copies without conversion, so a null string remains null and a double keeps its full
  // precision.
  if (vt == from) {
    dst = src;
    return S_OK;
  }
  // EMPTY and VT_VARIANT are handled before the NULL test, so a NULL source may be converted to
  // either.
  if (vt == VT_EMPTY) {
    dst.Clear();
    return S_OK;
  }
  if (vt == VT_VARIANT) {
    dst = src;
    return S_OK;
  }
  if (from == VT_NULL) return vt == VT_NULL ? S_OK : DISP_E_TYPEMISMATCH;
  if (vt == VT_NULL) {
    dst = Variant::Null();
    return S_OK;
  }
  if (from == VT_UNKNOWN || from == VT_DISPATCH) {
    if (vt == VT_UNKNOWN || vt == VT_DISPATCH) {
      IUnknown* unk = src.UnknownValue();
      // A null object has nothing to query, so it is just retagged.
      if (!unk) {
        Variant r;
        r.vt_ = vt;
        dst = std::move(r);
        return S_OK;
      }
      if (vt == VT_UNKNOWN) {
        dst = Variant(unk);
        return S_OK;
      }
      // The object itself must provide IDispatch. The new value takes its own reference and does
      // not depend on disp staying alive.
      ComPtr<IDispatch> disp = QueryAs<IDispatch>(unk);
      if (!disp) return DISP_E_TYPEMISMATCH;
      dst = Variant(disp.Get());
      return S_OK;
    }
    return DISP_E_TYPEMISMATCH;
  }

  Variant result;
  HRESULT hr = S_OK;
  switch (vt) {
    case VT_BSTR: {
      std::u16string text;
      hr = ToText(src, &text);
      if (Succeeded(hr)) result = Variant(Bstr(std::move(text)));
      break;
    }
    case VT_DATE: {
      // Date forms are tried before plain numbers, and the words true and false are not accepted,
      // since this branch does not use ToNumber.
      if (from == VT_BSTR) {
        double d = 0;
        if (!TextToDate(src.StringValue().Str(), &d)) {
          // A plain number is also a date.
          auto n = qvtext::ParseDouble(src.StringValue().Str());
          if (!n || !std::isfinite(*n)) {
            hr = DISP_E_TYPEMISMATCH;
            break;
          }
          d = *n;
        }
        result = Variant::Date(d);
      } else {
        Number n;
        hr = ToNumber(src, &n);
        // A number is taken as a day count, so 1 becomes 12/31/1899.
        if (Succeeded(hr)) result = Variant::Date(ToReal(n));
      }
      break;
    }
    case VT_BOOL: {
      Number n;
      hr = ToNumber(src, &n);
      if (Succeeded(hr)) {
        // The unrounded value is tested, so 0.4 is true even though it converts to the integer 0.
        const bool truth = n.kind == Number::Real ? n.d != 0.0 : (n.kind == Number::Signed ? n.s != 0 : n.u != 0);
        result = Variant(truth);
      }
      break;
    }
    case VT_R8:
    case VT_R4:
    case VT_CY:
    case VT_DECIMAL: {
      Number n;
      hr = ToNumber(src, &n);
      if (Failed(hr)) break;
      const double d = ToReal(n);
      if (vt == VT_R8) {
        result = Variant(d);
      } else if (vt == VT_R4) {
        // Only finite values are checked against the float range; infinities and NaN pass through
        // unchanged.
        if (std::isfinite(d) && std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) {
          hr = DISP_E_OVERFLOW;
          break;
        }
        result = Variant::R4(static_cast<float>(d));
      } else if (vt == VT_CY) {
        // Rounds to ten-thousandths, so 1.23456 becomes 12345.6 and is stored as 12346.
        const double scaled = RoundHalfEven(d * 10000.0);
        // The limit is 2^63, the first magnitude an int64 cannot hold on the positive side. It
        // must be checked before the cast below.
        if (!std::isfinite(scaled) || std::fabs(scaled) >= 9.2233720368547758e18) {
          hr = DISP_E_OVERFLOW;
          break;
        }
        result = Variant::Cy(Currency{static_cast<std::int64_t>(scaled)});
      } else {
        Decimal dec;
        hr = Decimal::FromDouble(d, &dec);
        if (Succeeded(hr)) result = Variant::Dec(dec);
      }
      break;
    }
    default: {
      Number n;
      // The source is read before the target tag is examined, so text that is not a number reports
      // a type mismatch even for an unsupported target.
      hr = ToNumber(src, &n);
      if (Failed(hr)) break;
      std::int64_t s = 0;
      std::uint64_t u = 0;
      switch (vt) {
        case VT_I1:
          // The assignment inside the condition keeps the range error in hr, which the common exit
          // below returns. The other integer targets follow the same pattern.
          if (Succeeded(hr = ToSigned(n, INT8_MIN, INT8_MAX, &s))) result = Variant::I1(static_cast<std::int8_t>(s));
          break;
        case VT_I2:
          if (Succeeded(hr = ToSigned(n, INT16_MIN, INT16_MAX, &s))) result = Variant::I2(static_cast<std::int16_t>(s));
          break;
        case VT_I4:
          if (Succeeded(hr = ToSigned(n, INT32_MIN, INT32_MAX, &s))) result = Variant(static_cast<std::int32_t>(s));
          break;
        case VT_INT:
          if (Succeeded(hr = ToSigned(n, INT32_MIN, INT32_MAX, &s)))
            result = Variant::Int(static_cast<std::int32_t>(s));
          break;
        case VT_I8:
          if (Succeeded(hr = ToSigned(n, INT64_MIN, INT64_MAX, &s))) result = Variant(static_cast<std::int64_t>(s));
          break;
        case VT_ERROR:
          if (Succeeded(hr = ToSigned(n, INT32_MIN, INT32_MAX, &s))) result = Variant::Error(static_cast<HRESULT>(s));
          break;
        case VT_UI1:
          if (Succeeded(hr = ToUnsigned(n, UINT8_MAX, &u))) result = Variant::UI1(static_cast<std::uint8_t>(u));
          break;
        case VT_UI2:
          if (Succeeded(hr = ToUnsigned(n, UINT16_MAX, &u))) result = Variant::UI2(static_cast<std::uint16_t>(u));
          break;
        case VT_UI4:
          if (Succeeded(hr = ToUnsigned(n, UINT32_MAX, &u))) result = Variant::UI4(static_cast<std::uint32_t>(u));
          break;
        case VT_UINT:
          if (Succeeded(hr = ToUnsigned(n, UINT32_MAX, &u))) result = Variant::UInt(static_cast<std::uint32_t>(u));
          break;
        case VT_UI8:
          if (Succeeded(hr = ToUnsigned(n, UINT64_MAX, &u))) result = Variant::UI8(u);
          break;
        // Reached by a numeric source when the target is not a convertible scalar, such as an
        // object or array tag.
        default: hr = DISP_E_BADVARTYPE; break;
      }
    }
  }
  // Leaving before the move is what keeps dst unchanged on failure.
  if (Failed(hr)) return hr;
  dst = std::move(result);
  return S_OK;
}

}  // namespace qvcom
