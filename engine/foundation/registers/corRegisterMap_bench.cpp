// How fast registers are found by id, as the processors find the register of
// every command parameter, and how long the engine's reset of the map takes.
#include <benchmark/benchmark.h>

#include "engine/foundation/registers/corRegisterMap.h"
#include "engine/foundation/registers/corSharedData.h"

namespace {

// The parameters of a multi-axis move and of a few other commands, with a
// user parameter that the option file added.
const utlBstring kIds[] = {u"X", u"Y", u"Z", u"IT", u"JT", u"KT", u"F", u"MM", u"TN", u"SP", u"DEPTH_OF_CUT", u"XF"};

void LookupById(benchmark::State& state) {
  corSharedData shared;
  shared.Reset();
  utlInfoOutput output;
  corRegisterMap map(&shared, &output);
  map.GetRegister(u"DEPTH_OF_CUT");
  std::size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(map.GetRegister(kIds[next]).get());
    next = next + 1 == std::size(kIds) ? 0 : next + 1;
  }
}
BENCHMARK(LookupById);

void ResetToBuiltIns(benchmark::State& state) {
  corSharedData shared;
  shared.Reset();
  utlInfoOutput output;
  corRegisterMap map(&shared, &output);
  for (auto _ : state) map.Reset();
}
BENCHMARK(ResetToBuiltIns);

}  // namespace

BENCHMARK_MAIN();
