// The fed road per move: what the toolpath input costs the engine for each
// command it hands over (begin, three parameters, end, the NC line).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "compat/text/unicode.h"
#include "engine/foundation/geometry/testing/IdentityTrsLink.h"
#include "engine/processing/engineobject/qvlEngineLink.h"
#include "engine/processing/template/corBlockItemParam.h"
#include "engine/processing/template/corBlockItemText.h"

namespace {

void AddMoveBlock(qvlEngineLink& engine) {
  corBlockBase& block = *engine.BlockMap->GetOrCreateBlock(u"LM");
  block.AddItem(utlSmartPtr<corBlockItemBase>(
      new corBlockItemText(engine.MessageLink, &engine.SharedData, {}, corBlockItemFlags{0, -1, 0, 0}, u"\r\nG1")));
  for (const char16_t* id : {u"X", u"Y", u"Z"}) {
    const utlSafePointer<corRegBase> reg = engine.RegisterMap->GetRegister(id);
    corBlockItemNewVal newValue;
    newValue.InfoOutput = engine.MessageLink;
    block.AddItem(utlSmartPtr<corBlockItemBase>(
        new corBlockItemParam(engine.MessageLink, &engine.SharedData, {}, corBlockItemFlags{-1, 2, 0, 0}, reg,
                              &engine.WordFormatMap->GetFormat(reg->GetFormatIndex()), newValue)));
  }
}

void BM_FedMoves(benchmark::State& state) {
  const auto path = std::filesystem::temp_directory_path() / "qv-fed-bench.tap";
  const std::u16string values[] = {u"1.5", u"2.25", u"-3.125", u"4.0"};
  auto engine = qvcom::MakeObject<qvlEngineLink>();
  engine->SetNCFileExplicit(qvcom::Bstr(qvtext::Utf8ToUtf16(path.string())));
  // Every move goes through a transformer; without one the first move fails
  // and the rest cost nothing.
  auto transformer = qvcom::MakeObject<qvtest::IdentityTrsLink>();
  transformer->SetVersion(u"3, 0");
  transformer->EnableCallLog(false);
  qvcom::Variant link(static_cast<qvcom::IDispatch*>(transformer.Get()));
  engine->SetMultiaxisTransformerPtr(&link, nullptr);
  for (auto _ : state) {
    AddMoveBlock(*engine);  // the clean-up after each run drops it
    IQVLEngineProcessing& fed = *engine;
    fed.StartProcessing(u"bench", u"MM", 0);
    for (std::int64_t i = 0; i < state.range(0); ++i) {
      fed.BeginCommand(u"LM");
      fed.AddParam(u"X", values[i & 3]);
      fed.AddParam(u"Y", values[(i + 1) & 3]);
      fed.AddParam(u"Z", values[(i + 2) & 3]);
      fed.EndCommand(u"LM");
    }
    if (fed.EndProcessing() != qvcom::S_OK) {
      qvcom::Bstr text;
      engine->get_LastMsgText(&text);
      static std::string reason;
      reason = "the fed run failed: " + qvtext::Utf16ToUtf8(text.Str());
      state.SkipWithError(reason.c_str());
      break;
    }
    fed.AbortProcessing();  // the clean-up; the file is complete already
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  std::filesystem::remove(path);
}
BENCHMARK(BM_FedMoves)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
