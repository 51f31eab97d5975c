// Fuzz target: the machine option file, read into the engine as the
// programs hand it over (a parsed document). One engine serves every input:
// reading an option file resets it first.
#include <cstddef>
#include <cstdint>

#include "engine/processing/engineobject/testing/FuzzEngine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qvfuzz::FuzzEngine::Shared().SetOptionFile(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
