// How fast the engine writes an arc it linearises: a half circle of 1000
// chord points, each an NC block of block number, G1 and two coordinates.
#include <benchmark/benchmark.h>

#include "engine/processing/testing/ArcBlocks.h"

namespace {

void LinearisedArc(benchmark::State& state) {
  qvtest::ArcEngine e;
  e.transformer->EnableCallLog(false);
  e.shared.ArcState = corArcState::kEngineLinearizes;
  e.Set(u"AT", 0.0001);
  e.MachineBlockEngine::Block(u"LC", {e.BlockNumber(), e.Text(u"G1"), e.Param(u"X"), e.Param(u"Y")});
  utlBstring out;
  out.reserve(64 * 1024);
  for (auto _ : state) {
    e.Arc(0, 180);
    out.clear();
    e.blocks.RunBlock(u"EC", out, 0, 1);
    benchmark::DoNotOptimize(out.size());
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(LinearisedArc);

}  // namespace
