// How fast the document walk takes a program model of moves to the NC file:
// three coordinates stored per move, the block run and its text written.
#include <unistd.h>

#include <string>

#include <benchmark/benchmark.h>

#include "compat/xml/document_object.h"
#include "engine/processing/processors/corDocumentProcessor.h"
#include "engine/processing/template/corBlockItemText.h"

namespace {

// The message, progress and completion events do nothing here, so the measured run holds no
// reporting work beyond the calls themselves.
class QuietEngine : public corDocumentProcessor {
 public:
  QuietEngine() { ResetState(); }
  void fire_on_message(std::int32_t, const utlBstring&) override {}
  void fire_on_progress(std::uint32_t, std::uint32_t) override {}
  void fire_on_completed(std::uint32_t, std::uint32_t, std::uint32_t) override {}
};

// Every move carries the same three coordinates, so the cost per move stays even. With moves = 2
// the program holds six commands: PS, TP, MS, two LM and PE.
qvxml::Document MoveProgram(std::int64_t moves) {
  std::u16string xml = u"<PROGRAM name='bench' units='INCH'><PS/><TP/><MS/>";
  for (std::int64_t i = 0; i < moves; ++i) xml += u"<LM><X>-0.48602</X><Y>4.06299</Y><Z>0.01968</Z></LM>";
  xml += u"<PE/></PROGRAM>";
  qvxml::Document document;
  document.LoadXml(xml);
  return document;
}

void WalkMoves(benchmark::State& state) {
  char folder[] = "/tmp/qv-walk-bench-XXXXXX";
  if (!::mkdtemp(folder)) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::string file = std::string(folder) + "/part.tap";
  const auto moves = state.range(0);
  // Built once before the loop: parsing is not measured, and all iterations walk the same
  // document.
  const auto holder = qvxml::MakeDocumentObject(MoveProgram(moves));
  const qvcom::Variant model(static_cast<qvcom::IUnknown*>(holder.Get()));
  for (auto _ : state) {
    state.PauseTiming();
    // A fresh engine for each iteration, set up while the clock is paused. It is destroyed at the
    // end of the loop body, after timing has resumed, so its teardown counts.
    QuietEngine engine;
    engine.BlockMap->GetOrCreateBlock(u"LM")->AddItem(utlSmartPtr<corBlockItemBase>(new corBlockItemText(
        &engine, &engine.SharedData, {}, corBlockItemFlags{0, -1, 0, 0}, u"\r\nN1230 G1 X-12.345 Y103.2 Z0.5")));
    engine.OutputController->SetFileName(utlBstring::FromUtf8(file));
    state.ResumeTiming();
    engine.Run(model);
  }
  // Only the moves count as items, not the four commands around them.
  state.SetItemsProcessed(state.iterations() * moves);
  ::unlink(file.c_str());
  ::rmdir(folder);
}
BENCHMARK(WalkMoves)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
