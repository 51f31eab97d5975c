// Calls of script functions by the host, as the blocks make them for every
// command of a long program.
#include <benchmark/benchmark.h>

#include "compat/script/script_engine.h"

namespace {

using namespace qvcom;

class NoErrors final : public qvscript::ScriptSite {
 public:
  void OnScriptError(const qvscript::ScriptError&) override { std::abort(); }
};

// Gives its argument back: the stand-in for an engine method.
class Core final : public DispatchObject<Core, IDispatch> {
 public:
  static const DispatchTable<Core>& DispatchMembers() {
    static const DispatchTable<Core> table = [] {
      DispatchTable<Core> t;
      t.Method(u"GetParam", 1, [](Core&, std::span<Variant> args, Variant* r) {
        *r = args.empty() ? Variant() : args[0];
        return S_OK;
      });
      return t;
    }();
    return table;
  }
};

void Call(benchmark::State& state, const char16_t* script) {
  NoErrors site;
  auto engine = qvscript::ScriptEngine::Create(u"JScript", &site);
  auto core = MakeObject<Core>();
  engine->AddNamedItem(u"core", qvscript::kItemIsVisible | qvscript::kItemGlobalMembers, core.Get());
  engine->ParseScriptText(script);
  auto global = engine->GetScriptDispatch();
  DISPID id = 0;
  global->GetIDOfName(u"f", &id);
  Variant args[3] = {Variant(std::int32_t(12)), Variant(2.5), Variant(u"X")};
  Variant result;
  for (auto _ : state) {
    global->Invoke(id, DISPATCH_METHOD, args, &result, nullptr);
    benchmark::DoNotOptimize(result);
  }
  state.SetItemsProcessed(state.iterations());
}

// A small function of three arguments.
void BM_ScriptFunctionOfThreeArguments(benchmark::State& state) {
  Call(state, u"function f(a, b, c) { return c + (a * b); }");
}
BENCHMARK(BM_ScriptFunctionOfThreeArguments)->Iterations(1000000)->Unit(benchmark::kMicrosecond);

// An advanced function that asks the host for three values.
void BM_ScriptFunctionCallingTheHost(benchmark::State& state) {
  Call(state, u"function f(a, b, c) { return GetParam(c) + core.GetParam(a) * GetParam(b); }");
}
BENCHMARK(BM_ScriptFunctionCallingTheHost)->Iterations(1000000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
