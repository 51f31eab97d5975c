#include "engine/processing/scripting/corScriptHost.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/foundation/util/testing/RecordingLocale.h"
#include "engine/processing/processors/corProcessorBase.h"

namespace {

using qvcom::Variant;

// The engine as the script host sees it: its message output, whose errors
// stay stored as a run leaves them.
class EngineOutput : public corProcessorBase {
 public:
  // Both overrides do nothing, so no handler reacts to an error and the tests can read it
  // afterwards.
  void ResetState() override {}
  void fire_on_error(std::int32_t, const utlBstring&) override {}
};

// "core": Echo(x) gives x back; GetParam(id) knows no register and fails as
// the engine's methods do, with a stored error.
class Core final : public qvcom::DispatchObject<Core, qvcom::IDispatch> {
 public:
  explicit Core(EngineOutput* output) : output_(output) {}
  static const qvcom::DispatchTable<Core>& DispatchMembers() {
    static const qvcom::DispatchTable<Core> table = [] {
      qvcom::DispatchTable<Core> t;
      t.Method(u"Echo", 1, [](Core&, std::span<Variant> args, Variant* r) {
        if (!args.empty()) *r = args[0];
        return qvcom::S_OK;
      });
      // Storing the error before returning a failure is what the host relies on: when the script
      // does not catch it, OnScriptError finds the output already reported and keeps number 90
      // instead of filing a script error 111.
      t.Method(u"GetParam", 2, [](Core& self, std::span<Variant> args, Variant*) {
        qvcom::Bstr id;
        qvcom::ArgString(args, 0, &id);
        self.output_->Error(0, 90, u"Function '%1' refers to parameter '%pr(%2)%' which does not exist.", u"GetParam()",
                            id.c_str());
        return qvcom::E_FAIL;
      });
      t.Method(u"Cleanup", 3, [](Core& self, std::span<Variant>, Variant*) {
        if (self.cleanup) self.cleanup();
        return qvcom::S_OK;
      });
      return t;
    }();
    return table;
  }

  // Empty by default, in which case Cleanup() succeeds without doing anything.
  std::function<void()> cleanup;  // what Cleanup() does: the engine's clean-up

 private:
  EngineOutput* output_;
};

struct HostFixture {
  HostFixture() : host(&output, &shared), core(qvcom::MakeObject<Core>(&output)) { output.SetLocale(locale.Get(), 1); }

  qvcom::HRESULT Create(const char16_t* text, const char16_t* language = u"JScript") {
    return host.CreateScriptEngine(language, text, core.Get());
  }
  // Calls an advanced function as a block does.
  corScriptCallResult CallAdvanced(const char16_t* name) {
    // Read afresh for each call, because a release sets the pointer to null and a new creation
    // puts another object there.
    corScriptCalls* calls = shared.ScriptDispatch.get();
    if (!calls) return {qvcom::E_UNEXPECTED, false, {}};
    return calls->CallFunction(calls->FindFunction(name), {});
  }
  std::u16string Text() const { return output.LastMsgText(); }

  qvcom::ComPtr<qvtest::RecordingLocale> locale = qvcom::MakeObject<qvtest::RecordingLocale>();
  // The output and the shared data are declared before the host because its destructor releases
  // the script through both, and members are destroyed in reverse order.
  EngineOutput output;
  corSharedData shared;
  corScriptHost host;
  qvcom::ComPtr<Core> core;
};

TEST(corScriptHost, CreatesAnEngineOnlyForAScriptOfALanguageThatRuns) {
  const struct {
    const char16_t* language;
    const char16_t* text;
    bool fails;
    bool has_script;
  } cases[] = {
      {u"JScript", u"var a = 1;", false, true},
      {u"jscript", u"var a = 1;", false, true},
      {u"JScript", u"", false, false},
      {u"VBScript", u" \r\n\t", false, false},
      {u"", u"\n", false, false},
      {u"VBScript", u"Dim a", true, false},
      {u"Perl", u"$a = 1;", true, false},
      {u"", u"var a = 1;", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(utlBstring(c.language).ToUtf8() + " / " + utlBstring(c.text).ToUtf8());
    HostFixture f;
    const qvcom::HRESULT hr = f.Create(c.text, c.language);
    EXPECT_EQ(qvcom::Failed(hr), c.fails);
    EXPECT_EQ(f.host.HasScript(), c.has_script);
    // The blocks must see a script exactly when the host has one.
    EXPECT_EQ(f.shared.ScriptDispatch.IsNull(), !c.has_script);
    if (c.fails) {
      // The host files this error with 1 as the first argument, which makes the stored code
      // negative; errors filed with 0 inside a block stay positive.
      EXPECT_EQ(f.output.GetStoredCode(), -34);
      EXPECT_EQ(hr, f.output.GetResultCode());
      EXPECT_NE(f.Text().find(u"Wrong language identifier (" + std::u16string(c.language) + u")"),
                std::u16string::npos);
    } else {
      EXPECT_FALSE(f.output.IsReported());
    }
  }
}

TEST(corScriptHost, CoreMembersAreGlobalNamesAndFunctionsAnswerBlocks) {
  HostFixture f;
  // The global Echo gives the number 0 and core.Echo the string '0'; joined to 'G' they make G00,
  // so both ways of reaching the same object are covered.
  ASSERT_EQ(f.Create(u"function G00() { return 'G' + Echo(0) + core.Echo('0'); }\n"
                     u"function Number() { return 5; }"),
            qvcom::S_OK);
  const corScriptCallResult text = f.CallAdvanced(u"G00");
  EXPECT_EQ(text.code, qvcom::S_OK);
  EXPECT_TRUE(text.isString);
  EXPECT_EQ(text.text, utlBstring(u"G00"));
  EXPECT_FALSE(f.CallAdvanced(u"Number").isString);
  EXPECT_FALSE(f.output.IsReported());
}

TEST(corScriptHost, ASyntaxErrorIsReportedWithItsPlaceAndTheRunGoesOn) {
  HostFixture f;
  // The parse fails, but the error is the script's own and not one of core, so the creation still
  // succeeds and the engine is kept.
  EXPECT_EQ(f.Create(u"var a = 1;\nvar b = ;\n"), qvcom::S_OK);
  EXPECT_TRUE(f.host.HasScript());
  // The category sits above the low eleven bits and the number 111 below them; the sign is
  // negative because no command is open.
  EXPECT_EQ(f.output.GetStoredCode(), -(utlInfoOutput::kScriptError << 11 | 111));
  const std::u16string text = f.Text();
  EXPECT_EQ(text.rfind(u"Script error!\n", 0), 0u) << utlBstring(text).ToUtf8();
  EXPECT_NE(text.find(u"\nScript location: line 2, col 1.\nScript source: var b = ;"), std::u16string::npos)
      << utlBstring(text).ToUtf8();
}

TEST(corScriptHost, AnErrorInsideABlockIsFiledWithoutTheErrorFlagAndWithTheCommands) {
  HostFixture f;
  ASSERT_EQ(f.Create(u"function Tool() {\n  throw new Error('no tool');\n}"), qvcom::S_OK);
  // An open command makes the nesting depth non-zero, so the host files the error with 0 and the
  // message output adds the command line itself.
  f.output.PushCommand(u"TC", 1);
  EXPECT_TRUE(qvcom::Failed(f.CallAdvanced(u"Tool").code));
  EXPECT_EQ(f.output.GetStoredCode(), utlInfoOutput::kScriptError << 11 | 111);
  EXPECT_EQ(f.Text(),
            u"Script error!\nno tool\nCommands: %br(TC)%\nScript location: line 2, col 1.\n"
            u"Script source:   throw new Error('no tool');");
}

TEST(corScriptHost, AnErrorStoredByACoreMethodKeepsItsNumberAndGainsThePlace) {
  HostFixture f;
  ASSERT_EQ(f.Create(u"function Read() {\n  return GetParam('QQ');\n}"), qvcom::S_OK);
  f.output.PushCommand(u"LM", 1);
  EXPECT_TRUE(qvcom::Failed(f.CallAdvanced(u"Read").code));
  // The number is that of GetParam's own error, without the script error category.
  EXPECT_EQ(f.output.GetStoredCode(), 90);
  EXPECT_EQ(f.Text(),
            u"Error!\nFunction 'GetParam()' refers to parameter '%pr(QQ)%' which does not exist.\n"
            u"Commands: %br(LM)%\nScript location: line 2, col 1.\n"
            u"Script source:   return GetParam('QQ');");
}

TEST(corScriptHost, OnlyTheFirstErrorAfterAClearingNamesItsPlace) {
  HostFixture f;
  ASSERT_EQ(f.Create(u"function A() { throw new Error('a'); }\nfunction B() { throw new Error('b'); }"), qvcom::S_OK);
  f.CallAdvanced(u"A");
  f.output.Reset();  // the stored error went out; the mark stays until a clearing
  f.CallAdvanced(u"B");
  // The mark left by A makes the host clear the location instead of setting it, so only the words
  // of B's error remain.
  EXPECT_EQ(f.Text(), u"Script error!\nb");
  f.output.Clear();
  f.CallAdvanced(u"B");
  EXPECT_NE(f.Text().find(u"Script location: line 2, col 1."), std::u16string::npos);
}

TEST(corScriptHost, ReleaseTakesTheScriptFromTheBlocksAndLetsCoreGo) {
  HostFixture f;
  ASSERT_EQ(f.Create(u"function Keep() { return '' + core; }"), qvcom::S_OK);
  // The fixture holds one reference; any above it belong to the script engine, and must be gone
  // after the release.
  EXPECT_GT(f.core->RefCount(), 1u);
  f.host.Release();
  EXPECT_FALSE(f.host.HasScript());
  EXPECT_TRUE(f.shared.ScriptDispatch.IsNull());
  EXPECT_EQ(f.core->RefCount(), 1u);
  // A new run's script replaces the one before.
  ASSERT_EQ(f.Create(u"function F() { return 'x'; }"), qvcom::S_OK);
  ASSERT_EQ(f.Create(u"function F() { return 'y'; }"), qvcom::S_OK);
  EXPECT_EQ(f.CallAdvanced(u"F").text, utlBstring(u"y"));
}

TEST(corScriptHost, ACleanUpAskedForByTheGlobalCodeWaitsForItAndFailsTheCreation) {
  HostFixture f;
  // The release comes while the global code is still on the stack, so the host only closes the
  // engine and notes the request. Once the parse returns, CreateScriptEngine sees the note,
  // releases for real and fails.
  f.core->cleanup = [&] { f.host.Release(); };
  EXPECT_EQ(f.Create(u"Cleanup();\nvar after = 1;"), qvcom::E_FAIL);
  EXPECT_FALSE(f.host.HasScript());
  EXPECT_TRUE(f.shared.ScriptDispatch.IsNull());
  EXPECT_EQ(f.core->RefCount(), 1u);
  f.core->cleanup = nullptr;
  // The real release also cleared the note, so it does not fail this second creation.
  EXPECT_EQ(f.Create(u"function F() { return 'x'; }"), qvcom::S_OK);
  EXPECT_EQ(f.CallAdvanced(u"F").text, utlBstring(u"x"));
}

}  // namespace
