// The engine: languages, global code, calls by name, script objects handed
// to the host, ActiveXObject, threads and closing.
#include <thread>

#include "compat/script/script_test_support.h"

namespace qvscript::testing {
namespace {

using namespace qvcom;

// The whole name has to match with only its case ignored: the trailing space in the last row makes
// that name unknown. The two failing codes tell a known language without an engine from a name
// that means nothing.
TEST(ScriptEngine, RunsJScriptAndTellsWhyOtherLanguagesDoNot) {
  const struct {
    const char16_t* language;
    Language found;
    HRESULT result;
  } cases[] = {
      {u"JScript", Language::kJScript, S_OK},
      {u"jscript", Language::kJScript, S_OK},
      {u"JSCRIPT", Language::kJScript, S_OK},
      {u"VBScript", Language::kVBScript, REGDB_E_CLASSNOTREG},
      {u"vbscript", Language::kVBScript, REGDB_E_CLASSNOTREG},
      {u"", Language::kUnknown, CO_E_CLASSSTRING},
      {u"JavaScript", Language::kUnknown, CO_E_CLASSSTRING},
      {u"JScript ", Language::kUnknown, CO_E_CLASSSTRING},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(qvtext::Utf16ToUtf8(c.language));
    EXPECT_EQ(FindLanguage(c.language), c.found);
    RecordingSite site;
    // Starts as a value no row expects, so a Create that left its result unwritten would fail in
    // the S_OK rows as well.
    HRESULT hr = E_UNEXPECTED;
    auto engine = ScriptEngine::Create(c.language, &site, &hr);
    EXPECT_EQ(hr, c.result);
    EXPECT_EQ(engine != nullptr, c.result == S_OK);
  }
}

TEST(ScriptEngine, AFunctionIsFoundByNameAndCalledWithArguments) {
  ScriptFixture f;
  f.Run(u"function advanced(a, b, c) { return a + b * c; }\nvar counter = 7;");
  auto global = f.engine->GetScriptDispatch();
  // The rows fix how values cross both ways. For the reals, 0.5 + 0.25 * 2 is 1, expected as a
  // 32-bit integer although two arguments were doubles. For the texts, 2 * 3 is worked out first
  // and then joined to G. With b and c missing, undefined * undefined is NaN, which is joined to
  // the a as text.
  const struct {
    const char* name;
    std::vector<Variant> args;
    Variant expected;
  } cases[] = {
      {"numbers",
       {Variant(std::int32_t(1)), Variant(std::int32_t(2)), Variant(std::int32_t(3))},
       Variant(std::int32_t(7))},
      {"reals", {Variant(0.5), Variant(0.25), Variant(std::int32_t(2))}, Variant(std::int32_t(1))},
      {"texts", {Variant(u"G"), Variant(std::int32_t(2)), Variant(std::int32_t(3))}, Variant(u"G6")},
      {"missing arguments", {Variant(u"a")}, Variant(u"aNaN")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Variant result;
    ASSERT_EQ(CallMethod(global.Get(), u"advanced", c.args, &result), S_OK);
    EXPECT_EQ(result, c.expected);
  }
  // The same name gives the same id; names compare with case.
  DISPID first = 0, second = 0;
  ASSERT_EQ(global->GetIDOfName(u"advanced", &first), S_OK);
  ASSERT_EQ(global->GetIDOfName(u"advanced", &second), S_OK);
  EXPECT_EQ(first, second);
  EXPECT_EQ(global->GetIDOfName(u"Advanced", &second), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(global->GetIDOfName(u"nothing", &second), DISP_E_UNKNOWNNAME);
  // Variables read and written by name.
  Variant counter;
  ASSERT_EQ(GetProperty(global.Get(), u"counter", &counter), S_OK);
  EXPECT_EQ(counter, Variant(std::int32_t(7)));
  // The write replaces a number with a text, and the script below reads the same variable, so the
  // host's put has to reach the script's own global and not a copy.
  ASSERT_EQ(PutProperty(global.Get(), u"counter", Variant(u"eight")), S_OK);
  EXPECT_EQ(f.EvalText(u"var result = counter;"), "eight");
  // A variable is no method.
  EXPECT_EQ(InvokeByName(global.Get(), u"counter", DISPATCH_METHOD, {}, &counter), DISP_E_MEMBERNOTFOUND);
}

// A script hands the host an object or a function; the host calls it by name.
TEST(ScriptEngine, ScriptObjectsAreCalledByTheHost) {
  ScriptFixture f;
  auto probe = MakeObject<Probe>();
  ASSERT_EQ(f.engine->AddNamedItem(u"core", kItemIsVisible, probe.Get()), S_OK);
  f.Run(u"core.Keep({ size: 2, area: function (k) { return this.size * this.size * k; } });");
  // The test takes no reference of its own through this pointer, so it uses it only before the
  // second Keep gives the probe another value.
  IDispatch* object = probe->kept.DispatchValue();
  ASSERT_TRUE(object);
  Variant result;
  // With size 2 and k 3 the result is 2 * 2 * 3 = 12, which comes out only if the called object is
  // the function's this.
  ASSERT_EQ(CallMethod(object, u"area", {Variant(std::int32_t(3))}, &result), S_OK);
  EXPECT_EQ(result, Variant(std::int32_t(12)));
  ASSERT_EQ(PutProperty(object, u"size", Variant(std::int32_t(5))), S_OK);
  ASSERT_EQ(CallMethod(object, u"area", {Variant(std::int32_t(1))}, &result), S_OK);
  EXPECT_EQ(result, Variant(std::int32_t(25)));
  EXPECT_EQ(GetProperty(object, u"Size", &result), DISP_E_UNKNOWNNAME);

  f.Run(u"core.Keep(function (a, b) { return a + '/' + b; });");
  ASSERT_EQ(CallMethod(probe.Get(), u"CallKept", {Variant(u"x"), Variant(std::int32_t(2))}, &result), S_OK);
  EXPECT_EQ(result, Variant(u"x/2"));
}

TEST(ScriptEngine, ActiveXObjectCreatesOnlyRegisteredObjects) {
  ScriptFixture f;
  int created = 0;
  f.engine->RegisterObjectFactory(u"Msxml2.DOMDocument.4.0", [&](ComPtr<IDispatch>* object) {
    ++created;
    *object = MakeObject<Probe>();
    return S_OK;
  });
  f.engine->RegisterObjectFactory(u"Broken.Thing", [](ComPtr<IDispatch>*) {
    // The factory's signature has no place for a text, so its reason goes into the thread's error
    // information, and the script error is expected to carry it as its description.
    ErrorInfo info;
    info.description = Bstr(u"cannot start the thing");
    SetErrorInfo(info);
    return E_FAIL;
  });
  EXPECT_EQ(f.EvalText(u"var d = new ActiveXObject('MSXML2.DOMDocument.4.0');\nvar result = d.Echo('made');"), "made");
  EXPECT_EQ(created, 1);
  const struct {
    const char16_t* script;
    const char16_t* description;
  } failures[] = {
      {u"var a = 1;\nnew ActiveXObject('Scripting.FileSystemObject');", u"Automation server can't create object"},
      {u"var a = 1;\nnew ActiveXObject('Broken.Thing');", u"cannot start the thing"},
  };
  for (const auto& c : failures) {
    f.site.errors.clear();
    EXPECT_EQ(f.engine->ParseScriptText(c.script), SCRIPT_E_REPORTED);
    ASSERT_EQ(f.site.errors.size(), 1u);
    EXPECT_EQ(f.site.errors[0].description, c.description);
    EXPECT_EQ(f.site.errors[0].line, 2u);
  }
}

// Nothing but the language and what the host gives: no module loader,
// printing, engine internals or file access.
TEST(ScriptEngine, TheScriptReachesNothingOutside) {
  ScriptFixture f;
  // typeof gives undefined for a name that does not exist instead of throwing, so one run can test
  // all the names.
  EXPECT_EQ(f.EvalText(u"var result = [typeof require, typeof print, typeof alert, typeof Duktape, typeof console,"
                       u" typeof WScript, typeof GetObject].join(' ');"),
            "undefined undefined undefined undefined undefined undefined undefined");
}

TEST(ScriptEngine, ScriptObjectsRefuseOtherThreadsAndOutliveTheEngine) {
  ScriptFixture f;
  auto probe = MakeObject<Probe>();
  ASSERT_EQ(f.engine->AddNamedItem(u"core", kItemIsVisible, probe.Get()), S_OK);
  f.Run(u"function g() { return 1; }\ncore.Keep({ a: 1 });");
  auto global = f.engine->GetScriptDispatch();
  HRESULT elsewhere = S_OK;
  std::thread([&] {
    Variant result;
    elsewhere = CallMethod(global.Get(), u"g", {}, &result);
    probe->kept.Clear();  // released on another thread: freed later by the engine's thread
  }).join();
  EXPECT_EQ(elsewhere, RPC_E_WRONG_THREAD);
  Variant result;
  EXPECT_EQ(CallMethod(global.Get(), u"g", {}, &result), S_OK);
  f.engine->Close();
  EXPECT_EQ(CallMethod(global.Get(), u"g", {}, &result), E_UNEXPECTED);
  EXPECT_EQ(f.engine->ParseScriptText(u"var a;"), E_UNEXPECTED);
  f.engine.reset();
  // The dispatch is still held after the engine is destroyed, and has to answer as it did after
  // Close instead of reaching for a heap that is gone.
  EXPECT_EQ(CallMethod(global.Get(), u"g", {}, &result), E_UNEXPECTED);
}

}  // namespace
}  // namespace qvscript::testing
