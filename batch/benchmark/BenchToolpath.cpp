/*
 * Turns a list of typed words into one record at a time and sends it to both open streams, so the
 * two files carry the same moves under the same sequence numbers. Write runs Header, the blocks
 * and Fini in that order, since the opening marks must lead and the end record must close.
 * Position and sequence number live in the object and carry on from block to block.
 */
#include "batch/benchmark/BenchToolpath.h"

#include <cstdint>

using trdtest::Int;
using trdtest::Real;
using trdtest::Text;

namespace {

constexpr int kIntegerWidth = 8;

// Right-aligned in the declared width: 42 becomes "I", six blanks and "42". A longer number is not
// cut, so it would overrun the width the file declares.
std::string AsciiInteger(long long value) {
  std::string digits = std::to_string(value);
  return "I" + std::string(digits.size() < kIntegerWidth ? kIntegerWidth - digits.size() : 0, ' ') + digits;
}

std::string AsciiWord(const trdtest::Word& word) {
  switch (word.kind) {
    case trdtest::Word::kInt:
      return AsciiInteger(word.integer);
    case trdtest::Word::kReal:
      return trdtest::F(word.real);
    default:
      return trdtest::A(word.text);
  }
}

}  // namespace

// The count that leads a record covers its words plus three: sequence number, class and code.
void BenchToolpath::Record(int recordClass, int code, const std::vector<trdtest::Word>& words) {
  ++sequence_;
  // An ASCII text run is one word; a binary text one word per character.
  line_ = AsciiInteger(static_cast<long long>(words.size()) + 3) + AsciiInteger(sequence_) + AsciiInteger(recordClass) + AsciiInteger(code);
  for (const trdtest::Word& word : words) line_ += AsciiWord(word);
  line_ += ";\n";
  std::fwrite(line_.data(), 1, line_.size(), ascii_);

  std::string data;
  trdtest::PutLittleEndian(data, static_cast<std::uint32_t>(trdtest::WordCountOf(words) + 3), 2);
  trdtest::PutLittleEndian(data, static_cast<std::uint32_t>(sequence_), 4);
  trdtest::PutLittleEndian(data, static_cast<std::uint32_t>(recordClass), 4);
  trdtest::PutLittleEndian(data, static_cast<std::uint32_t>(code), 4);
  const std::string bytes = trdtest::Segments(data + trdtest::WordBytes(words));
  std::fwrite(bytes.data(), 1, bytes.size(), binary_);
}

// Two integers precede the coordinates, which come in threes, one three per point.
void BenchToolpath::Goto(std::initializer_list<double> values) {
  std::vector<trdtest::Word> words = {Int(0), Int(0)};
  for (const double value : values) words.push_back(Real(value));
  Record(5000, 5, words);
}

void BenchToolpath::Header() {
  std::fputs(";I8A8F29;\n", ascii_);
  std::fputc('K', binary_);
  const std::vector<trdtest::Word> identity = {Int(0), Int(0), Real(0), Real(0), Real(0), Real(1), Real(0), Real(0),
                                               Real(0), Real(1), Real(0), Real(0), Real(0), Real(1), Int(0), Int(0),
                                               Int(0)};
  Record(2000, 1045, {Text("BENCH")});
  Record(9000, 9, {Int(171), Int(0)});
  Record(28000, 1, identity);
  // Tool change first: the stream writer then sends every move as it comes.
  Record(2000, 1055, {Real(1), Int(0), Real(10.5), Int(0), Real(6), Int(0), Real(0.5), Real(0), Int(0), Text("ENDMILL")});
  Record(2000, 1031, {Real(1200), Int(0), Int(60), Int(0), Int(0), Int(0), Real(1), Int(0), Int(0)});
  Record(2000, 1030, {Int(89)});
  Record(2000, 1079, {Int(0), Text("TOOLPATH BENCH")});
  Record(28000, 2, identity);
  Record(5000, 3, {Int(0), Int(0), Real(0), Real(0), Real(50)});
  Record(2000, 5, {});
  Goto({0, 0, 5});
}

void BenchToolpath::Block(long index) {
  // Tested only between blocks, which each add 5.97 to Y (97 steps of 0.01, then 5), so Y stays
  // below 256.
  if (y_ > 250.0) y_ = -250.0;  // the example machine's Y ends at ±300
  Record(2000, 1009, {Real(index % 2 ? 800 : 250), Int(315)});
  // Linear zigzag at one depth, then a quarter arc and two drilled holes.
  const double z = -2.0;
  for (int i = 0; i < 97; ++i) {
    x_ = (i % 2) ? 90.0 : 10.0;
    y_ += 0.01;
    Goto({x_, y_, z});
  }
  // The last zigzag move has an even index and ends at X 10, so the centre is X 5 and the arc runs
  // from (10, y) to (5, y + 5).
  Record(3000, 2, {Int(0), Int(0), Int(0), Int(0), Int(0), Real(x_ - 5), Real(y_), Real(z), Real(0), Real(0), Real(1),
                   Real(5)});
  Goto({x_ - 5, y_ + 5, z});
  y_ += 5;
  Record(29000, 0, {Int(6), Text("HOLETOP"), Real(0)});
  Record(29000, 0, {Int(23), Text("PECK"), Real(2)});
  Record(2000, 1054, {Int(163), Real(-10), Real(1), Real(3), Real(100), Real(0), Real(2)});
  // The next block's feed rate ends the cycle.
  Goto({20, y_, 0, 30, y_, 0});
}

void BenchToolpath::Fini() {
  Record(2000, 1030, {Int(72)});
  Record(2000, 1031, {Int(0)});
  // The end record has no code, so its count is 2 and Record, which always writes one, cannot be
  // used.
  ++sequence_;
  std::fputs((AsciiInteger(2) + AsciiInteger(sequence_) + AsciiInteger(14000) + ";\n").c_str(), ascii_);
  std::string data;
  trdtest::PutLittleEndian(data, 2, 2);
  trdtest::PutLittleEndian(data, static_cast<std::uint32_t>(sequence_), 4);
  trdtest::PutLittleEndian(data, 14000, 4);
  const std::string bytes = trdtest::Segments(data);
  std::fwrite(bytes.data(), 1, bytes.size(), binary_);
}

long BenchToolpath::Write(long moves) {
  Header();
  // Rounds up: 250 moves give 3 blocks, and 300 is returned.
  const long blocks = (moves + kMovesPerBlock - 1) / kMovesPerBlock;
  for (long i = 0; i < blocks; ++i) Block(i);
  Fini();
  return blocks * kMovesPerBlock;
}
