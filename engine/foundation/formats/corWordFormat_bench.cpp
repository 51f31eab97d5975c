// How fast NC words are formatted: the fixed-point road, the general road
// and a register's word, each into a buffer reused from word to word.
#include <benchmark/benchmark.h>

#include "engine/foundation/formats/corWordFormat.h"
#include "engine/foundation/formats/testing/FormatFields.h"
#include "engine/foundation/registers/corRegCoord.h"
#include "engine/foundation/registers/corSharedData.h"

namespace {

// Holds what a format points to. Each benchmark creates it before its format, so it is also
// destroyed after it, and Reset prepares the shared state before a format reads it.
struct Engine {
  Engine() { shared.Reset(); }
  corSharedData shared;
  utlInfoOutput output;
};

void FixedPointRoad(benchmark::State& state) {
  Engine engine;
  corWordFormat format(&engine.shared, &engine.output);
  qvtest::kDefaultFormat.DefineInto(format);
  utlBstring word;
  int status;
  double value = -250.0;
  for (auto _ : state) {
    format.FormatNumber(value, status, 0, word);
    // Keeps the compiler from dropping the formatting, whose result nothing else reads.
    benchmark::DoNotOptimize(word.data());
    value += 0.0137;
  }
}
BENCHMARK(FixedPointRoad);

void GeneralRoad(benchmark::State& state) {
  Engine engine;
  corWordFormat format(&engine.shared, &engine.output);
  // The exponent asks for scientific notation and so for the general road; four decimals alone
  // would still suit the fixed-point one.
  qvtest::FormatFields{.trailZeros = 1, .exponent = 3, .decSep = 1, .mDecPlaces = 4}.DefineInto(format);
  utlBstring word;
  int status;
  double value = 1.5e-3;
  for (auto _ : state) {
    format.FormatNumber(value, status, 0, word);
    benchmark::DoNotOptimize(word.data());
    value *= 1.0001;
  }
}
BENCHMARK(GeneralRoad);

void CoordinateWord(benchmark::State& state) {
  Engine engine;
  corWordFormat format(&engine.shared, &engine.output);
  qvtest::kDefaultFormat.DefineInto(format);
  corRegCoord x(u"X", 1, &engine.shared, &engine.output);
  const utlSafePointer<corRegBase> reg(&x);
  utlBstring word;
  double value = 0.0;
  for (auto _ : state) {
    // Setting the register is timed together with the formatting. Steps of 0.25 are exact in
    // binary and fit three decimals, so no word needs rounding.
    x.SetReal(value, 3, 0);
    format.FormatRegister(reg, 0, word);
    benchmark::DoNotOptimize(word.data());
    value += 0.25;
  }
}
BENCHMARK(CoordinateWord);

}  // namespace

BENCHMARK_MAIN();
