#pragma once
// Writes one toolpath as ASCII CLDATA (integers 8 digits wide, so that a
// million records keep their numbers) and, when a second file is given, as
// binary CLDATA at once, record by record.
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "pathinput/testing/CldataBinary.h"

class CldataFiles {
 public:
  // `binary` may be null: ASCII only.
  CldataFiles(std::FILE* ascii, std::FILE* binary) : ascii_(ascii), binary_(binary) {}

  // The declaration (ASCII) or the leading 'K' (binary).
  void Start();
  void Record(int recordClass, int code, const std::vector<trdtest::Word>& words);
  // A GOTO with its values.
  void Goto(std::initializer_list<double> values);
  // The identity workplane of the records 28000/1 and 28000/2.
  static std::vector<trdtest::Word> IdentityWorkplane();
  void Fini();

 private:
  std::FILE* ascii_;
  std::FILE* binary_;
  long sequence_ = 0;
  std::string line_;  // one ASCII record, reused
};
