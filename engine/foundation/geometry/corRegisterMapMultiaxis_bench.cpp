// The per-move work of the multi-axis update and the workplane transform,
// with the transformer stand-in (identity kinematics, three positions per
// move). Run by hand: build/tests/foundation_multiaxis_bench.
#include <benchmark/benchmark.h>

#include "engine/foundation/geometry/testing/MoveLoop.h"

namespace {

void BM_MultiaxisMove(benchmark::State& state) {
  qvtest::MoveLoop loop;
  double x = 0.0;
  for (auto _ : state) benchmark::DoNotOptimize(loop.Move(x += 0.5));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MultiaxisMove);

}  // namespace

BENCHMARK_MAIN();
