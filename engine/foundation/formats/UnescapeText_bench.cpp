// How fast the escapes of NC lines resolve: the output writer runs every
// command's text through them.
#include <benchmark/benchmark.h>

#include "engine/foundation/formats/UnescapeText.h"

namespace {

void Escapes(benchmark::State& state, const char16_t* line) {
  const utlBstring source(line);
  utlBstring text;
  for (auto _ : state) {
    text = source;
    benchmark::DoNotOptimize(UnescapeText(text).data());
  }
}
BENCHMARK_CAPTURE(Escapes, NoEscape, u"\r\nN120 G1 X12.345 Y-3.5 Z0.25 F1200.");
BENCHMARK_CAPTURE(Escapes, SomeEscapes, u"\r\nN120 G1 X12.345\\tY-3.5\\tZ0.25 (\\x41\\\\B)\\n");

}  // namespace

BENCHMARK_MAIN();
