// The transformer's per-move work: joint values into tool positions, the
// angle equation in doubles and in the precise path, and whole 3-axis and
// 5-axis positions through the transformer object as the engine makes them; and
// the reading of a large machine-part mesh.
#include <cmath>

#include <benchmark/benchmark.h>

#include "engine/foundation/geometry/testing/SampleMachines.h"
#include "kinematics/matTrigEquationSolver.h"
#include "kinematics/mtkKbfReader.h"
#include "kinematics/mxsTrsLink.h"
#include "kinematics/testing/KbfWriter.h"
#include "kinematics/testing/ThreeAxisMachine.h"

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

// One position of a 3-axis program as the engine makes it: feed, tool
// compensation, the aim, and the positions handed out (one).
void ThreeAxisPositions(benchmark::State& state) {
  auto link = qvcom::MakeObject<mxsTrsLink>();
  mtkKinematicChain* chain = nullptr;
  link->GetKinematicChain(&chain);
  qvtest::BuildThreeAxisMachine(*chain);
  link->ResetMachineCoordinates(nullptr);
  link->SetFeedrateMode(2, 1.0, nullptr);
  link->SetFeedrateLimits(0, 5000, 5000, nullptr);
  mtkMachineCoordSet coords;
  double outputPoint[3], toolVector[3], feed = 0;
  const double up[3] = {0, 0, 1};
  std::int64_t move = 0;
  for (auto _ : state) {
    const double point[3] = {0.001 * static_cast<double>(move % 100000), 10.0, static_cast<double>(move % 7)};
    int result = 0, isSet = 0, got = 1;
    link->SetDefaultFeedrate(1, 100.0, &result);
    link->SetGeometryCompensation(3, 25.0, &result);
    link->SetPosition(point, up, 0, &isSet);
    while (got) link->GoToNextLinearizedPosition(&coords, outputPoint, toolVector, &feed, &got);
    benchmark::DoNotOptimize(coords);
    ++move;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(ThreeAxisPositions)->Iterations(1000000);

// One position of a 5-axis program on a table-table machine, the tool
// swinging and turning from move to move, without linearisation.
void FiveAxisPositions(benchmark::State& state) {
  auto link = qvcom::MakeObject<mxsTrsLink>();
  mtkKinematicChain* chain = nullptr;
  link->GetKinematicChain(&chain);
  qvtest::BuildTableTableAC(*chain);
  chain->Update();
  chain->SetupInitialPosition();
  link->ResetMachineCoordinates(nullptr);
  link->SetFeedrateMode(2, 1.0, nullptr);
  link->SetFeedrateLimits(0, 5000, 5000, nullptr);
  mtkMachineCoordSet coords;
  double outputPoint[3], toolVector[3], feed = 0;
  std::int64_t move = 0;
  for (auto _ : state) {
    const double tilt = 0.2 + 0.5 * static_cast<double>(move % 13) / 12.0;
    const double turn = 0.03 * static_cast<double>(move % 37);
    const double point[3] = {0.001 * static_cast<double>(move % 100000), 10.0, static_cast<double>(move % 7)};
    const double vector[3] = {std::sin(tilt) * std::sin(turn), std::sin(tilt) * std::cos(turn), std::cos(tilt)};
    int result = 0, isSet = 0, got = 1;
    link->SetDefaultFeedrate(1, 100.0, &result);
    link->SetGeometryCompensation(3, 25.0, &result);
    link->SetPosition(point, vector, 1, &isSet);
    while (got) link->GoToNextLinearizedPosition(&coords, outputPoint, toolVector, &feed, &got);
    benchmark::DoNotOptimize(coords);
    ++move;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(FiveAxisPositions)->Iterations(200000);

// A block of 200 000 vertices with normals and as many triangles, in the
// file's byte order (argument 0) or the other one (argument 1).
void ReadMesh(benchmark::State& state) {
  qvtest::KbfFile file;
  file.bigEndian = state.range(0) != 0;
  qvtest::KbfBlock block;
  constexpr std::uint32_t kVertices = 200000;
  for (std::uint32_t i = 0; i < kVertices; ++i) {
    block.points.emplace_back(i * 0.5, -1.0 * i, 3.0);
    block.normals.emplace_back(0.0, 0.0, 1.0);
    block.triangles.push_back({i, (i + 1) % kVertices, (i + 2) % kVertices});
  }
  file.blocks.push_back(block);
  const std::string bytes = file.Bytes();
  mtkMeshFile model;
  for (auto _ : state) benchmark::DoNotOptimize(ParseKbfData(model, bytes));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(ReadMesh)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
