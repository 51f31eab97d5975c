#include "tests/toolpaths/MixedToolpath.h"

using trdtest::Int;
using trdtest::Real;
using trdtest::Text;

void MixedToolpath::Header() {
  files_.Start();
  const std::vector<trdtest::Word> identity = CldataFiles::IdentityWorkplane();
  files_.Record(2000, 1045, {Text("BENCH")});
  files_.Record(9000, 9, {Int(171), Int(0)});
  files_.Record(28000, 1, identity);
  // Tool change first: the stream writer then sends every move as it comes.
  files_.Record(2000, 1055,
                {Real(1), Int(0), Real(10.5), Int(0), Real(6), Int(0), Real(0.5), Real(0), Int(0), Text("ENDMILL")});
  files_.Record(2000, 1031, {Real(1200), Int(0), Int(60), Int(0), Int(0), Int(0), Real(1), Int(0), Int(0)});
  files_.Record(2000, 1030, {Int(89)});
  files_.Record(2000, 1079, {Int(0), Text("TOOLPATH BENCH")});
  files_.Record(28000, 2, identity);
  files_.Record(5000, 3, {Int(0), Int(0), Real(0), Real(0), Real(50)});
  files_.Record(2000, 5, {});
  files_.Goto({0, 0, 5});
}

void MixedToolpath::Block(long index) {
  if (y_ > 250.0) y_ = -250.0;  // the example machine's Y ends at ±300
  files_.Record(2000, 1009, {Real(index % 2 ? 800 : 250), Int(315)});
  // Linear zigzag at one depth, then a quarter arc and two drilled holes.
  const double z = -2.0;
  for (int i = 0; i < 97; ++i) {
    x_ = (i % 2) ? 90.0 : 10.0;
    y_ += 0.01;
    files_.Goto({x_, y_, z});
  }
  files_.Record(
      3000, 2,
      {Int(0), Int(0), Int(0), Int(0), Int(0), Real(x_ - 5), Real(y_), Real(z), Real(0), Real(0), Real(1), Real(5)});
  files_.Goto({x_ - 5, y_ + 5, z});
  y_ += 5;
  files_.Record(29000, 0, {Int(6), Text("HOLETOP"), Real(0)});
  files_.Record(29000, 0, {Int(23), Text("PECK"), Real(2)});
  files_.Record(2000, 1054, {Int(163), Real(-10), Real(1), Real(3), Real(100), Real(0), Real(2)});
  // The next block's feed rate ends the cycle.
  files_.Goto({20, y_, 0, 30, y_, 0});
}

long MixedToolpath::Write(long moves) {
  Header();
  const long blocks = (moves + kMovesPerBlock - 1) / kMovesPerBlock;
  for (long i = 0; i < blocks; ++i) Block(i);
  files_.Fini();
  return blocks * kMovesPerBlock;
}
