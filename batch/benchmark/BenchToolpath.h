#pragma once
// Writes a milling toolpath of a given number of moves as ASCII and binary
// CLDATA files at once: the tool change before the TOOLPATH directive, the
// toolpath's workplane record, then blocks of 100 moves (a feed rate, 97
// linear moves, a quarter arc, a two-hole pecking cycle). The ASCII file
// declares 8-digit integers so that a million records keep their numbers.
#include <cstdio>
#include <string>
#include <vector>

#include "pathinput/testing/CldataBinary.h"

class BenchToolpath {
 public:
  // Moves are rounded up to whole blocks of 100.
  static constexpr long kMovesPerBlock = 100;

  BenchToolpath(std::FILE* ascii, std::FILE* binary) : ascii_(ascii), binary_(binary) {}

  // Returns the number of moves written.
  long Write(long moves);

 private:
  void Record(int recordClass, int code, const std::vector<trdtest::Word>& words);
  void Goto(std::initializer_list<double> values);
  void Header();
  void Block(long index);
  void Fini();

  std::FILE* ascii_;
  std::FILE* binary_;
  long sequence_ = 0;
  double x_ = 0.0;
  double y_ = 0.0;
  std::string line_;  // one ASCII record, reused
};
