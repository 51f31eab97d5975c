// How fast the preload scan walks a program model before a run: a model of
// many moves with a toolpath and a tool change every thousand commands.
#include <string>

#include <benchmark/benchmark.h>

#include "compat/xml/document.h"
#include "engine/processing/preload/corPreloadScan.h"

namespace {

qvxml::Document MovesModel(int moves) {
  std::u16string text = u"<PROGRAM xmlns:dt=\"urn:schemas-microsoft-com:datatypes\"><PS/>";
  for (int i = 0; i < moves; ++i) {
    if (i % 1000 == 0)
      text += u"<TP><TN dt:dt=\"i4\">1</TN><RS dt:dt=\"r8\">2500</RS></TP><LT><TS>T" +
              std::u16string(1, static_cast<char16_t>(u'A' + (i / 1000) % 20)) + u"</TS></LT><MS/>";
    text += u"<LM><X dt:dt=\"r8\">10.25</X><Y dt:dt=\"r8\">-3</Y><Z dt:dt=\"r8\">0.5</Z></LM>";
  }
  text += u"<PE/></PROGRAM>";
  qvxml::Document model;
  model.LoadXml(text);
  return model;
}

void ScanModel(benchmark::State& state) {
  const qvxml::Document model = MovesModel(static_cast<int>(state.range(0)));
  corSharedData shared;
  corPreloadInfoList tools, toolpaths;
  corPreloadScan scan(tools, toolpaths);
  for (auto _ : state) {
    scan.ScanModel(&model, shared);
    benchmark::DoNotOptimize(toolpaths.Count());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(ScanModel)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
