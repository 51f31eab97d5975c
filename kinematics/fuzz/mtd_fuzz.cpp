// Fuzz target: machine-tool definitions given as a listing (the definition's
// text), read into a kinematic chain with the staged templates.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/foundation/geometry/mtkKinematicChain.h"
#include "kinematics/mtkKinematicsReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::optional<std::string> root = std::string(QV_STAGE_DIR "/");
  mtkKinematicChain chain;
  mtkKinematicsReader reader(&chain);
  reader.Load(utlBstring::FromUtf8(std::string(reinterpret_cast<const char*>(data), size)),
              mtkKinematicsReader::kFromListing, root);
  return 0;
}
