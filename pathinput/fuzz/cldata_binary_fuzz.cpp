// Fuzz target: the binary CLDATA reader.
#include "pathinput/fuzz/cldata_fuzz_run.h"
#include "pathinput/trdCLDATAReaderBin.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ReadCldataForFuzzing<trdCLDATAReaderBin>(data, size);
  return 0;
}
