// How fast the output writer takes a run of moves to the NC file: three
// coordinates stored per move, its block text appended and flushed.
#include <unistd.h>

#include <cstdlib>
#include <string>

#include <benchmark/benchmark.h>

#include "engine/foundation/registers/corRegisterMap.h"
#include "engine/foundation/registers/corSharedData.h"
#include "engine/processing/messages/corInfoOutput.h"
#include "engine/processing/output/corBlockRunner.h"
#include "engine/processing/output/corOutputWriter.h"

namespace {

// The same move line for every command, as a block map that formats nothing.
class MoveBlocks : public corBlockRunner {
 public:
  void RunBlock(const utlBstring&, utlBstring& text, int, int) override { text = line_; }

 private:
  const utlBstring line_ = u"\r\nN1230 G1 X-12.345 Y103.2 Z0.5 F1200";
};

class QuietOutput : public corInfoOutput {
 public:
  void fire_on_message(std::int32_t, const utlBstring&) override {}
};

void WriteMoves(benchmark::State& state) {
  char folder[] = "/tmp/qv-output-bench-XXXXXX";
  if (!::mkdtemp(folder)) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::string file = std::string(folder) + "/part.tap";
  corSharedData shared;
  QuietOutput info;
  corRegisterMap registers(&shared, &info);
  MoveBlocks blocks;
  corOutputWriter output(&registers, &blocks, &shared, &info);
  output.SetFileName(utlBstring::FromUtf8(file));
  const utlBstring code = u"LM", x = u"X", y = u"Y", z = u"Z";
  const auto moves = state.range(0);
  for (auto _ : state) {
    output.Reset();
    output.SetUnitConversion(corOutputWriter::kInchToMillimetre);
    output.Open();
    for (std::int64_t i = 0; i < moves; ++i) {
      output.SetInputParam(x, u"-0.48602");
      output.SetInputParam(y, u"4.06299");
      output.SetInputParam(z, u"0.01968");
      output.WriteCommand(code);
      output.FlushOutput();
    }
    output.Close();
  }
  state.SetItemsProcessed(state.iterations() * moves);
  ::unlink(file.c_str());
  ::rmdir(folder);
}
BENCHMARK(WriteMoves)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
