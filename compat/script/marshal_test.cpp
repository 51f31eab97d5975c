// Values between the object layer and the script, both ways.
#include <cmath>
#include <memory>

#include "compat/object/safearray.h"
#include "compat/script/script_test_support.h"
#include "compat/testing/locale_guard.h"

namespace qvscript::testing {
namespace {

using namespace qvcom;

// `expression` is pasted into two scripts, once after `var result =` and once as a call's
// argument, so it has to be valid in both places.
struct ScriptValueCase {
  const char16_t* expression;
  VARTYPE type;
  Variant value;  // compared when not VT_DISPATCH
};

// What a script value becomes on the host's side: read as a global and
// passed as a member's argument, it arrives the same.
TEST(ScriptMarshal, ScriptValuesReachTheHostAsTheirAutomationTypes) {
  // The pairs around 2147483647 and -2147483648 mark where VT_I4 ends and VT_R8 begins. Texts with
  // an embedded zero or a lone surrogate are given as views with a length, since a plain pointer
  // would end at the zero. The doubled backslashes leave the escapes for the script's parser to
  // read.
  const ScriptValueCase cases[] = {
      {u"'text'", VT_BSTR, Variant(u"text")},
      {u"''", VT_BSTR, Variant(u"")},
      {u"'a\\u0000b'", VT_BSTR, Variant(std::u16string_view(u"a\0b", 3))},
      {u"'\\u00e9\\u20ac'", VT_BSTR, Variant(u"\u00e9\u20ac")},
      {u"'\\ud83d\\ude00'", VT_BSTR, Variant(u"\U0001F600")},
      {u"'\\ud83d'", VT_BSTR, Variant(std::u16string_view(u"\xD83D", 1))},
      {u"42", VT_I4, Variant(std::int32_t(42))},
      {u"-7", VT_I4, Variant(std::int32_t(-7))},
      {u"2147483647", VT_I4, Variant(std::int32_t(2147483647))},
      {u"-2147483648", VT_I4, Variant(std::int32_t(-2147483647 - 1))},
      {u"2147483648", VT_R8, Variant(2147483648.0)},
      {u"6 / 2", VT_I4, Variant(std::int32_t(3))},
      {u"1.5", VT_R8, Variant(1.5)},
      {u"-0", VT_R8, Variant(-0.0)},
      {u"1e300", VT_R8, Variant(1e300)},
      {u"true", VT_BOOL, Variant(true)},
      {u"false", VT_BOOL, Variant(false)},
      {u"undefined", VT_EMPTY, Variant()},
      {u"null", VT_NULL, Variant::Null()},
      {u"({a: 1})", VT_DISPATCH, {}},
      {u"[1, 2]", VT_DISPATCH, {}},
      {u"function () {}", VT_DISPATCH, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(qvtext::Utf16ToUtf8(c.expression));
    // A new engine for each case keeps `result` and any error of one case out of the next.
    ScriptFixture f;
    auto probe = MakeObject<Probe>();
    ASSERT_EQ(f.engine->AddNamedItem(u"core", kItemIsVisible, probe.Get()), S_OK);
    const std::u16string expression = c.expression;
    const Variant global = f.Eval(u"var result = " + expression + u";");
    EXPECT_EQ(global.Type(), c.type);
    // A script object has no host-side value known beforehand to compare with, so its type alone
    // is checked.
    if (c.type != VT_DISPATCH) {
      EXPECT_EQ(global, c.value);
    }
    // The second way in: the expression is evaluated as an argument, and the probe answers with
    // the type it received.
    const Variant argument_type = f.Eval(u"var result = core.TypeOf(" + expression + u");");
    EXPECT_EQ(argument_type, Variant(std::int32_t(c.type)));
  }
}

// NaN is unequal even to itself, so it can't be compared with an expected value as in the table
// above and is tested with isnan.
TEST(ScriptMarshal, NaNReachesTheHostAsAReal) {
  ScriptFixture f;
  const Variant value = f.Eval(u"var result = 0 / 0;");
  ASSERT_EQ(value.Type(), VT_R8);
  EXPECT_TRUE(std::isnan(value.DoubleValue()));
}

// Both columns are needed to tell values apart: null and an object share the typeof "object", and
// the text "null" alone could also come from a string.
struct HostValueCase {
  const char* name;
  Variant value;
  const char* type_of;  // typeof in the script
  const char* text;     // String(value) in the script
};

// What a host value becomes in the script (handed over as a property value).
TEST(ScriptMarshal, HostValuesReachTheScriptAsItsTypes) {
  auto other = MakeObject<Probe>();
  // Elements of different types show that each one is converted by its own type; String() of the
  // script array joins them with a comma, giving "1,a".
  auto vector = SafeArray::Vector(VT_VARIANT, 2);
  vector->Put(0, Variant(std::int32_t(1)));
  vector->Put(1, Variant(u"a"));
  // Some values are chosen to show a wrong width or sign: 4000000000 read as a signed 32-bit
  // number would be -294967296, and 2^40 does not fit 32 bits at all. Currency{15000} is 1.5 after
  // division by 10000.
  const HostValueCase cases[] = {
      {"text", Variant(u"abc"), "string", "abc"},
      {"null text", Variant::NullString(), "string", ""},
      {"I4", Variant(std::int32_t(5)), "number", "5"},
      {"I2", Variant::I2(-3), "number", "-3"},
      {"UI1", Variant::UI1(200), "number", "200"},
      {"UI4", Variant::UI4(4000000000u), "number", "4000000000"},
      {"I8", Variant(std::int64_t(1) << 40), "number", "1099511627776"},
      {"R8", Variant(2.5), "number", "2.5"},
      {"R4", Variant::R4(0.5f), "number", "0.5"},
      {"currency", Variant::Cy(Currency{15000}), "number", "1.5"},
      {"bool", Variant(true), "boolean", "true"},
      {"empty", Variant(), "undefined", "undefined"},
      {"missing argument", Variant::Error(DISP_E_PARAMNOTFOUND), "undefined", "undefined"},
      {"null", Variant::Null(), "object", "null"},
      {"null object", Variant(static_cast<IDispatch*>(nullptr)), "object", "null"},
      {"object", Variant(static_cast<IDispatch*>(other.Get())), "object", "[object Object]"},
      {"array", Variant::Array(std::move(vector)), "object", "1,a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptFixture f;
    auto probe = MakeObject<Probe>();
    // The probe hands this out whenever the script reads core.Value, so both expressions below
    // convert the same host value afresh.
    probe->value = c.value;
    ASSERT_EQ(f.engine->AddNamedItem(u"core", kItemIsVisible, probe.Get()), S_OK);
    EXPECT_EQ(f.EvalText(u"var result = typeof core.Value;"), c.type_of);
    EXPECT_EQ(f.EvalText(u"var result = String(core.Value);"), c.text);
  }
}

// Handed to the script and back, a value keeps its type, but for a whole
// real, which comes back as an integer (as JScript's numbers do).
TEST(ScriptMarshal, ValuesComeBackFromTheScriptAsTheyWent) {
  // One engine serves all cases here, since `back` keeps nothing between calls.
  ScriptFixture f;
  f.Run(u"function back(x) { return x; }");
  auto probe = MakeObject<Probe>();
  // Only the address matters: the script carries it as an opaque pointer.
  int pointee = 0;
  struct Case {
    const char* name;
    Variant in, out;
  };
  // 3.0 returns as VT_I4 because a script number does not record which type it came from, and
  // whole numbers in range leave as integers. 0.1 has a fraction and stays VT_R8.
  const Case cases[] = {
      {"text", Variant(u"x y"), Variant(u"x y")},
      {"I4", Variant(std::int32_t(-12)), Variant(std::int32_t(-12))},
      {"R8", Variant(0.1), Variant(0.1)},
      {"whole R8", Variant(3.0), Variant(std::int32_t(3))},
      {"bool", Variant(false), Variant(false)},
      {"empty", Variant(), Variant()},
      {"null", Variant::Null(), Variant::Null()},
      {"object", Variant(static_cast<IDispatch*>(probe.Get())), Variant(static_cast<IDispatch*>(probe.Get()))},
      {"raw pointer", Variant::ByRef(0, &pointee), Variant::ByRef(0, &pointee)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Variant result;
    ASSERT_EQ(CallMethod(f.engine->GetScriptDispatch().Get(), u"back", {c.in}, &result), S_OK);
    EXPECT_EQ(result, c.out);
  }
}

// Numbers and texts never take the C library's decimal comma.
TEST(ScriptMarshal, NumbersAreWrittenWithAPointUnderACommaLocale) {
  // Declared before the fixture, so the guard is there before the engine is created and is
  // destroyed after it.
  qvtest::CommaLocale comma;
  QV_REQUIRE_COMMA_LOCALE(comma);
  ScriptFixture f;
  auto probe = MakeObject<Probe>();
  probe->value = Variant(u"2.5");
  ASSERT_EQ(f.engine->AddNamedItem(u"core", kItemIsVisible, probe.Get()), S_OK);
  // Covers both writing and parsing. 2.5 * 2 gives 5 from a literal text and from the host's text;
  // 1e21 + 0.5 is 1e21 again, as the half is far below a double's precision there; -1.25 lies
  // exactly between two one-digit results and rounds away from zero to -1.3.
  EXPECT_EQ(f.EvalText(u"var result = String(1.5) + ';' + (0.25).toFixed(2) + ';' + parseFloat('2.5') * 2 + ';' +"
                       u" Number(core.Value) * 2 + ';' + (1e21 + 0.5) + ';' + (-1.25).toExponential(1);"),
            "1.5;0.25;5;5;1e+21;-1.3e+0");
  // The number is turned into text on the host's side this time, which must keep the point as
  // well.
  const Variant real = f.Eval(u"var result = 7.25;");
  EXPECT_EQ(real.ToBstr().ToUtf8(), "7.25");
}

}  // namespace
}  // namespace qvscript::testing
