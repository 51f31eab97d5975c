/*
 * Exercises typed values end to end: documents are parsed from literal XML, and the results of
 * TypedValue, DataType and SetDataType are compared with fixed expectations. The conversion tables
 * hold Case rows, which Check runs one at a time, each in a document of its own. The tests on
 * attributes and non-elements call the nodes directly, since they also look at the tree and its
 * serialised form.
 */
#include <gtest/gtest.h>

#include "compat/testing/locale_guard.h"
#include "compat/xml/document.h"
#include "compat/xml/test_support.h"

namespace {

using namespace qvxml;
using qvcom::Variant;
using qvxmltest::U16;
using qvxmltest::U8;

// A parameter element <P dt:dt="type">text</P> (no dt:dt when type is null).
Node Parameter(Document& doc, const char* type, const char16_t* text) {
  // Type and text go into the markup unescaped, so a row cannot hold `<`, `&` or, in the type, a
  // single quote.
  std::u16string xml = u"<PROGRAM xmlns:dt='urn:schemas-microsoft-com:datatypes'><P";
  if (type) xml += u" dt:dt='" + U16(type) + u"'";
  xml += u">" + std::u16string(text) + u"</P></PROGRAM>";
  EXPECT_TRUE(doc.LoadXml(xml)) << U8(xml);
  return doc.DocumentElement().FirstChild();
}

struct Case {
  const char* type;
  const char16_t* text;
  qvcom::HRESULT hr;
  Variant expected;  // checked on success
};

// Runs one row and checks both sides of the contract: on success the variant's type and value, on
// failure an unchanged value and a message that is not empty. The row's type and text label a
// failure.
void Check(const Case& c) {
  Document doc;
  const Node p = Parameter(doc, c.type, c.text);
  // A marker that no row expects, so a failed conversion that wrote to the value shows up below.
  Variant value(u"untouched");
  qvcom::Bstr error;
  const qvcom::HRESULT hr = p.TypedValue(&value, &error);
  const std::string what = std::string(c.type ? c.type : "(untyped)") + " '" + U8(c.text) + "'";
  EXPECT_EQ(hr, c.hr) << what;
  if (qvcom::Succeeded(c.hr)) {
    // The type is compared apart from the value, so an i4 returned in a wider integer fails here.
    EXPECT_EQ(value.Type(), c.expected.Type()) << what;
    EXPECT_TRUE(value == c.expected) << what << ": got " << U8(value.ToBstr());
  } else {
    EXPECT_EQ(value.StringValue(), u"untouched") << what << ": changed on failure";
    EXPECT_FALSE(error.IsEmpty()) << what;
  }
}

// Covers both ends of the i4 range, trimming around numbers, and strings kept as written.
// "0.10000000000000000555" must give the same double as 0.1, the nearest one to both. The minimum
// is spelled -2147483647 - 1 because 2147483648 does not fit a 32-bit int.
TEST(XmlTypedValue, ProgramModelTypes) {
  const Case cases[] = {
      {"i4", u"12", qvcom::S_OK, Variant(std::int32_t(12))},
      {"i4", u"-7", qvcom::S_OK, Variant(std::int32_t(-7))},
      {"i4", u" 42\n", qvcom::S_OK, Variant(std::int32_t(42))},
      {"i4", u"2147483647", qvcom::S_OK, Variant(std::int32_t(2147483647))},
      {"i4", u"-2147483648", qvcom::S_OK, Variant(std::int32_t(-2147483647 - 1))},
      {"r8", u"12.5", qvcom::S_OK, Variant(12.5)},
      {"r8", u"-3", qvcom::S_OK, Variant(-3.0)},
      {"r8", u"1e-3", qvcom::S_OK, Variant(0.001)},
      {"r8", u"0.10000000000000000555", qvcom::S_OK, Variant(0.1)},
      {"string", u"PART-7", qvcom::S_OK, Variant(u"PART-7")},
      {"string", u" kept as written ", qvcom::S_OK, Variant(u" kept as written ")},
      {"string", u"", qvcom::S_OK, Variant(u"")},
      {"boolean", u"1", qvcom::S_OK, Variant(true)},
      {"boolean", u"0", qvcom::S_OK, Variant(false)},
      {"boolean", u"true", qvcom::S_OK, Variant(true)},
      {nullptr, u"10.25", qvcom::S_OK, Variant(u"10.25")},  // untyped: the text
      {nullptr, u"", qvcom::S_OK, Variant(u"")},
  };
  for (const auto& c : cases) Check(c);
}

// The two i4 overflows take different paths: 2147483648 parses within 64 bits and then exceeds the
// i4 limit, while the long row of nines is already too large for the 64-bit magnitude.
TEST(XmlTypedValue, MalformedTextIsAnErrorResult) {
  const Case cases[] = {
      {"i4", u"abc", qvcom::DISP_E_TYPEMISMATCH, {}},
      {"i4", u"12.5", qvcom::DISP_E_TYPEMISMATCH, {}},
      {"i4", u"12abc", qvcom::DISP_E_TYPEMISMATCH, {}},
      {"i4", u"", qvcom::DISP_E_TYPEMISMATCH, {}},
      {"i4", u"-", qvcom::DISP_E_TYPEMISMATCH, {}},
      {"i4", u"2147483648", qvcom::DISP_E_OVERFLOW, {}},
      {"i4", u"99999999999999999999999", qvcom::DISP_E_OVERFLOW, {}},
      {"r8", u"1,5", qvcom::DISP_E_TYPEMISMATCH, {}},
      {"r8", u"", qvcom::DISP_E_TYPEMISMATCH, {}},
      {"r8", u"x", qvcom::DISP_E_TYPEMISMATCH, {}},
      {"boolean", u"yes", qvcom::DISP_E_TYPEMISMATCH, {}},
      {"ui1", u"-1", qvcom::DISP_E_OVERFLOW, {}},
      {"dateTime", u"2024-01-01T00:00:00", qvcom::E_NOTIMPL, {}},
      {"no-such-type", u"1", qvcom::DISP_E_BADVARTYPE, {}},
  };
  for (const auto& c : cases) Check(c);
  // Check only asks for some message; here the exact wording is fixed.
  Document doc;
  qvcom::Bstr error;
  Variant value;
  Parameter(doc, "i4", u"abc").TypedValue(&value, &error);
  EXPECT_EQ(error, u"Error parsing 'abc' as i4 datatype.");
}

// 1e39 lies above the largest r4, about 3.4e38, and so overflows in the narrowing. A currency
// counts ten-thousandths, so 12.3456 is 123456. `number` keeps its trailing zero because it is
// text.
TEST(XmlTypedValue, OtherTypes) {
  const Case cases[] = {
      {"int", u"5", qvcom::S_OK, Variant(std::int32_t(5))},
      {"i1", u"-128", qvcom::S_OK, Variant::I1(-128)},
      {"i1", u"128", qvcom::DISP_E_OVERFLOW, {}},
      {"i2", u"30000", qvcom::S_OK, Variant::I2(30000)},
      {"i8", u"-9223372036854775808", qvcom::S_OK, Variant(std::int64_t(INT64_MIN))},
      {"ui1", u"255", qvcom::S_OK, Variant::UI1(255)},
      {"ui2", u"65535", qvcom::S_OK, Variant::UI2(65535)},
      {"ui4", u"4294967295", qvcom::S_OK, Variant::UI4(4294967295u)},
      {"ui8", u"18446744073709551615", qvcom::S_OK, Variant::UI8(UINT64_MAX)},
      {"r4", u"0.5", qvcom::S_OK, Variant::R4(0.5f)},
      {"r4", u"1e39", qvcom::DISP_E_OVERFLOW, {}},
      {"float", u"2.25", qvcom::S_OK, Variant(2.25)},
      {"number", u"1.50", qvcom::S_OK, Variant(u"1.50")},
      {"char", u"A", qvcom::S_OK, Variant::UI2(u'A')},
      {"char", u"AB", qvcom::DISP_E_TYPEMISMATCH, {}},
      {"fixed.14.4", u"12.3456", qvcom::S_OK, Variant::Cy(qvcom::Currency{123456})},
  };
  for (const auto& c : cases) Check(c);
}

TEST(XmlTypedValue, RealsIgnoreTheLocale) {
  // Has to live through both checks: under a comma-decimal locale, a parser that follows the
  // locale would accept "2500,5" and stop at the point of "2500.5".
  qvtest::CommaLocale comma;
  if (!comma.Active()) GTEST_SKIP() << "no comma-decimal locale installed";
  Check({"r8", u"2500.5", qvcom::S_OK, Variant(2500.5)});
  Check({"r8", u"2500,5", qvcom::DISP_E_TYPEMISMATCH, {}});
}

TEST(XmlTypedValue, DataTypeAndNonElements) {
  Document doc;
  const Node p = Parameter(doc, "r8", u"1.5");
  EXPECT_EQ(p.DataType(), u"r8");
  EXPECT_TRUE(p.Parent().DataType().IsNull());
  EXPECT_EQ(p.GetAttribute(u"dt:dt"), u"r8");
  // A text node's typed value is its text.
  Variant v;
  ASSERT_EQ(p.FirstChild().TypedValue(&v), qvcom::S_OK);
  EXPECT_TRUE(v == Variant(u"1.5"));
  EXPECT_EQ(p.TypedValue(nullptr), qvcom::E_POINTER);
  EXPECT_EQ(Node().TypedValue(&v), qvcom::E_INVALIDARG);
}

// The steps build on one another: the element is typed while detached, attached, then retyped, and
// the last part loads a new tree into the same document.
TEST(XmlTypedValue, SettingTheDataType) {
  Document doc;
  ASSERT_TRUE(doc.LoadXml(u"<PROGRAM xmlns:dt='urn:schemas-microsoft-com:datatypes'/>"));
  Node x = doc.CreateElement(u"X");
  ASSERT_EQ(x.SetDataType(u"r8"), qvcom::S_OK);
  ASSERT_EQ(x.SetText(u"12.5"), qvcom::S_OK);
  EXPECT_EQ(x.DataType(), u"r8");
  Variant v;
  ASSERT_EQ(x.TypedValue(&v), qvcom::S_OK);
  EXPECT_TRUE(v == Variant(12.5));
  // Detached, the element declares the namespace itself...
  EXPECT_EQ(x.Xml(), u"<X xmlns:dt=\"urn:schemas-microsoft-com:datatypes\" dt:dt=\"r8\">12.5</X>");
  // ...under a root that declares it, it does not repeat the declaration.
  ASSERT_EQ(doc.DocumentElement().AppendChild(x), qvcom::S_OK);
  EXPECT_EQ(x.Xml(), u"<X dt:dt=\"r8\">12.5</X>");
  // Changing the type replaces the value of the same attribute.
  ASSERT_EQ(x.SetDataType(u"i4"), qvcom::S_OK);
  EXPECT_EQ(x.Xml(), u"<X dt:dt=\"i4\">12.5</X>");
  // The text is still 12.5, which is malformed for i4.
  EXPECT_EQ(x.TypedValue(&v), qvcom::DISP_E_TYPEMISMATCH);
  EXPECT_EQ(x.SetDataType(u"no-such-type"), qvcom::E_INVALIDARG);
  EXPECT_EQ(x.FirstChild().SetDataType(u"i4"), qvcom::E_INVALIDARG);
  // An attached element reuses the prefix in scope, whatever it is.
  ASSERT_TRUE(doc.LoadXml(u"<R xmlns:t='urn:schemas-microsoft-com:datatypes'><Y/></R>"));
  Node y = doc.DocumentElement().FirstChild();
  ASSERT_EQ(y.SetDataType(u"i4"), qvcom::S_OK);
  EXPECT_EQ(y.Xml(), u"<Y t:dt=\"i4\"/>");
}

}  // namespace
