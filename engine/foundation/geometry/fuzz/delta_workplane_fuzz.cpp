// Fuzz target: delta-workplane files. The first byte picks the reader (even:
// MAT text, odd: XMAT document); the rest is the file, read from disk as
// the programs read it.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "compat/testing/fuzz_scratch.h"
#include "engine/foundation/geometry/corDeltaWorkplaneReader.h"
#include "engine/foundation/util/utlReportedError.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::filesystem::path file = qvfuzz::ScratchFolder() / (data[0] % 2 ? "delta.xmat" : "delta.mat");
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data + 1), static_cast<long>(size - 1));
  utlInfoOutput output;
  corDeltaWorkplaneReader reader(&output);
  matMatrix3D axes;
  matVector3D origin;
  int mode = 0;
  try {
    reader.ReadFile(utlBstring::FromUtf8(file.string()), axes, origin, mode);
  } catch (const utlReportedError&) {
  }
  return 0;
}
