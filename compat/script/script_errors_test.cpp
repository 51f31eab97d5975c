// Script errors reaching the site: texts, lines and source lines.
#include "compat/script/script_test_support.h"

namespace qvscript::testing {
namespace {

using namespace qvcom;

struct ErrorCase {
  const char* name;
  const char16_t* script;       // run as global code
  const char16_t* call;         // then this global function is called (or null)
  const char16_t* description;  // as reported
  HRESULT code;
  std::uint32_t line;
  const char16_t* source_line;
};

TEST(ScriptErrors, ReachTheSiteWithTextLineAndSource) {
  const ErrorCase cases[] = {
      {"syntax error", u"var a = 1;\nvar b = 'open;\nvar c = 2;", nullptr, u"unterminated string", E_FAIL, 2,
       u"var b = 'open;"},
      {"syntax error at the end", u"function f() {\n  return 1;\n", nullptr, u"parse error", E_FAIL, 3, u""},
      {"runtime error", u"var a = 1;\n\nnosuch(a);", nullptr, u"identifier 'nosuch' undefined", E_FAIL, 3,
       u"nosuch(a);"},
      {"Error thrown in a called function",
       u"function update_file() {\n  var v = 1;\n  throw new Error('bad version');\n}", u"update_file", u"bad version",
       E_FAIL, 3, u"  throw new Error('bad version');"},
      {"Error without a message", u"function f() {\n  throw new Error();\n}", u"f", u"", E_FAIL, 2,
       u"  throw new Error();"},
      {"other value thrown", u"function f() {\n\n  throw 'bad';\n}", u"f", u"Exception thrown and not caught", E_FAIL,
       3, u"  throw 'bad';"},
      {"member that fails", u"var x = 1;\ncore.Fail('Register X does not exist');", nullptr,
       u"Register X does not exist", E_FAIL, 2, u"core.Fail('Register X does not exist');"},
      {"member that fails bare, inside a function", u"function f() {\n  return FailBare();\n}", u"f", u"Type mismatch",
       DISP_E_TYPEMISMATCH, 2, u"  return FailBare();"},
      // The number a nested call's failure carries, set by the script itself:
      // still the script's own error, reported.
      {"Error with the number of one reported",
       u"function f() {\n  var e = new Error('mine');\n  e.number = 0x80020101 | 0;\n  throw e;\n}", u"f", u"mine",
       SCRIPT_E_REPORTED, 2, u"  var e = new Error('mine');"},
      {"lines end with CR LF", u"var a;\r\nvar b;\r\nnosuch();\r\n", nullptr, u"identifier 'nosuch' undefined", E_FAIL,
       3, u"nosuch();"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingSite site;
    auto engine = ScriptEngine::Create(u"JScript", &site);
    auto probe = MakeObject<Probe>();
    ASSERT_EQ(engine->AddNamedItem(u"core", kItemIsVisible | kItemGlobalMembers, probe.Get()), S_OK);
    const HRESULT parsed = engine->ParseScriptText(c.script);
    if (c.call) {
      ASSERT_EQ(parsed, S_OK);
      ExcepInfo excep;
      DISPID id = 0;
      auto global = engine->GetScriptDispatch();
      ASSERT_EQ(global->GetIDOfName(c.call, &id), S_OK);
      Variant result;
      EXPECT_EQ(global->Invoke(id, DISPATCH_METHOD, {}, &result, &excep), SCRIPT_E_REPORTED);
      EXPECT_EQ(excep.description, c.description);
    } else {
      EXPECT_EQ(parsed, SCRIPT_E_REPORTED);
    }
    ASSERT_EQ(site.errors.size(), 1u);
    const ScriptError& error = site.errors[0];
    EXPECT_EQ(error.description, c.description) << error.description.ToUtf8();
    EXPECT_EQ(error.code, c.code);
    EXPECT_TRUE(error.has_position);
    EXPECT_EQ(error.line, c.line);
    EXPECT_EQ(error.column, 1u);
    EXPECT_EQ(error.source_line, c.source_line);
  }
}

// Each text counts its lines from its own start.
TEST(ScriptErrors, LinesCountInTheTextThatFailed) {
  ScriptFixture f;
  f.Run(u"var a = 1;\nvar b = 2;\nvar c = 3;");
  EXPECT_EQ(f.engine->ParseScriptText(u"\nnosuch();"), SCRIPT_E_REPORTED);
  ASSERT_EQ(f.site.errors.size(), 1u);
  EXPECT_EQ(f.site.errors[0].line, 2u);
  EXPECT_EQ(f.site.errors[0].source_line, u"nosuch();");
}

// A script may catch a failed member, and reads it as JScript scripts do.
TEST(ScriptErrors, AFailedMemberCanBeCaughtByTheScript) {
  ScriptFixture f;
  auto probe = MakeObject<Probe>();
  ASSERT_EQ(f.engine->AddNamedItem(u"core", kItemIsVisible, probe.Get()), S_OK);
  EXPECT_EQ(f.EvalText(u"var result;\ntry { core.Fail('no register'); } catch (e) {\n"
                       u"  result = e.description + '|' + e.message + '|' + e.number + '|' + e.lineNumber; }"),
            "no register|no register|-2147467259|2");
  EXPECT_TRUE(f.site.errors.empty());
  EXPECT_FALSE(PeekErrorInfo()) << "the member's error information is taken";
}

// The script calls the host, which calls back into the script, which fails:
// the error is reported once, where it left the script first.
TEST(ScriptErrors, AnErrorIsReportedOnceThroughNestedCalls) {
  ScriptFixture f;
  auto probe = MakeObject<Probe>();
  ASSERT_EQ(f.engine->AddNamedItem(u"core", kItemIsVisible, probe.Get()), S_OK);
  f.Run(u"core.Keep(function (x) {\n  throw new Error('inner ' + x);\n});");
  EXPECT_EQ(f.engine->ParseScriptText(u"core.CallKept(1);"), SCRIPT_E_REPORTED);
  ASSERT_EQ(f.site.errors.size(), 1u);
  EXPECT_EQ(f.site.errors[0].description, u"inner 1");
  EXPECT_EQ(f.site.errors[0].line, 2u);
  // Reported where it left the inner script, the failure can still be
  // caught by the outer one.
  EXPECT_EQ(f.engine->ParseScriptText(u"var result; try { core.CallKept(2); } catch (e) { result = e.message; }"),
            S_OK);
  EXPECT_EQ(f.site.errors.size(), 2u);
  Variant result;
  ASSERT_EQ(GetProperty(f.engine->GetScriptDispatch().Get(), u"result", &result), S_OK);
  EXPECT_EQ(result, Variant(u"inner 2"));
}

// Bad input gives a failing result with one report, never a crash or a
// hang; an empty script is no error.
TEST(ScriptErrors, BadScriptsFailCleanly) {
  const struct {
    const char16_t* script;
    HRESULT result;
  } cases[] = {
      {u"", S_OK},
      {u"}", SCRIPT_E_REPORTED},                             // syntax
      {u"\xD800", SCRIPT_E_REPORTED},                        // a lone surrogate is no character
      {u"var x = new ActiveXObject();", SCRIPT_E_REPORTED},  // no such constructor here
      {u"(function f() { f(); })();", SCRIPT_E_REPORTED},    // the call stack's bound
      {u"var a = []; a.length = -1;", SCRIPT_E_REPORTED},    // an invalid array length
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(qvtext::Utf16ToUtf8(c.script));
    ScriptFixture f;
    EXPECT_EQ(f.engine->ParseScriptText(c.script), c.result);
    EXPECT_EQ(f.site.errors.size(), c.result == S_OK ? 0u : 1u);
  }
}

}  // namespace
}  // namespace qvscript::testing
