// How fast a command's block turns registers into NC text: a linear move of
// block number, G1, three coordinates and a feed rate, dispatched through
// the block map as the output writer asks for it.
#include <benchmark/benchmark.h>

#include "engine/processing/testing/MoveBlock.h"

namespace {

void RunMoveBlock(benchmark::State& state) {
  qvtest::MoveBlock block;
  int i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(block.Move(++i % 1000).size());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(RunMoveBlock);

}  // namespace

BENCHMARK_MAIN();
