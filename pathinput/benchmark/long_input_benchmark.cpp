// Inputs that cost without end: a valid CLDATA start followed by zero bytes
// (a sparse file takes a few kilobytes on disk whatever its length), read
// through the window as qvlBatch reads a file. The reading must fail in a
// time that does not grow with the zeros: compare the times of the lengths
// (their ratio to the shortest is the measure, not the times themselves).
// Run build/tests/pathinput_long_input_benchmark (a Release build to measure);
// the files go to $TMPDIR.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "compat/file/windowed_file.h"
#include "engine/foundation/util/utlReportedError.h"
#include "pathinput/testing/RecordingEngine.h"
#include "pathinput/testing/StreamToolpath.h"
#include "pathinput/trdCLDATAReaderAscii.h"
#include "pathinput/trdCLDATAReaderBin.h"
#include "pathinput/trdStandardRecordMap.h"
#include "pathinput/trdStreamWriter.h"

namespace {

namespace fs = std::filesystem;

// The start of a program, then `zeros` bytes of nothing.
fs::path SparseInput(bool binary, std::int64_t zeros) {
  const char* folder = std::getenv("TMPDIR");
  const fs::path file =
      fs::path(folder ? folder : "/tmp") /
      ("qv_long_input_" + std::to_string(::getpid()) + (binary ? "_bin_" : "_ascii_") + std::to_string(zeros) + ".cut");
  const trdtest::CldataProgram program = trdtest::MovesToolpath(1000);
  const std::string& start = binary ? program.Binary() : program.Ascii();
  std::ofstream(file, std::ios::binary) << start;
  fs::resize_file(file, start.size() + static_cast<std::uintmax_t>(zeros));
  return file;
}

template <class Reader>
void ReadZeros(benchmark::State& state) {
  const std::int64_t zeros = state.range(0) << 20;
  const fs::path file = SparseInput(std::is_same_v<Reader, trdCLDATAReaderBin>, zeros);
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
    qvfile::WindowedFile input;
    input.Open(file);
    reader.SetInput(&input);
    writer.Reset();
    try {
      reader.ReadFile(input.Bytes());
    } catch (const utlReportedError&) {
    }
    reader.Reset();
  }
  fs::remove(file);
}

void BM_AsciiStartThenZeros(benchmark::State& state) { ReadZeros<trdCLDATAReaderAscii>(state); }
void BM_BinaryStartThenZeros(benchmark::State& state) { ReadZeros<trdCLDATAReaderBin>(state); }

// Mebibytes of zeros after the start.
BENCHMARK(BM_AsciiStartThenZeros)->Unit(benchmark::kMillisecond)->Arg(64)->Arg(512)->Arg(4096)->Iterations(3);
BENCHMARK(BM_BinaryStartThenZeros)->Unit(benchmark::kMillisecond)->Arg(64)->Arg(512)->Arg(4096)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
