// Times the ASCII reader on a toolpath of many moves: once into a writer that
// keeps nothing (the reader's own cost, as on the streaming road) and once
// into the document writer. Usage: pathinput_bench [moves [reader]], moves at
// most 999990 (the record numbers must fit the 6-digit integer fields);
// "reader" leaves the document writer out.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/foundation/util/utlReportedError.h"
#include "pathinput/testing/CldataText.h"
#include "pathinput/trdCLDATAReaderAscii.h"
#include "pathinput/trdStandardRecordMap.h"
#include "pathinput/trdXMLWriterDOM.h"

namespace {

// Counts what it is given and keeps nothing.
class CountingWriter : public trdXMLWriterBase {
 public:
  long commands = 0;
  long parameters = 0;
  HRESULT StartCommand(std::u16string_view) override { return ++commands, qvcom::S_OK; }
  HRESULT CancelCommand() override { return qvcom::S_OK; }
  HRESULT AddTypedParameter(std::u16string_view, std::u16string_view, int, std::u16string_view) override {
    return ++parameters, qvcom::S_OK;
  }
  HRESULT EndProgram() override { return qvcom::S_OK; }
};

std::string Toolpath(long moves) {
  trdtest::CldataText text;
  text.Record(9000, 9, {trdtest::I(171), trdtest::I(0)});
  text.Record(2000, 1009, {trdtest::F(1200), trdtest::I(315)});
  for (long i = 0; i < moves; ++i) text.Goto({0.001 * i, 25.4 + 0.5 * (i % 100), -1.25});
  return text.Fini().Text();
}

template <class Run>
double Seconds(Run run, const trdInfoOutput& output) {
  const auto start = std::chrono::steady_clock::now();
  try {
    run();
  } catch (const utlReportedError&) {
    std::fprintf(stderr, "reading failed: %s\n", output.LastMsgText().ToUtf8().c_str());
    std::exit(1);
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  const long moves = std::min(argc > 1 ? std::atol(argv[1]) : 999990L, 999990L);
  const std::string file = Toolpath(moves);
  trdRecordMap map;
  trdBuildStandardRecordMap(map);
  trdInfoOutput output;
  trdCLDATAReaderAscii reader(output);
  reader.SetRecordMap(&map);

  CountingWriter counting;
  reader.SetWriter(&counting);
  const double readOnly = Seconds([&] { reader.ReadFile(file); }, output);
  reader.Reset();
  std::printf("%ld moves, %.1f MB of ASCII CLDATA\n", moves, file.size() / 1e6);
  std::printf("reader alone:       %.3f s (%ld commands, %ld parameters)\n", readOnly, counting.commands,
              counting.parameters);

  if (argc > 2 && std::string(argv[2]) == "reader") return 0;
  trdXMLWriterDOM document;
  reader.SetWriter(&document);
  const double withDocument = Seconds([&] { reader.ReadFile(file); }, output);
  std::printf("into a document:    %.3f s\n", withDocument);
  return 0;
}
