// Writes the example machine's meshes into the folder given.
#include <cstdio>
#include <filesystem>

#include "controls/viewport/examplemachine/ExampleMachineMeshes.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  const std::filesystem::path folder(argv[1]);
  std::error_code error;
  // With an error_code a failure does not throw here; a folder that could not be made shows up
  // below as a missing first file, and the program ends with 1.
  std::filesystem::create_directories(folder, error);
  for (const ExamplePartMesh& part : ExampleMachineMeshes()) {
    part.mesh.Write(folder / part.file);
    if (!std::filesystem::exists(folder / part.file)) {
      std::fprintf(stderr, "cannot write %s\n", (folder / part.file).c_str());
      return 1;
    }
  }
  return 0;
}
