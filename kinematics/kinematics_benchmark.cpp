// The transformer's per-move work: joint values into tool positions, and
// the angle equation in doubles and in the precise path.
#include <benchmark/benchmark.h>

#include "engine/foundation/geometry/testing/SampleMachines.h"
#include "kinematics/matTrigEquationSolver.h"

namespace {

void ForwardKinematics(benchmark::State& state) {
  mtkKinematicChain chain;
  qvtest::BuildTableTableAC(chain);
  chain.Update();
  mtkInternalCoordSet a, b;
  chain.GetCoordinates(a, mtkKinematicChain::kAllAxes, 1);
  b = a;
  for (int i = 0; i < mtkInternalCoordSet::kSize; ++i) b[i].SetValue(b[i].value + 0.25);
  mtkSpacePosition position = mtkSpacePosition::Neutral();
  bool flip = false;
  for (auto _ : state) {
    chain.SetCoordinates((flip = !flip) ? a : b, mtkKinematicChain::kAllAxes);
    chain.GetToolPosition(position);
    benchmark::DoNotOptimize(position);
  }
}
BENCHMARK(ForwardKinematics);

void MachineXYZWithFrames(benchmark::State& state) {
  mtkKinematicChain chain;
  qvtest::BuildHeadHeadBC(chain);
  chain.Update();
  double x = 0;
  for (auto _ : state) {
    chain.SetAxisValue(u"X", x += 0.001);
    benchmark::DoNotOptimize(chain.GetMachineXYZ());
  }
}
BENCHMARK(MachineXYZWithFrames);

void SolveInDoubles(benchmark::State& state) {
  const matTrigEquationSolver solver;
  double x1, y1, x2, y2;
  for (auto _ : state) benchmark::DoNotOptimize(solver.Solve(0.6, 0.8, 0.5, 1.0, x1, y1, x2, y2));
}
BENCHMARK(SolveInDoubles);

void SolvePrecisely(benchmark::State& state) {
  const matTrigEquationSolver solver;
  double x1, y1, x2, y2;
  for (auto _ : state) benchmark::DoNotOptimize(solver.Solve(0.0005, 0, 0.00025, 1.0, x1, y1, x2, y2));
}
BENCHMARK(SolvePrecisely);

}  // namespace

BENCHMARK_MAIN();
