#pragma once
// Test helper: writes small ASCII CLDATA files with the declaration
// ";I6A8F29;" (integers 6 wide, texts 8, reals with 9 mantissa and 2
// exponent digits). Every word given to Record counts as one data word.
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "compat/text/numbers.h"

namespace trdtest {

inline std::string I(long long value) {
  std::string digits = std::to_string(value);
  return "I" + std::string(digits.size() < 6 ? 6 - digits.size() : 0, ' ') + digits;
}

inline std::string F(double value) {
  if (value == 0.0) return "F+000000000+00";
  // d.dddddddde±x: the mantissa 0.ddddddddd and the exponent one higher.
  const std::string e = qvtext::FormatDouble(std::fabs(value), 'e', 8);
  const int exponent = std::stoi(e.substr(e.find('e') + 1)) + 1;
  const std::string magnitude = std::to_string(std::abs(exponent));
  return std::string("F") + (value < 0 ? "-" : "+") + e.substr(0, 1) + e.substr(2, 8) + (exponent < 0 ? "-" : "+") +
         (magnitude.size() < 2 ? "0" : "") + magnitude;
}

// A text as a run of A fields.
inline std::string A(const std::string& text) {
  std::string run;
  for (std::size_t i = 0; i < std::max<std::size_t>(text.size(), 1); i += 8) {
    std::string chunk = text.substr(i, 8);
    run += "A" + chunk + std::string(8 - chunk.size(), ' ');
  }
  return run;
}

class CldataText {
 public:
  explicit CldataText(std::string declaration = ";I6A8F29;") : text_(std::move(declaration) + "\n") {}

  CldataText& Record(int recordClass, int code, std::initializer_list<std::string> words) {
    return RecordWords(recordClass, code, std::vector<std::string>(words));
  }
  CldataText& RecordWords(int recordClass, int code, const std::vector<std::string>& words) {
    text_ += I(static_cast<long long>(words.size()) + 3) + I(++sequence_) + I(recordClass) + I(code);
    for (const std::string& word : words) text_ += word;
    text_ += ";\n";
    return *this;
  }
  // GOTO (or another motion record) with its points' values.
  CldataText& Motion(int recordClass, int code, std::initializer_list<double> values) {
    std::vector<std::string> words = {I(0), I(0)};
    for (double v : values) words.push_back(F(v));
    return RecordWords(recordClass, code, words);
  }
  CldataText& Goto(std::initializer_list<double> values) { return Motion(5000, 5, values); }
  CldataText& Directive(const std::string& text) { return Record(2000, 1079, {I(0), A(text)}); }
  CldataText& Fini() {
    text_ += I(2) + I(++sequence_) + I(14000) + ";\n";
    return *this;
  }
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
  int sequence_ = 0;
};

}  // namespace trdtest
