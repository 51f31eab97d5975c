// Fuzz target: kbf mesh files, parsed from their bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "kinematics/mtkKbfReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  mtkMeshFile model;
  ParseKbfData(model, std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
