// Single steps of the project tree's model on a large session: 10,000
// CLDATA files with an NC file each, added through AddItem. Run by hand.
#include <benchmark/benchmark.h>

#include "controls/projectview/ProjectTreeModel.h"

namespace {

class QuietOutput final : public utlInfoOutput {
 public:
  void fire_on_error(std::int32_t, const utlBstring&) override {}
};

constexpr int kFiles = 10000;

utlBstring Name(int i, const char16_t* ext) { return u"/jobs/part" + utlBstring::FromInt(i) + ext; }

struct Session {
  QuietOutput output;
  int events = 0;
  ProjectTreeModel model{output, [this](qvcom::DISPID, std::vector<qvcom::Variant>) { ++events; }};
  Session() {
    model.LinkLocale(nullptr, 0);
    for (int i = 0; i < kFiles; ++i) {
      model.AddItem(u"", Name(i, u".cut"), 5, u"");
      model.AddItem(Name(i, u".cut"), Name(i, u".tap"), 6, u"/jobs/m.qvopt");
    }
  }
};

Session& Shared() {
  static Session session;
  return session;
}

void BM_AddOneMoreFile(benchmark::State& state) {
  Session& s = Shared();
  int n = kFiles;
  for (auto _ : state) {
    s.model.AddItem(u"", Name(n, u".cut"), 5, u"");
    state.PauseTiming();
    s.model.KillItem(Name(n, u".cut"));
    state.ResumeTiming();
  }
}
BENCHMARK(BM_AddOneMoreFile);

void BM_PlainSelectionChange(benchmark::State& state) {
  Session& s = Shared();
  const ProjectItemHandle a = s.model.FindItemByLabelEnd(u"part10.cut"), b = s.model.FindItemByLabelEnd(u"part20.cut");
  bool flip = false;
  for (auto _ : state) s.model.SelectItem((flip = !flip) ? a : b);
}
BENCHMARK(BM_PlainSelectionChange);

void BM_ShiftSelectionChange(benchmark::State& state) {
  Session& s = Shared();
  const ProjectItemHandle a = s.model.FindItemByLabelEnd(u"part10.cut"), b = s.model.FindItemByLabelEnd(u"part20.cut");
  bool flip = false;
  for (auto _ : state) s.model.SelectItem((flip = !flip) ? a : b, {.shift = true});
}
BENCHMARK(BM_ShiftSelectionChange);

void BM_DeleteText(benchmark::State& state) {
  Session& s = Shared();
  s.model.SelectItem(s.model.FindItemByLabelEnd(u"part10.tap"));
  s.model.SelectItem(s.model.FindItemByLabelEnd(u"part11.tap"), {.shift = true});
  for (auto _ : state) benchmark::DoNotOptimize(s.model.JoinedSelection());
}
BENCHMARK(BM_DeleteText);

void BM_GetItemNameAll(benchmark::State& state) {
  Session& s = Shared();
  for (auto _ : state) benchmark::DoNotOptimize(s.model.GetItemName(true));
}
BENCHMARK(BM_GetItemNameAll);

void BM_KillRoot(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto s = std::make_unique<Session>();
    state.ResumeTiming();
    s->model.KillItem(u"ROOT");
    state.PauseTiming();
    s.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_KillRoot)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_FillTheSession(benchmark::State& state) {
  for (auto _ : state) {
    Session s;
    benchmark::DoNotOptimize(s.events);
  }
}
BENCHMARK(BM_FillTheSession)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
