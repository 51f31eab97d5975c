// Fuzz target: the ASCII CLDATA reader.
#include "pathinput/fuzz/cldata_fuzz_run.h"
#include "pathinput/trdCLDATAReaderAscii.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ReadCldataForFuzzing<trdCLDATAReaderAscii>(data, size);
  return 0;
}
