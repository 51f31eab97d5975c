#pragma once
// Test helpers: a site that records script errors, a host object with the
// kinds of members scripts meet, and an engine with both set up.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "compat/object/errorinfo.h"
#include "compat/script/script_engine.h"
#include "compat/text/unicode.h"

namespace qvscript::testing {

using qvcom::Variant;

class RecordingSite final : public ScriptSite {
 public:
  void OnScriptError(const ScriptError& error) override { errors.push_back(error); }
  std::vector<ScriptError> errors;
};

// Members: Echo(x) gives x back; TypeOf(x) gives the type x arrived as;
// Fail(text) fails with `text` as its description; FailBare() fails with
// DISP_E_TYPEMISMATCH and no description; Value (read and write); Version
// (read only); Self (the object itself); Keep(x) keeps x; CallKept(args...)
// calls what Keep kept with the arguments.
class Probe final : public qvcom::DispatchObject<Probe, qvcom::IDispatch> {
 public:
  static const qvcom::DispatchTable<Probe>& DispatchMembers() {
    using Args = std::span<Variant>;
    static const qvcom::DispatchTable<Probe> table = [] {
      qvcom::DispatchTable<Probe> t;
      t.Method(u"Echo", 1, [](Probe& self, Args args, Variant* r) {
        ++self.echo_calls;
        if (!args.empty()) *r = args[0];
        return qvcom::S_OK;
      });
      t.Method(u"TypeOf", 2, [](Probe&, Args args, Variant* r) {
        *r = Variant(static_cast<std::int32_t>(args.empty() ? -1 : args[0].Type()));
        return qvcom::S_OK;
      });
      t.Method(u"Fail", 3, [](Probe&, Args args, Variant*) {
        qvcom::ErrorInfo info;
        qvcom::ArgString(args, 0, &info.description);
        qvcom::SetErrorInfo(info);
        return qvcom::E_FAIL;
      });
      t.Method(u"FailBare", 4, [](Probe&, Args, Variant*) { return qvcom::DISP_E_TYPEMISMATCH; });
      t.Get(u"Value", 5, [](Probe& self, Args, Variant* r) { return *r = self.value, qvcom::S_OK; });
      t.Put(u"Value", 5, [](Probe& self, Args args, Variant*) { return self.value = args.back(), qvcom::S_OK; });
      t.Get(u"Version", 6, [](Probe&, Args, Variant* r) { return *r = Variant(u"3, 0"), qvcom::S_OK; });
      t.Get(u"Self", 7, [](Probe& self, Args, Variant* r) {
        return *r = Variant(static_cast<qvcom::IDispatch*>(&self)), qvcom::S_OK;
      });
      t.Method(u"Keep", 8, [](Probe& self, Args args, Variant*) {
        if (args.empty()) return qvcom::DISP_E_BADPARAMCOUNT;
        self.kept = args[0];
        return qvcom::S_OK;
      });
      t.Method(u"CallKept", 9, [](Probe& self, Args args, Variant* r) {
        if (!self.kept.DispatchValue()) return qvcom::E_INVALIDARG;
        qvcom::ExcepInfo excep;
        const qvcom::HRESULT hr =
            self.kept.DispatchValue()->Invoke(qvcom::DISPID_VALUE, qvcom::DISPATCH_METHOD, args, r, &excep);
        if (qvcom::Failed(hr)) {
          qvcom::ErrorInfo info;
          info.description = excep.description;
          qvcom::SetErrorInfo(info);
        }
        return hr;
      });
      return t;
    }();
    return table;
  }

  int echo_calls = 0;
  Variant value;
  Variant kept;
};

// An engine for "JScript" with a recording site.
struct ScriptFixture {
  ScriptFixture() {
    qvcom::HRESULT hr = qvcom::E_FAIL;
    engine = ScriptEngine::Create(u"JScript", &site, &hr);
    EXPECT_EQ(hr, qvcom::S_OK);
  }
  // Runs global code; the test fails when the script reports an error.
  void Run(std::u16string_view text) {
    const std::size_t before = site.errors.size();
    EXPECT_EQ(engine->ParseScriptText(text), qvcom::S_OK) << qvtext::Utf16ToUtf8(text);
    if (site.errors.size() > before) ADD_FAILURE() << site.errors.back().description.ToUtf8();
  }
  // The value of the global `name` after running `text` as global code.
  Variant Eval(std::u16string_view text, std::u16string_view name = u"result") {
    Run(text);
    Variant value;
    EXPECT_EQ(qvcom::GetProperty(engine->GetScriptDispatch().Get(), name, &value), qvcom::S_OK);
    return value;
  }
  std::string EvalText(std::u16string_view text) { return Eval(text).ToBstr().ToUtf8(); }

  RecordingSite site;
  std::unique_ptr<ScriptEngine> engine;
};

}  // namespace qvscript::testing
