// Frames of the example machine at 800 × 600, rendered off-screen through
// the control's own render path: the first frame of a freshly loaded machine
// (meshes read and compiled into display lists) and replayed frames. The
// renderer's threads are its own to choose unless LP_NUM_THREADS is set
// before the program starts (0: rendered on the calling thread). Run by
// hand, from a Release build:
//   build-release/tests/viewport_benchmark
//   LP_NUM_THREADS=0 build-release/tests/viewport_benchmark
#include <stdlib.h>

#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "compat/classes/class_creation.h"
#include "compat/classes/component_library.h"
#include "compat/text/unicode.h"
#include "controls/viewport/examplemachine/ExampleMachineMeshes.h"
#include "controls/viewport/qvlViewportControl.h"
#include "controls/viewport/testing/ExampleMachineFiles.h"

namespace {

qvcom::ComPtr<ImxsTrsLink> LoadedTransformer() {
  qvcom::ComPtr<ImxsTrsLink> link;
  qvcom::CreateInstance(u"qvlMultiaxis.mxsTrsLink2", ImxsTrsLink::iid, link.PutVoid());
  if (!link) return link;
  qvcom::Bstr info;
  if (qvcom::Failed(link->LoadMTDFile(qvcom::Bstr(qvtext::Utf8ToUtf16(qvtest::kExampleMachine.string())), &info)))
    link = nullptr;
  return link;
}

// A control of 800 × 600 on a clock that moves on at every draw, so that no
// draw is skipped.
struct Preview {
  qvcom::ComPtr<qvlViewportControl> control = qvcom::MakeObject<qvlViewportControl>();
  std::int64_t tick = 0;
  explicit Preview(ImxsTrsLink* link) {
    control->View().SetClock([this] { return ++tick; });
    control->View().OnSize(800, 600);
    qvcom::Variant argument(static_cast<qvcom::IDispatch*>(link));
    int result = 0;
    control->SetMultiaxisTransformerPtr(&argument, &result);
  }
  bool Frame() { return control->View().Draw(control->Transformer()) == qvlDrawOutcome::kRendered; }
};

void Triangles(benchmark::State& state) {
  std::size_t triangles = 0;
  for (const ExamplePartMesh& part : ExampleMachineMeshes())
    for (const auto& block : part.mesh.blocks) triangles += block.triangles.size();
  for (auto _ : state) benchmark::DoNotOptimize(triangles);
  state.counters["triangles"] = static_cast<double>(triangles);
}

void FirstFrame(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto link = LoadedTransformer();
    if (!link) {
      state.SkipWithError("the example machine does not load");
      break;
    }
    Preview preview(link.Get());
    state.ResumeTiming();
    if (!preview.Frame()) state.SkipWithError("nothing rendered");
    state.PauseTiming();
    preview.control = nullptr;
    link = nullptr;  // its lists go with it
    state.ResumeTiming();
  }
}

void ReplayedFrame(benchmark::State& state) {
  auto link = LoadedTransformer();
  if (!link) {
    state.SkipWithError("the example machine does not load");
    return;
  }
  Preview preview(link.Get());
  preview.Frame();
  for (auto _ : state)
    if (!preview.Frame()) state.SkipWithError("nothing rendered");
}

}  // namespace

BENCHMARK(Triangles)->Iterations(1);
BENCHMARK(FirstFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(ReplayedFrame)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  // Registration goes to a settings store of the run's own.
  std::string home = (std::filesystem::temp_directory_path() / "qv-viewport-bench-XXXXXX").string();
  if (!::mkdtemp(home.data())) return 1;
  ::setenv("QUORVEL_CONFIG_HOME", home.c_str(), 1);
  const auto registered = qvcom::RegisterComponentLibrary(QV_KINEMATICS_LIBRARY);
  if (registered.status != qvcom::LibraryRegistration::kCalled) return 1;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ignored;
  std::filesystem::remove_all(home, ignored);
  return 0;
}
