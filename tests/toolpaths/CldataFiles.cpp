/*
 * Turns each record into one ASCII line and, when a binary file was given, the matching binary
 * record. Start must come first and Fini last, since they write what opens and ends the files.
 * Goto only builds a word list for Record, and one running sequence number keeps both outputs in
 * step.
 */
#include "tests/toolpaths/CldataFiles.h"

#include <cstdint>

using trdtest::Int;
using trdtest::Real;

namespace {

constexpr int kIntegerWidth = 8;

// The width is a minimum: 42 becomes "I", six spaces and "42", while a number past 8 digits widens
// its field.
std::string AsciiInteger(long long value) {
  char field[32];
  std::snprintf(field, sizeof field, "I%*lld", kIntegerWidth, value);
  return field;
}

std::string AsciiWord(const trdtest::Word& word) {
  switch (word.kind) {
    case trdtest::Word::kInt: return AsciiInteger(word.integer);
    case trdtest::Word::kReal: return trdtest::F(word.real);
    default: return trdtest::A(word.text);
  }
}

void WriteBinary(std::FILE* file, const std::string& data) {
  const std::string bytes = trdtest::Segments(data);
  std::fwrite(bytes.data(), 1, bytes.size(), file);
}

}  // namespace

void CldataFiles::Start() {
  std::fputs(";I8A8F29;\n", ascii_);
  if (binary_) std::fputc('K', binary_);
}

void CldataFiles::Record(int recordClass, int code, const std::vector<trdtest::Word>& words) {
  // Numbering starts at 1. The count that opens the ASCII record includes sequence, class and
  // code, so a GOTO of three values has 2 + 3 words and counts 8.
  ++sequence_;
  // An ASCII text run is one word; a binary text one word per character.
  line_ = AsciiInteger(static_cast<long long>(words.size()) + 3) + AsciiInteger(sequence_) + AsciiInteger(recordClass) +
          AsciiInteger(code);
  for (const trdtest::Word& word : words) line_ += AsciiWord(word);
  line_ += ";\n";
  std::fwrite(line_.data(), 1, line_.size(), ascii_);
  if (!binary_) return;

  std::string data;
  // The count gets two bytes, so it must not pass 65535; the other header numbers get four.
  trdtest::PutLittleEndian(data, static_cast<std::uint32_t>(trdtest::WordCountOf(words) + 3), 2);
  trdtest::PutLittleEndian(data, static_cast<std::uint32_t>(sequence_), 4);
  trdtest::PutLittleEndian(data, static_cast<std::uint32_t>(recordClass), 4);
  trdtest::PutLittleEndian(data, static_cast<std::uint32_t>(code), 4);
  WriteBinary(binary_, data + trdtest::WordBytes(words));
}

void CldataFiles::Goto(std::initializer_list<double> values) {
  std::vector<trdtest::Word> words = {Int(0), Int(0)};
  for (const double value : values) words.push_back(Real(value));
  Record(5000, 5, words);
}

// After the three zero Reals come the nine of a 3x3 identity matrix.
std::vector<trdtest::Word> CldataFiles::IdentityWorkplane() {
  return {Int(0),  Int(0),  Real(0), Real(0), Real(0), Real(1), Real(0), Real(0), Real(0),
          Real(1), Real(0), Real(0), Real(0), Real(1), Int(0),  Int(0),  Int(0)};
}

void CldataFiles::Fini() {
  // This record has no code, so its count is 2: sequence and class.
  ++sequence_;
  std::fputs((AsciiInteger(2) + AsciiInteger(sequence_) + AsciiInteger(14000) + ";\n").c_str(), ascii_);
  if (!binary_) return;
  std::string data;
  trdtest::PutLittleEndian(data, 2, 2);
  trdtest::PutLittleEndian(data, static_cast<std::uint32_t>(sequence_), 4);
  trdtest::PutLittleEndian(data, 14000, 4);
  WriteBinary(binary_, data);
}
