// The streaming road: a toolpath of single-point moves read and streamed
// into an engine that takes every call and keeps nothing, binary and ASCII.
// Run build/tests/pathinput_stream_benchmark (a Release build to measure).
#include <benchmark/benchmark.h>

#include "pathinput/testing/RecordingEngine.h"
#include "pathinput/testing/StreamToolpath.h"
#include "pathinput/trdCLDATAReaderAscii.h"
#include "pathinput/trdCLDATAReaderBin.h"
#include "pathinput/trdStandardRecordMap.h"
#include "pathinput/trdStreamWriter.h"

namespace {

// ASCII record numbers have six digits.
constexpr long kAsciiMoves = 999990;
constexpr long kBinaryMoves = 1000000;

template <class Reader>
void StreamMoves(benchmark::State& state, const std::string& file, long moves) {
  trdRecordMap map;
  trdBuildStandardRecordMap(map);
  trdInfoOutput output;
  Reader reader(output);
  reader.SetRecordMap(&map);
  const auto engine = qvcom::MakeObject<trdtest::NullEngine>();
  trdStreamWriter writer;
  writer.SetEngine(engine.Get());
  reader.SetWriter(&writer);
  for (auto _ : state) {
    writer.Reset();
    reader.ReadFile(file);
    reader.Reset();
  }
  state.SetItemsProcessed(state.iterations() * moves);
  state.counters["engine calls"] = static_cast<double>(engine->calls) / static_cast<double>(state.iterations());
}

void BM_StreamBinary(benchmark::State& state) {
  static const std::string file = trdtest::MovesToolpath(kBinaryMoves).Binary();
  StreamMoves<trdCLDATAReaderBin>(state, file, kBinaryMoves);
}

void BM_StreamAscii(benchmark::State& state) {
  static const std::string file = trdtest::MovesToolpath(kAsciiMoves).Ascii();
  StreamMoves<trdCLDATAReaderAscii>(state, file, kAsciiMoves);
}

BENCHMARK(BM_StreamBinary)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_StreamAscii)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
