#pragma once
// A 3-axis milling toolpath of a given number of moves, as ASCII and binary
// CLDATA at once: the tool change before the TOOLPATH directive, the
// toolpath's workplane record, then blocks of 100 moves (a feed rate, 97
// linear moves, a quarter arc, a two-hole pecking cycle).
#include "tests/toolpaths/CldataFiles.h"

class MixedToolpath {
 public:
  // Moves are rounded up to whole blocks of 100.
  static constexpr long kMovesPerBlock = 100;

  // `binary` may be null: ASCII only.
  MixedToolpath(std::FILE* ascii, std::FILE* binary) : files_(ascii, binary) {}

  // Returns the number of moves written.
  long Write(long moves);

 private:
  void Header();
  void Block(long index);

  CldataFiles files_;
  double x_ = 0.0;
  double y_ = 0.0;
};
