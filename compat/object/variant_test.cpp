/*
 * Pins down how Variant values convert and copy, and how Bstr treats null and empty text. Most
 * conversions are table rows passed to Check, which calls ChangeType and compares the result code,
 * then the converted value or, after a failure, the unchanged destination. The remaining tests
 * call the classes directly, because they look at locale, references or storage rather than a
 * single conversion.
 */
#include "compat/object/variant.h"

#include <cmath>

#include <gtest/gtest.h>

#include "compat/object/safearray.h"
#include "compat/testing/locale_guard.h"

namespace {

using namespace qvcom;

// One conversion and its outcome. The name goes into failure messages to tell the rows apart; rows
// that expect an error leave `expected` as `{}`.
struct Case {
  const char* name;
  Variant from;
  VARTYPE to;
  HRESULT hr;
  Variant expected;  // checked only on success
};

void Check(const Case& c) {
  // A recognisable text goes in first, so a failing conversion that clears or overwrites its
  // destination is noticed below.
  Variant out = Variant(u"untouched");
  const HRESULT hr = ChangeType(out, c.from, c.to);
  EXPECT_EQ(hr, c.hr) << c.name;
  if (Succeeded(c.hr)) {
    EXPECT_TRUE(out == c.expected) << c.name << ": got type " << out.Type() << " text " << out.ToBstr().ToUtf8();
  } else {
    EXPECT_EQ(out.StringValue(), u"untouched") << c.name << ": destination changed on failure";
  }
}

// True is -1 as a number and as text, while 2 also converts to true. Text may be a word or a
// number here, but "yes" is a type mismatch.
TEST(VariantChangeType, BooleansAreMinusOneAndZero) {
  const Case cases[] = {
      {"true to I4", Variant(true), VT_I4, S_OK, Variant(std::int32_t(-1))},
      {"false to I4", Variant(false), VT_I4, S_OK, Variant(std::int32_t(0))},
      {"true to text", Variant(true), VT_BSTR, S_OK, Variant(u"-1")},
      {"false to text", Variant(false), VT_BSTR, S_OK, Variant(u"0")},
      {"2 to bool", Variant(std::int32_t(2)), VT_BOOL, S_OK, Variant(true)},
      {"0.0 to bool", Variant(0.0), VT_BOOL, S_OK, Variant(false)},
      {"'True' to bool", Variant(u"True"), VT_BOOL, S_OK, Variant(true)},
      {"'0' to bool", Variant(u"0"), VT_BOOL, S_OK, Variant(false)},
      {"'yes' to bool", Variant(u"yes"), VT_BOOL, DISP_E_TYPEMISMATCH, {}},
      {"true to R8", Variant(true), VT_R8, S_OK, Variant(-1.0)},
  };
  for (const auto& c : cases) Check(c);
}

// A tie goes to the even neighbour: 1.5 and 2.5 both give 2, -3.5 gives -4, while 2.51 is no tie
// and gives 3. Values out of range are refused rather than wrapped: 300 exceeds UI1's 255, and
// 2^40 exceeds I4's 2147483647.
TEST(VariantChangeType, RealsToIntegersRoundHalfToEven) {
  const Case cases[] = {
      {"0.5", Variant(0.5), VT_I4, S_OK, Variant(std::int32_t(0))},
      {"1.5", Variant(1.5), VT_I4, S_OK, Variant(std::int32_t(2))},
      {"2.5", Variant(2.5), VT_I4, S_OK, Variant(std::int32_t(2))},
      {"-2.5", Variant(-2.5), VT_I4, S_OK, Variant(std::int32_t(-2))},
      {"-3.5", Variant(-3.5), VT_I4, S_OK, Variant(std::int32_t(-4))},
      {"2.51", Variant(2.51), VT_I4, S_OK, Variant(std::int32_t(3))},
      {"text 2.5", Variant(u"2.5"), VT_I4, S_OK, Variant(std::int32_t(2))},
      {"3e9 overflows I4", Variant(3e9), VT_I4, DISP_E_OVERFLOW, {}},
      {"300 overflows UI1", Variant(std::int32_t(300)), VT_UI1, DISP_E_OVERFLOW, {}},
      {"-1 overflows UI4", Variant(std::int32_t(-1)), VT_UI4, DISP_E_OVERFLOW, {}},
      {"NaN overflows", Variant(std::nan("")), VT_I4, DISP_E_OVERFLOW, {}},
      {"I8 max to I4", Variant(std::int64_t(1) << 40), VT_I4, DISP_E_OVERFLOW, {}},
      {"R4 0.5 to I2", Variant::R4(0.5f), VT_I2, S_OK, Variant::I2(0)},
  };
  for (const auto& c : cases) Check(c);
}

// CY counts ten-thousandths: 123450 prints as 12.345, and 1.23456 scales to 12345.6 and rounds to
// 12346. The sum 0.1 + 0.2 is stored slightly above 0.3 but prints as 0.3 at 15 digits. An empty
// variant converts to 0, whereas empty text and Null do not.
TEST(VariantChangeType, TextAndNumbersInTheCLocale) {
  const Case cases[] = {
      {"12.5 text to R8", Variant(u"12.5"), VT_R8, S_OK, Variant(12.5)},
      {" 7 text to I4", Variant(u" 7 "), VT_I4, S_OK, Variant(std::int32_t(7))},
      {"comma text is not a number", Variant(u"12,5"), VT_R8, DISP_E_TYPEMISMATCH, {}},
      {"letters are not a number", Variant(u"abc"), VT_R8, DISP_E_TYPEMISMATCH, {}},
      {"empty text is not a number", Variant(u""), VT_I4, DISP_E_TYPEMISMATCH, {}},
      {"R8 to text", Variant(12.5), VT_BSTR, S_OK, Variant(u"12.5")},
      {"R8 15 digits", Variant(0.1 + 0.2), VT_BSTR, S_OK, Variant(u"0.3")},
      {"R8 large", Variant(1e20), VT_BSTR, S_OK, Variant(u"1E+20")},
      {"R8 small", Variant(1.5e-7), VT_BSTR, S_OK, Variant(u"1.5E-07")},
      {"R8 integral", Variant(3.0), VT_BSTR, S_OK, Variant(u"3")},
      {"R4 to text", Variant::R4(0.1f), VT_BSTR, S_OK, Variant(u"0.1")},
      {"I4 to text", Variant(std::int32_t(-42)), VT_BSTR, S_OK, Variant(u"-42")},
      {"CY to text", Variant::Cy(Currency{123450}), VT_BSTR, S_OK, Variant(u"12.345")},
      {"R8 to CY", Variant(1.23456), VT_CY, S_OK, Variant::Cy(Currency{12346})},
      {"empty to text", Variant(), VT_BSTR, S_OK, Variant(u"")},
      {"empty to I4", Variant(), VT_I4, S_OK, Variant(std::int32_t(0))},
      {"null to I4", Variant::Null(), VT_I4, DISP_E_TYPEMISMATCH, {}},
      {"null to text", Variant::Null(), VT_BSTR, DISP_E_TYPEMISMATCH, {}},
      {"null BSTR to R8", Variant::NullString(), VT_R8, DISP_E_TYPEMISMATCH, {}},
  };
  for (const auto& c : cases) Check(c);
}

// Dates count days from 30 December 1899, with the time as the fraction: 2.0 is 1 January 1900 and
// 0.25 is 6 AM. A whole day prints without a time, and day zero without a date.
TEST(VariantChangeType, DecimalAndDate) {
  Variant dec;
  ASSERT_EQ(ChangeType(dec, Variant(-12.75), VT_DECIMAL), S_OK);
  EXPECT_EQ(dec.ToBstr(), u"-12.75");
  EXPECT_DOUBLE_EQ(dec.ToDouble(), -12.75);

  const Case cases[] = {
      {"date with time", Variant::Date(46370.5), VT_BSTR, S_OK, Variant(u"12/14/2026 12:00:00 PM")},
      {"date alone", Variant::Date(2.0), VT_BSTR, S_OK, Variant(u"1/1/1900")},
      {"time alone", Variant::Date(0.25), VT_BSTR, S_OK, Variant(u"6:00:00 AM")},
      {"ISO text to date", Variant(u"2026-12-14 12:00:00"), VT_DATE, S_OK, Variant::Date(46370.5)},
      {"US text to date", Variant(u"12/14/2026 12:00:00 PM"), VT_DATE, S_OK, Variant::Date(46370.5)},
      {"bad date text", Variant(u"14.12.2026x"), VT_DATE, DISP_E_TYPEMISMATCH, {}},
  };
  for (const auto& c : cases) Check(c);
}

TEST(VariantChangeType, NeverFollowsTheCLibraryLocale) {
  qvtest::CommaLocale comma;
  QV_REQUIRE_COMMA_LOCALE(comma);
  EXPECT_EQ(Variant(12.5).ToBstr(), u"12.5");
  EXPECT_EQ(Variant(u"0.25").ToDouble(), 0.25);
  bool ok = true;
  Variant(u"0,25").ToDouble(&ok);
  EXPECT_FALSE(ok);
}

TEST(VariantChangeType, ByReferenceValuesAreReadThrough) {
  double d = 2.5;
  Variant ref = Variant::ByRef(VT_R8, &d);
  EXPECT_EQ(ref.ToBstr(), u"2.5");
  // The reference holds the address of `d`, not a copy, so this later change must show in the next
  // read.
  d = 4.0;
  EXPECT_EQ(ref.ToInt32(), 4);
  int raw = 0;
  Variant rawRef = Variant::ByRef(0, &raw);  // a raw in-process pointer has no value
  bool ok = true;
  rawRef.ToInt32(&ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(rawRef.ByRefPointer(), &raw);
}

TEST(Variant, CopiesAreDeepAndStringsKeepNulls) {
  auto array = SafeArray::Vector(VT_VARIANT, 2);
  array->Put(0, Variant(u"a"));
  Variant a = Variant::Array(std::move(array));
  Variant b = a;
  // Written through the copy and read back through `a`: if both shared one array, the read would
  // give "changed".
  b.ArrayValue()->Put(0, Variant(u"changed"));
  Variant first;
  a.ArrayValue()->Get(0, &first);
  EXPECT_EQ(first.StringValue(), u"a");

  // The explicit length keeps the text whole; built from the pointer alone, it would end at the
  // embedded NUL.
  const std::u16string withNul(u"x\0y", 3);
  Variant s(withNul);
  EXPECT_EQ(s.StringValue().Length(), 3u);
  EXPECT_TRUE(Variant::NullString().StringValue().IsNull());
  EXPECT_FALSE(Variant(u"").StringValue().IsNull());
}

TEST(Bstr, NullAndEmptyDifferButCompareEqual) {
  Bstr null;
  Bstr empty(u"");
  EXPECT_TRUE(null.IsNull());
  EXPECT_FALSE(empty.IsNull());
  EXPECT_EQ(null, empty);
  EXPECT_LT(Bstr(u"X"), Bstr(u"x"));  // ordinal, case-sensitive
  EXPECT_NE(Bstr(u"X"), Bstr(u"x"));
  // Two UTF-8 bytes become one UTF-16 unit.
  EXPECT_EQ(Bstr::FromUtf8("\xC3\xA4").Str(), u"\u00E4");
}

}  // namespace
