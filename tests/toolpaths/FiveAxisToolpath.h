#pragma once
// A 5-axis toolpath for the example five-axis machine (A tilts, C turns), as
// ASCII CLDATA: multi-axis on, then GOTO records whose tool direction circles
// and tilts (20 ± 10 degrees) while the point runs round a circle.
//
// With `toolpath`, a TOOLPATH directive and the base workplane (28000/1)
// come before the moves; with `workplane` as well, the toolpath's workplane
// record (28000/2), as CAM systems write it. Without that record no
// workplane change comes, and the stream writer holds every command until
// the end of the program.
#include "tests/toolpaths/CldataFiles.h"

class FiveAxisToolpath {
 public:
  struct Shape {
    bool toolpath = true;
    bool workplane = true;
  };

  FiveAxisToolpath(std::FILE* ascii, Shape shape) : files_(ascii, nullptr), shape_(shape) {}

  // Returns the number of moves written.
  long Write(long moves);

 private:
  CldataFiles files_;
  Shape shape_;
};
