/*
 * Runs a small JScript program in a real engine and calls its functions through the dispatch
 * interface, checking lookup, results, failures and the state after closing. Each case builds its
 * own ScriptOfARun, so errors collected by one site cannot leak into the next.
 */
#include "engine/processing/scripting/corScriptDispatchCalls.h"

#include <gtest/gtest.h>

#include <vector>

#include "compat/script/script_engine.h"

namespace {

class Site final : public qvscript::ScriptSite {
 public:
  // Keeps the errors in order of arrival, so a test can check how many left the script and where.
  void OnScriptError(const qvscript::ScriptError& error) override { errors.push_back(error); }
  std::vector<qvscript::ScriptError> errors;
};

struct ScriptOfARun {
  ScriptOfARun() {
    engine = qvscript::ScriptEngine::Create(u"JScript", &site);
    EXPECT_EQ(engine->ParseScriptText(u"function text(a, b) { return 'G' + a + b; }\n"
                                      u"function number() { return 5; }\n"
                                      u"function nothing() {}\n"
                                      u"function failing() {\n  throw new Error('no tool');\n}\n"
                                      u"var notAFunction = 1;"),
              qvcom::S_OK);
    calls = std::make_unique<corScriptDispatchCalls>(engine->GetScriptDispatch());
  }
  // The order matters: members are destroyed in reverse, so the calls go before the engine, and
  // the engine before the site it reports to.
  Site site;
  std::unique_ptr<qvscript::ScriptEngine> engine;
  std::unique_ptr<corScriptDispatchCalls> calls;
};

TEST(corScriptDispatchCalls, FindsFunctionsByTheirExactName) {
  ScriptOfARun run;
  EXPECT_NE(run.calls->FindFunction(u"text"), corScriptCalls::kNoFunction);
  EXPECT_EQ(run.calls->FindFunction(u"text"), run.calls->FindFunction(u"text"));
  EXPECT_EQ(run.calls->FindFunction(u"Text"), corScriptCalls::kNoFunction);
  EXPECT_EQ(run.calls->FindFunction(u"missing"), corScriptCalls::kNoFunction);
  // The temporary lives to the end of the statement, so the serials of two living objects are
  // compared.
  EXPECT_NE(ScriptOfARun().calls->InstanceSerial(), run.calls->InstanceSerial());
}

TEST(corScriptDispatchCalls, GivesWhatTheFunctionReturnedOrWhyItFailed) {
  const struct {
    const char16_t* function;
    std::vector<qvcom::Variant> args;
    qvcom::HRESULT code;
    bool is_string;
    const char16_t* text;
    std::size_t reported;
  } cases[] = {
      {u"text", {qvcom::Variant(std::int32_t(1)), qvcom::Variant(2.5)}, qvcom::S_OK, true, u"G12.5", 0},
      {u"text", {}, qvcom::S_OK, true, u"Gundefinedundefined", 0},
      {u"number", {}, qvcom::S_OK, false, u"", 0},
      {u"nothing", {}, qvcom::S_OK, false, u"", 0},
      {u"failing", {}, qvscript::SCRIPT_E_REPORTED, false, u"no tool", 1},
      {u"notAFunction", {}, qvcom::DISP_E_MEMBERNOTFOUND, false, u"Object doesn't support this property or method", 0},
  };
  // In the first case 'G' + 1 + 2.5 joins from left to right into G12.5; arguments passed in the
  // wrong order would give G2.51.
  for (const auto& c : cases) {
    SCOPED_TRACE(utlBstring(c.function).ToUtf8());
    ScriptOfARun run;
    const corScriptCallResult result = run.calls->CallFunction(run.calls->FindFunction(c.function), c.args);
    EXPECT_EQ(result.code, c.code);
    EXPECT_EQ(result.isString, c.is_string);
    EXPECT_EQ(result.text, utlBstring(c.text));
    ASSERT_EQ(run.site.errors.size(), c.reported);
    if (c.reported) {
      // The throw stands on the fifth line of the parsed text: three one-line functions, the head
      // of failing, then its body.
      EXPECT_EQ(run.site.errors[0].line, 5u);
    }
  }
}

// The engine's clean-up closes the script before the blocks forget it.
TEST(corScriptDispatchCalls, ACallAfterTheScriptClosedFails) {
  ScriptOfARun run;
  const std::int32_t id = run.calls->FindFunction(u"text");
  run.engine->Close();
  // The id was valid before the close, so the failure comes from the closed script and not from a
  // missed lookup.
  const corScriptCallResult result = run.calls->CallFunction(id, {});
  EXPECT_EQ(result.code, qvcom::E_UNEXPECTED);
  EXPECT_FALSE(result.text.empty());
  EXPECT_EQ(run.calls->FindFunction(u"text"), corScriptCalls::kNoFunction);
}

}  // namespace
