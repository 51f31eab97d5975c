/*
 * Writes a complete program in one pass through a single CldataFiles, so the order of the calls is
 * the order of the records. The GOTO records stand between multi-axis on and off.
 */
#include "tests/toolpaths/FiveAxisToolpath.h"

#include <cmath>
#include <numbers>

using trdtest::Int;
using trdtest::Real;
using trdtest::Text;

long FiveAxisToolpath::Write(long moves) {
  files_.Start();
  files_.Record(9000, 9, {Int(171), Int(0)});
  files_.Record(9000, 2, {Int(1)});  // multi-axis on
  if (shape_.toolpath) {
    files_.Record(2000, 1079, {Int(0), Text("TOOLPATH FIVEAX 1")});
    files_.Record(28000, 1, CldataFiles::IdentityWorkplane());
    if (shape_.workplane) files_.Record(28000, 2, CldataFiles::IdentityWorkplane());
  }
  files_.Record(5000, 3, {Int(0), Int(0), Real(0), Real(0), Real(100), Real(0), Real(0), Real(1)});  // FROM
  files_.Record(2000, 1009, {Real(1000), Int(315)});
  for (long i = 0; i < moves; ++i) {
    // Each move turns 0.01 radians, about 628 to a circle. At i = 0 the point is (20, 0, 50) and
    // the tilt 20 degrees.
    const double t = static_cast<double>(i) * 0.01;
    const double tilt = (20.0 + 10.0 * std::sin(t * 0.3)) * std::numbers::pi / 180.0;
    files_.Goto({20.0 * std::cos(t), 20.0 * std::sin(t), 50.0, std::sin(tilt) * std::cos(t),
                 std::sin(tilt) * std::sin(t), std::cos(tilt)});
  }
  files_.Record(9000, 2, {Int(0)});  // multi-axis off
  files_.Fini();
  return moves;
}
