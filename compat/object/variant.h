#pragma once
// A tagged value of the automation kind: the value type through which
// components, scripts and registers exchange numbers, texts, objects and
// arrays. Type changes never depend on the C library's locale.
#include <cstdint>
#include <memory>
#include <string>

#include "compat/object/bstr.h"
#include "compat/object/hresult.h"
#include "compat/object/unknown.h"

namespace qvcom {

struct IDispatch;
class SafeArray;

using VARTYPE = std::uint16_t;
enum : VARTYPE {
  VT_EMPTY = 0,
  VT_NULL = 1,
  VT_I2 = 2,
  VT_I4 = 3,
  VT_R4 = 4,
  VT_R8 = 5,
  VT_CY = 6,
  VT_DATE = 7,
  VT_BSTR = 8,
  VT_DISPATCH = 9,
  VT_ERROR = 10,
  VT_BOOL = 11,
  VT_VARIANT = 12,
  VT_UNKNOWN = 13,
  VT_DECIMAL = 14,
  VT_I1 = 16,
  VT_UI1 = 17,
  VT_UI2 = 18,
  VT_UI4 = 19,
  VT_I8 = 20,
  VT_UI8 = 21,
  VT_INT = 22,
  VT_UINT = 23,
  VT_ARRAY = 0x2000,
  VT_BYREF = 0x4000,
  VT_TYPEMASK = 0x0FFF,
};

using VARIANT_BOOL = std::int16_t;
inline constexpr VARIANT_BOOL VARIANT_TRUE = -1;
inline constexpr VARIANT_BOOL VARIANT_FALSE = 0;

// Currency: a 64-bit integer scaled by 10000.
struct Currency {
  std::int64_t scaled = 0;
  friend bool operator==(const Currency&, const Currency&) = default;
};

// 96-bit unsigned integer with a decimal scale 0..28 and a sign.
struct Decimal {
  std::uint8_t scale = 0;
  bool negative = false;
  std::uint32_t hi32 = 0;
  std::uint64_t lo64 = 0;
  friend bool operator==(const Decimal&, const Decimal&) = default;
  double ToDouble() const;
  // Fails (DISP_E_OVERFLOW) for values beyond 96 bits or NaN.
  static HRESULT FromDouble(double value, Decimal* out);
};

class Variant {
 public:
  Variant() noexcept {}
  ~Variant();
  Variant(const Variant& other);
  Variant(Variant&& other) noexcept;
  Variant& operator=(const Variant& other);
  Variant& operator=(Variant&& other) noexcept;

  // Typed constructors; each gives the natural automation type.
  Variant(bool b) : vt_(VT_BOOL) { v_.boolVal = b ? VARIANT_TRUE : VARIANT_FALSE; }  // NOLINT
  Variant(std::int32_t i) : vt_(VT_I4) { v_.i64 = i; }                               // NOLINT
  Variant(std::int64_t i) : vt_(VT_I8) { v_.i64 = i; }                               // NOLINT
  Variant(double d) : vt_(VT_R8) { v_.dbl = d; }                                     // NOLINT
  Variant(const Bstr& s) : vt_(VT_BSTR), str_(s.IsNull() ? Bstr(u"") : s) {}         // NOLINT
  Variant(Bstr&& s) : vt_(VT_BSTR), str_(std::move(s)) {                             // NOLINT
    if (str_.IsNull()) str_ = Bstr(u"");
  }
  Variant(const char16_t* s) : Variant(Bstr(s ? s : u"")) {}                   // NOLINT
  Variant(std::u16string_view s) : Variant(Bstr(s)) {}                         // NOLINT
  Variant(const std::u16string& s) : Variant(Bstr(std::u16string_view(s))) {}  // NOLINT
  Variant(IDispatch* disp);                                                    // NOLINT: adds a reference
  Variant(IUnknown* unk);                                                      // NOLINT: adds a reference

  static Variant Null();
  static Variant I1(std::int8_t v);
  static Variant I2(std::int16_t v);
  static Variant UI1(std::uint8_t v);
  static Variant UI2(std::uint16_t v);
  static Variant UI4(std::uint32_t v);
  static Variant UI8(std::uint64_t v);
  static Variant Int(std::int32_t v);
  static Variant UInt(std::uint32_t v);
  static Variant R4(float v);
  static Variant Cy(Currency v);
  static Variant Date(double days);  // days since 1899-12-30, fraction = time of day
  static Variant Dec(const Decimal& v);
  static Variant Error(HRESULT code);
  // A null BSTR value (as a component may return); reads as empty text.
  static Variant NullString();
  // Takes ownership of the array; `vt` of the elements is the array's own.
  static Variant Array(std::unique_ptr<SafeArray> array);
  // A by-reference value: `base` is VT_I4, VT_R8, ... or VT_VARIANT, or 0 for
  // a raw in-process pointer (type VT_BYREF alone). The pointee is not owned.
  static Variant ByRef(VARTYPE base, void* pointer);

  VARTYPE Type() const noexcept { return vt_; }
  bool IsEmpty() const noexcept { return vt_ == VT_EMPTY; }
  bool IsNullValue() const noexcept { return vt_ == VT_NULL; }

  void Clear() noexcept;

  // Raw access; valid only for the matching type.
  std::int64_t IntegerValue() const noexcept { return v_.i64; }    // I1..I8, INT, ERROR (signed)
  std::uint64_t UnsignedValue() const noexcept { return v_.u64; }  // UI1..UI8, UINT
  double DoubleValue() const noexcept { return v_.dbl; }           // R8, DATE
  float FloatValue() const noexcept { return v_.flt; }             // R4
  VARIANT_BOOL BoolValue() const noexcept { return v_.boolVal; }
  Currency CyValue() const noexcept { return Currency{v_.i64}; }
  const Decimal& DecimalValue() const noexcept { return dec_; }
  const Bstr& StringValue() const noexcept { return str_; }
  IUnknown* UnknownValue() const noexcept { return v_.unk; }
  IDispatch* DispatchValue() const noexcept { return vt_ == VT_DISPATCH ? v_.disp : nullptr; }
  SafeArray* ArrayValue() const noexcept { return array_.get(); }
  void* ByRefPointer() const noexcept { return v_.ptr; }

  // The value a by-reference VARIANT designates (a copy); the value itself otherwise.
  Variant Dereferenced() const;

  // Convenience conversions through ChangeType; `ok` reports success.
  std::int32_t ToInt32(bool* ok = nullptr) const;
  double ToDouble(bool* ok = nullptr) const;
  bool ToBool(bool* ok = nullptr) const;
  Bstr ToBstr(bool* ok = nullptr) const;

  // Exact equality of type and value (objects by identity, arrays by content).
  friend bool operator==(const Variant& a, const Variant& b);

 private:
  friend HRESULT ChangeType(Variant& dst, const Variant& src, VARTYPE vt);
  VARTYPE vt_ = VT_EMPTY;
  union Payload {
    std::int64_t i64;
    std::uint64_t u64;
    double dbl;
    float flt;
    VARIANT_BOOL boolVal;
    IUnknown* unk;
    IDispatch* disp;
    void* ptr;
  } v_{0};
  Bstr str_;
  Decimal dec_;
  struct ArrayDeleter {
    void operator()(SafeArray* array) const;
  };
  std::unique_ptr<SafeArray, ArrayDeleter> array_;
};

// Converts `src` to type `vt` (a scalar type, VT_EMPTY or VT_NULL):
// - numbers convert with range checks (DISP_E_OVERFLOW); reals to integers
//   round half to even; booleans are -1/0 and non-zero becomes true;
// - texts parse and print numbers in the C locale ('.' separator); reals print
//   with 15 significant digits ("%.15G"), single reals with 7;
// - booleans print as "-1"/"0"; texts "true"/"false" (any case) or numbers
//   convert to booleans;
// - dates print as M/D/YYYY h:mm:ss AM|PM (date or time omitted when zero);
// - EMPTY converts to 0, false or ""; NULL, objects and arrays give
//   DISP_E_TYPEMISMATCH, as does any text that is not a number.
// `dst` may be `src`. On failure `dst` is left unchanged.
HRESULT ChangeType(Variant& dst, const Variant& src, VARTYPE vt);

// Half-to-even rounding used by real to integer conversions.
double RoundHalfEven(double value);

}  // namespace qvcom
